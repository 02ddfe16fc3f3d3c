/*
 * Drives the catalogue query against a real SQLite file in a temporary folder, with a second
 * handle on the same file that prepares rows and reads back what was stored. A query is given its
 * statement, opened, walked with a cursor, and edited in the order edit, set fields, commit;
 * giving it a new statement closes it. Three ways of reading are covered: the usual snapshot, a
 * forward reading that cannot be edited, and a snapshot deferred to its first use. Field text is
 * Windows-1252 while the file holds UTF-8, which is why the same word is spelled with \x escapes
 * on one side and plainly on the other.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/erro.h"
#include "catalogo/catalogue.h"
#include "catalogo/consulta.h"
#include "catalogo_teste.h"
#include "erros.h"
#include "temporario.h"

namespace {

using teste::mensagemDe;

using catalogo::Afinidade;
using catalogo::Consulta;

// The columns a table must have, with a compatible affinity, for the query to open. The ranges are
// not checked at opening: a stored value outside them fails only when that field is read as an
// integer.
const std::vector<catalogo::DefinicaoDeCampo> kCamposDeTexto = {
    {"Offset", Afinidade::Inteiro, INT32_MIN, INT32_MAX},
    {"Tipo", Afinidade::Texto},
    {"Tamanho", Afinidade::Inteiro, INT16_MIN, INT16_MAX},
    {"Texto", Afinidade::Texto}};

class ConsultaTest : public ::testing::Test {
protected:
    // Declaration order matters: the path is built from the folder, and the database and the query
    // are built from the path. Destruction runs in reverse, so the query and the database go
    // before the folder object.
    teste::PastaTemporaria pasta_;
    std::string arquivo_ = (pasta_ / "traduz.dat").string();
    teste::BancoDeTeste banco_{arquivo_};
    Consulta consulta_{"ADOQuery1", arquivo_, kCamposDeTexto};

    void abre(const std::string& sql = "select * from port order by [offset]") {
        consulta_.defineSql(sql);
        consulta_.abre();
    }
};

TEST_F(ConsultaTest, OpeningFailuresNameTheQueryAndTheFileOrTable) {
    // Exists and is not empty, but does not start with SQLite's header, so the failure differs
    // from that of a missing file.
    teste::gravaArquivo(pasta_ / "texto.dat", std::string(4096, 'x'));
    const std::string falta = (pasta_ / "falta.dat").string();
    const std::string texto = (pasta_ / "texto.dat").string();
    // The first table lacks only Tamanho. The second has all four columns, but Offset has text
    // affinity, so each table triggers one check alone.
    banco_.executa(R"(create table semtamanho ("Offset" INTEGER, "Tipo" TEXT, "Texto" TEXT);
                      create table tipotexto ("Offset" TEXT, "Tipo" TEXT, "Tamanho" INTEGER, "Texto" TEXT);)");
    const std::tuple<std::string, std::string, std::string> casos[] = {
        {falta, "select * from port",
         "ADOQuery1: o catálogo " + falta + " não foi encontrado na pasta " +
             pasta_.caminho().string() + "; para criar um, use: remendo-cli novo " + falta},
        {texto, "select * from port",
         "ADOQuery1: o arquivo " + texto + " não é um catálogo (banco de dados SQLite)"},
        {arquivo_, "select * from falta order by [offset]",
         "ADOQuery1: a tabela falta não existe no catálogo " + arquivo_},
        {arquivo_, "select * from semtamanho",
         "ADOQuery1: a tabela semtamanho não tem a coluna Tamanho"},
        {arquivo_, "select * from tipotexto",
         "ADOQuery1: a coluna Offset da tabela tipotexto é do tipo 'TEXT'; esperava-se um tipo "
         "inteiro"},
        {arquivo_, "", "ADOQuery1: Faltando propriedade SQL"},
    };
    for (const auto& [arquivo, sql, mensagem] : casos) {
        // The file is fixed when the query is constructed, so each case needs its own object.
        Consulta consulta("ADOQuery1", arquivo, kCamposDeTexto);
        consulta.defineSql(sql);
        EXPECT_EQ(mensagemDe([&] { consulta.abre(); }), mensagem);
        EXPECT_FALSE(consulta.ativa());
    }
    // SQLite creates a missing database by default when it opens one, so a refused opening must
    // also be shown to leave nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(falta)) << "o catálogo que faltava foi criado";
}

TEST_F(ConsultaTest, AClosedQueryRefusesEveryOperation) {
    abre();
    consulta_.defineSql("select * from esp order by [offset]");  // a new statement closes it
    EXPECT_FALSE(consulta_.ativa());
    const std::string fechado =
        "ADOQuery1: Não é possível realizar esta operação em um arquivo fechado";
    // Even fim() must fail on a closed query: an answer of true would let a loop over a query that
    // was never opened pass for an empty result.
    const std::function<void()> operacoes[] = {
        [&] { consulta_.primeiro(); },     [&] { consulta_.proximo(); },
        [&] { consulta_.avanca(3); },      [&] { consulta_.fim(); },
        [&] { consulta_.campo("Texto"); }, [&] { consulta_.edita(); },
    };
    for (const auto& operacao : operacoes)
        EXPECT_EQ(mensagemDe(operacao), fechado);
}

TEST_F(ConsultaTest, CatalogueTypesWithTheSameAffinityAndExtraColumnsAreAccepted) {
    // SQLite derives affinity from the declared type: names containing CHAR give text, and names
    // containing INT give integer. The columns are also in another order and letter case, so
    // fields have to be found by name and not by position.
    banco_.executa(R"(create table outra (extra BLOB, "texto" VARCHAR(200), "TIPO" CHARACTER(1),
                      "tamanho" SMALLINT, "OFFSET" BIGINT, nota TEXT);
                      insert into outra values (x'00', 'olá', '1', 4, 100, 'n');)");
    abre("select * from outra");
    EXPECT_EQ(consulta_.campo("Offset").comoInteiro(), 100);
    EXPECT_EQ(consulta_.campo("Texto").comoTexto(), "ol\xE1");
}

TEST_F(ConsultaTest, TheCursorWalksTheSnapshotAndStopsAtTheLastRecord) {
    // Inserted out of order, so that the sorted walk below cannot come from insertion order.
    for (long offset : {300, 100, 200})
        banco_.entrada("port", offset, "1", 4, "t" + std::to_string(offset));
    abre();
    std::vector<std::int64_t> vistos;
    for (consulta_.primeiro(); !consulta_.fim(); consulta_.proximo())
        vistos.push_back(consulta_.campo("Offset").comoInteiro());
    EXPECT_EQ(vistos, (std::vector<std::int64_t>{100, 200, 300}));
    EXPECT_EQ(consulta_.posicao(), 2) << "a última fica corrente";

    // Each row is the step count, the position reached and the end flag. With three records, 2
    // steps land on the last one without ending, while 3 stay at position 2 and set the flag, so
    // the position alone does not tell the end. A negative count from the first record stays
    // there.
    const std::tuple<std::int64_t, std::int64_t, bool> movimentos[] = {
        {0, 0, false}, {1, 1, false},      {2, 2, false},
        {3, 2, true},  {1000000, 2, true}, {-1, 0, false}};
    for (auto [n, posicao, fim] : movimentos) {
        // Returning to the first record also clears the end flag left by the previous case.
        consulta_.primeiro();
        consulta_.avanca(n);
        EXPECT_EQ(consulta_.posicao(), posicao) << n;
        EXPECT_EQ(consulta_.fim(), fim) << n;
    }
}

TEST_F(ConsultaTest, AForwardReadingWalksTheSameRecordsHoldingOneAtATime) {
    for (long offset : {300, 100, 200})
        banco_.entrada("port", offset, "1", 4, "t" + std::to_string(offset));
    consulta_.defineSql("select * from port order by [offset]");
    consulta_.abre(Consulta::Leitura::Adiante);
    for (int vez = 0; vez < 2; ++vez) {  // primeiro() runs the statement again
        std::vector<std::int64_t> vistos;
        for (consulta_.primeiro(); !consulta_.fim(); consulta_.proximo())
            vistos.push_back(consulta_.campo("Offset").comoInteiro());
        EXPECT_EQ(vistos, (std::vector<std::int64_t>{100, 200, 300}));
        EXPECT_EQ(consulta_.campo("Texto").comoTexto(), "t300") << "the last stays current";
    }
    EXPECT_EQ(mensagemDe([&] { consulta_.edita(); }),
              "ADOQuery1: esta consulta não pode ser alterada");
    // The first record is read at the result's first use, so that an opening never used
    // costs nothing.
    consulta_.abre(Consulta::Leitura::Adiante);
    // The rows at 100 and 200 go after the opening but before any use. The first read then gives
    // 300; had the opening fetched a record, it would be 100.
    banco_.executa("delete from port where [offset] < 300");
    EXPECT_EQ(consulta_.campo("Offset").comoInteiro(), 300);
    consulta_.abre(Consulta::Leitura::Adiante);
    banco_.executa("delete from port");
    // Asking for the end is itself a first use: it runs the read, which now finds no rows.
    EXPECT_TRUE(consulta_.fim());
}

TEST_F(ConsultaTest, ADeferredReadingChecksAtOnceAndReadsAtItsFirstUse) {
    consulta_.defineSql("select * from falta order by [offset]");
    // Deferral covers only the rows. The table is still checked by the opening, so the error
    // appears here and not at some later field read.
    EXPECT_EQ(mensagemDe([&] { consulta_.abre(Consulta::Leitura::Adiada); }),
              "ADOQuery1: a tabela falta não existe no catálogo " + arquivo_);
    consulta_.defineSql("select * from port order by [offset]");
    consulta_.abre(Consulta::Leitura::Adiada);
    banco_.entrada("port", 100, "1", 4, "depois");  // stored after the opening, before the use
    // Counting the records is the first use here, and it fixes the snapshot with the row stored
    // after the opening.
    EXPECT_EQ(consulta_.registros(), 1u);
    EXPECT_EQ(consulta_.campo("Texto").comoTexto(), "depois");
    consulta_.edita();  // a deferred reading is a snapshot like any other
    consulta_.campo("Texto").defineTexto("editado");
    consulta_.grava();
    EXPECT_EQ(banco_.valor("select Texto from port"), "editado");
}

TEST_F(ConsultaTest, AnEmptyResultIsAtItsEndAtOnce) {
    abre();
    EXPECT_TRUE(consulta_.fim());
    // With no records there is no valid index, so the position is -1 and not 0.
    EXPECT_EQ(consulta_.posicao(), -1);
    consulta_.proximo();
    EXPECT_TRUE(consulta_.fim());
    // Its fields are fields without a value.
    EXPECT_EQ(consulta_.campo("Texto").comoTexto(), "");
    EXPECT_FALSE(consulta_.campo("Tipo").comoBooleano());
    // A missing value reads as empty text and as false, but it has no integer reading, so this one
    // fails instead of giving 0.
    EXPECT_EQ(mensagemDe([&] { consulta_.campo("Offset").comoInteiro(); }),
              "ADOQuery1: o campo 'Offset' está vazio e não pode ser lido como número inteiro");
}

TEST_F(ConsultaTest, EntriesThatShareAnOffsetKeepTheTablesOrder) {
    for (const char* texto : {"c", "a", "d", "b"})
        banco_.entrada("port", 500, "1", 2, texto);
    // To sort ascending, SQLite may walk this descending index backwards, which returns equal
    // offsets from the newest row to the oldest: "bdac". The statement itself names no second sort
    // key, so the query has to keep ties in table order.
    banco_.executa("create index por_offset on port (Offset desc)");
    std::string ordem;
    abre();
    for (consulta_.primeiro(); !consulta_.fim(); consulta_.proximo())
        ordem += consulta_.campo("Texto").comoTexto();
    EXPECT_EQ(ordem, "cadb");
}

TEST_F(ConsultaTest, FieldReadsConvertOrFailWithAMessage) {
    // The column has no declared type, so SQLite stores each value as given: '12' stays text and 3
    // stays an integer. The rows are matched by position with the expected cases below, so both
    // lists must change together.
    banco_.executa(R"(create table valores (v); insert into valores values
        (NULL), (''), ('12'), (' 7 '), ('1.5'), ('abc'), (3), (2.0), (2.5), (x'41'), ('0'))");
    struct Caso {
        std::string texto, inteiro, numero, booleano;
    };
    const std::string vazio = "ADOQuery2: o campo 'v' está vazio e não pode ser lido como ";
    const auto invalido = [](const std::string& v, const std::string& como) {
        return "ADOQuery2: o valor '" + v + "' do campo 'v' não pode ser lido como " + como;
    };
    // NULL and '' both read as empty text but part ways after that: NULL is false as a boolean and
    // reports an empty field, while '' is an invalid value for all three conversions. Spaces
    // around a number are ignored in conversion but kept in the text. A real converts to an
    // integer only when it is whole: 2.0 gives 2 and 2.5 fails.
    const Caso casos[] = {
        {"", vazio + "número inteiro", vazio + "número", "0"},
        {"", invalido("", "número inteiro"), invalido("", "número"), invalido("", "sim ou não")},
        {"12", "12", "12", "1"},
        {" 7 ", "7", "7", "1"},
        {"1.5", invalido("1.5", "número inteiro"), "1.5", "1"},
        {"abc", invalido("abc", "número inteiro"), invalido("abc", "número"),
         invalido("abc", "sim ou não")},
        {"3", "3", "3", "1"},
        {"2", "2", "2", "1"},
        {"2.5", invalido("2.5", "número inteiro"), "2.5", "1"},
        {"A", invalido("A", "número inteiro"), invalido("A", "número"),
         invalido("A", "sim ou não")},
        {"0", "0", "0", "0"},
    };
    Consulta consulta("ADOQuery2", arquivo_);
    consulta.defineSql("select * from valores");
    consulta.abre();
    // Turns either the value or the error message into a string, so that one column of the table
    // can expect both outcomes.
    const auto texto = [](auto&& ler) {
        try {
            std::ostringstream s;
            s << ler();
            return s.str();
        } catch (const funcoes::Erro& e) {
            return std::string(e.what());
        }
    };
    for (const Caso& caso : casos) {
        // Asked for as "V" although the column is v, since field names ignore letter case.
        catalogo::Campo v = consulta.campo("V");
        EXPECT_EQ(v.comoTexto(), caso.texto);
        EXPECT_EQ(texto([&] { return v.comoInteiro(); }), caso.inteiro) << caso.texto;
        EXPECT_EQ(texto([&] { return v.comoNumero(); }), caso.numero) << caso.texto;
        EXPECT_EQ(texto([&] { return v.comoBooleano() ? 1 : 0; }), caso.booleano) << caso.texto;
        consulta.proximo();
    }
}

TEST_F(ConsultaTest, IntegerReadsAndWritesKeepToTheFieldsRange) {
    banco_.entrada("port", 100, "1", 4, "");
    // Written by direct SQL, because SQLite does not hold a column to a 16-bit range and the
    // query's own setter would refuse the value.
    banco_.executa("update port set Tamanho = 40000");
    abre();
    EXPECT_EQ(mensagemDe([&] { consulta_.campo("Tamanho").comoInteiro(); }),
              "ADOQuery1: o valor 40000 do campo 'Tamanho' está fora da faixa de -32768 até 32767");
    // Setting a field belongs to an edit. The range is checked as the value is set, before any
    // commit.
    consulta_.edita();
    EXPECT_EQ(mensagemDe([&] { consulta_.campo("Tamanho").defineInteiro(-40000); }),
              "-40000 Não é um valor válido para o campo 'Tamanho'. A faixa permitida é de -32768 "
              "até 32767");
}

TEST_F(ConsultaTest, ACommitReachesTheFileAsUtf8AndUpdatesTheSnapshot) {
    banco_.entrada("port", 100, "1", 4, "antes");
    banco_.entrada("port", 200, "1", 4, "outro");
    abre();
    consulta_.edita();
    // Given in Windows-1252, where \x80 is the euro sign: one byte here, three in the file's
    // UTF-8. '#', '@' and '*' are stored as they are, without the byte codes the codec gives them.
    consulta_.campo("Texto").defineTexto("A\xE7\xE3o #@* \xC7\xC1\xD3\xC9 \x80");
    consulta_.grava();
    EXPECT_EQ(banco_.valor("select Texto from port where Offset = 100"), "Ação #@* ÇÁÓÉ €");
    EXPECT_EQ(banco_.valor("select Texto from port where Offset = 200"), "outro");
    // The committed value is visible without reopening, and it reads back in Windows-1252.
    EXPECT_EQ(consulta_.campo("Texto").comoTexto(), "A\xE7\xE3o #@* \xC7\xC1\xD3\xC9 \x80");
}

TEST_F(ConsultaTest, EditingAnEmptyResultAppendsANewRecord) {
    Consulta config("ADOQuery2", arquivo_);
    config.defineSql("select * from config");
    config.abre();
    // With no current record to change, the edit becomes an insertion. After the commit the new
    // row is the current one, so the query is no longer at its end.
    config.edita();
    config.campo("Banco4").defineInteiro(1);
    config.grava();
    EXPECT_EQ(banco_.valor("select count(*) || ':' || Banco4 from config"), "1:1");
    EXPECT_EQ(config.campo("Banco4").comoInteiro(), 1);
    EXPECT_FALSE(config.fim());
}

TEST_F(ConsultaTest, MovingWhileEditingCommitsFirst) {
    banco_.entrada("port", 100, "1", 4, "a");
    banco_.entrada("port", 200, "1", 4, "b");
    abre();
    consulta_.edita();
    consulta_.campo("Texto").defineTexto("novo");
    // No explicit commit comes before this move. It stores the pending edit first and only then
    // steps to the record at 200.
    consulta_.proximo();
    EXPECT_EQ(banco_.valor("select Texto from port where Offset = 100"), "novo");
    EXPECT_EQ(consulta_.campo("Texto").comoTexto(), "b");
}

TEST_F(ConsultaTest, AnEditLeftUncommittedIsDroppedByCancel) {
    banco_.entrada("port", 100, "1", 4, "a");
    abre();
    {
        // The guard starts the edit when constructed. Leaving the inner block without a commit
        // cancels it, so the block must close before the checks, which find the old text both in
        // the snapshot and in the file.
        catalogo::EdicaoDeRegistro edicao(consulta_);
        consulta_.campo("Texto").defineTexto("perdido");
    }
    EXPECT_FALSE(consulta_.editando());
    EXPECT_EQ(consulta_.campo("Texto").comoTexto(), "a");
    EXPECT_EQ(banco_.valor("select Texto from port"), "a");
}

}  // namespace
