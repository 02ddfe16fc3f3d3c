/*
 * Exercises the sqlite layer against a real database file: how refused calls are worded, how
 * values of each storage class survive a round trip, and when a transaction's writes stay. Fixture
 * tests start from a new database opened through conexao_, whose failures go through comoFoi, so
 * that expected messages can be written as code, subject and engine text. Statements and
 * transactions borrow that connection, while valor reads the file by its path.
 */
#include "catalogo/sqlite.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "catalogo_teste.h"
#include "erros.h"
#include "temporario.h"

namespace {

using teste::mensagemDe;

// Words every failure as its code, its subject and the engine's text, so that a test sees
// exactly what the layer handed over.
std::string comoFoi(const sqlite::Falha& f) {
    // The mask keeps the primary result code when SQLite gives an extended one: 1299, a NOT NULL
    // failure, is 5 * 256 + 19 and becomes 19, SQLITE_CONSTRAINT.
    return std::to_string(f.codigo & 0xFF) + "|" + std::string(f.assunto) + "|" + f.detalhe;
}

class SqliteTest : public ::testing::Test {
protected:
    // The order of these members matters: arquivo_ is built from pasta_, and conexao_ opens
    // arquivo_. Destruction runs backwards, so the connection goes before the folder.
    teste::PastaTemporaria pasta_;
    std::string arquivo_ = (pasta_ / "t.db").string();
    sqlite::Conexao conexao_{arquivo_, sqlite::Abertura::Nova, comoFoi};

    // Does not go through conexao_, so it sees only what was committed to the file.
    std::string valor(const std::string& sql) {
        return teste::BancoDeTeste(arquivo_, false).valor(sql);
    }
};

TEST_F(SqliteTest, AMissingFileIsReportedInTheOwnersWordsAndNeverCreated) {
    const std::string falta = (pasta_ / "falta.db").string();
    EXPECT_EQ(mensagemDe([&] { sqlite::Conexao c(falta, sqlite::Abertura::Existente, comoFoi); }),
              std::to_string(SQLITE_CANTOPEN) + "||unable to open database file");
    EXPECT_FALSE(std::filesystem::exists(falta));
}

TEST_F(SqliteTest, EveryRefusedCallRaisesWithItsCodeAndSubject) {
    conexao_.executa("create table t (id integer primary key, texto text not null)");
    const std::pair<std::function<void()>, std::string> casos[] = {
        {[&] { sqlite::Instrucao(conexao_, "select * from falta", "falta"); },
         std::to_string(SQLITE_ERROR) + "|falta|no such table: falta"},
        {[&] {
             sqlite::Instrucao s(conexao_, "insert into t values (?, ?)", "t");
             s.liga(3, std::int64_t{1});  // a parameter the statement does not have
         },
         std::to_string(SQLITE_RANGE) + "|t|column index out of range"},
        {[&] {
             // Preparing and binding the null both pass; the constraint is checked when the
             // statement runs.
             sqlite::Instrucao s(conexao_, "insert into t values (1, ?)", "t");
             s.ligaNulo(1);
             s.executa();
         },
         std::to_string(SQLITE_CONSTRAINT) + "|t|NOT NULL constraint failed: t.texto"},
        {[&] { conexao_.executa("não é sql"); },
         std::to_string(SQLITE_ERROR) + "||near \"não\": syntax error"},
    };
    for (const auto& [chamada, esperada] : casos)
        EXPECT_EQ(mensagemDe(chamada), esperada);
}

TEST_F(SqliteTest, ValuesGoInAndComeBackAsTheyWere) {
    conexao_.executa("create table v (x)");
    // The explicit length keeps both zeros; built from the literal alone, the string would end at
    // "a".
    const std::string comZeros("a\0b\0", 4);
    {
        sqlite::Instrucao insere(conexao_, "insert into v values (?)");
        const std::function<void()> ligacoes[] = {
            [&] { insere.ligaNulo(1); },
            [&] { insere.liga(1, std::int64_t{-7}); },
            [&] { insere.liga(1, 2.5); },
            [&] { insere.liga(1, std::string_view("ação")); },
            [&] { insere.ligaBlob(1, comZeros); },
        };
        for (const auto& liga : ligacoes) {
            // SQLite refuses to bind to a statement that has been stepped until it is reset.
            insere.reinicia();
            liga();
            insere.executa();
        }
    }
    // Rowids follow insertion, so the rows come back in the order of ligacoes.
    sqlite::Instrucao le(conexao_, "select x from v order by rowid");
    using Tipo = sqlite::Instrucao::Tipo;
    ASSERT_TRUE(le.passo());
    EXPECT_EQ(le.tipo(0), Tipo::Nulo);
    ASSERT_TRUE(le.passo());
    EXPECT_EQ(le.inteiro(0), -7);
    ASSERT_TRUE(le.passo());
    EXPECT_EQ(le.real(0), 2.5);
    ASSERT_TRUE(le.passo());
    EXPECT_EQ(le.tipo(0), Tipo::Texto);
    EXPECT_EQ(le.texto(0), "ação");
    ASSERT_TRUE(le.passo());
    EXPECT_EQ(le.tipo(0), Tipo::Blob);
    EXPECT_EQ(le.blob(0), comZeros);
    EXPECT_FALSE(le.passo());
    EXPECT_EQ(le.nomeDaColuna(0), "x");
    // Column x was created without a type, so there is no declared type to report.
    EXPECT_EQ(le.tipoDeclarado(0), "");
}

TEST_F(SqliteTest, ATransactionRollsBackUnlessConcluded) {
    conexao_.executa("create table t (n integer)");
    {
        sqlite::Transacao transacao(conexao_);
        conexao_.executa("insert into t values (1)");
    }
    EXPECT_EQ(valor("select count(*) from t"), "0");
    {
        sqlite::Transacao transacao(conexao_);
        conexao_.executa("insert into t values (2)");
        transacao.conclui();
    }
    // A lone "2" shows that the second insert stayed and the first did not come back with it.
    EXPECT_EQ(valor("select group_concat(n) from t"), "2");
}

}  // namespace
