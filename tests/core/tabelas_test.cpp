// The one reader of the text tables: entries in either order, broken fields read as nothing,
// texts in Windows-1252, and the names of the tables; what makes an entry broken, read through
// SQLite or through the text query alike, and the one wording of it.
#include "catalogo/tabelas.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/cp1252.h"
#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "catalogo_teste.h"
#include "temporario.h"

namespace {

class TabelasTest : public ::testing::Test {
protected:
    void SetUp() override {
        teste::BancoDeTeste banco(arquivo());
        banco.entrada("port", 5000, "1", 20, "Opção");
        banco.entrada("port", 100, "0", 8, "Menu");
        banco.executa("insert into port values ('abc', '1', 'x', 'Quebrada')");
    }
    std::string arquivo() { return (pasta_ / "traduz.dat").string(); }
    sqlite::Conexao conecta() {
        return sqlite::Conexao(arquivo(), sqlite::Abertura::Existente,
                               sqlite::redacaoCom(mensagens::kCatalogoNaoAlterado, arquivo()));
    }
    teste::PastaTemporaria pasta_;
};

TEST_F(TabelasTest, EntriesComeInEitherOrderWithBrokenFieldsAsNothing) {
    sqlite::Conexao conexao = conecta();
    const struct {
        tabelas::Leitor::Ordem ordem;
        std::vector<std::optional<std::int64_t>> offsets;
    } casos[] = {
        {tabelas::Leitor::Ordem::DaTabela, {5000, 100, std::nullopt}},
        // SQLite orders an integer before a text.
        {tabelas::Leitor::Ordem::PorOffset, {100, 5000, std::nullopt}},
    };
    for (const auto& caso : casos) {
        tabelas::Leitor leitor(conexao, tabelas::kPort, caso.ordem);
        std::vector<tabelas::Entrada> lidas;
        for (tabelas::Entrada e; leitor.proxima(e);)
            lidas.push_back(e);
        ASSERT_EQ(lidas.size(), caso.offsets.size());
        for (std::size_t k = 0; k < lidas.size(); ++k)
            EXPECT_EQ(lidas[k].offset, caso.offsets[k]) << k;
    }
    tabelas::Leitor leitor(conexao, tabelas::kPort, tabelas::Leitor::Ordem::DaTabela);
    tabelas::Entrada e;
    ASSERT_TRUE(leitor.proxima(e));
    EXPECT_EQ(e.texto, cp1252::deUtf8("Opção"));  // Windows-1252, as the codec takes it
    EXPECT_EQ(e.tipo, "1");
    EXPECT_EQ(e.tamanho, 20);
    ASSERT_TRUE(leitor.proxima(e) && leitor.proxima(e));
    EXPECT_FALSE(e.tamanho);  // 'x' is not a size
    EXPECT_EQ(e.texto, "Quebrada");
    EXPECT_FALSE(leitor.proxima(e));
}

TEST_F(TabelasTest, WithoutTextsOnlyTheSlotIsRead) {
    sqlite::Conexao conexao = conecta();
    tabelas::Leitor leitor(conexao, tabelas::kPort, tabelas::Leitor::Ordem::DaTabela, false);
    tabelas::Entrada e;
    e.texto = "de antes";
    ASSERT_TRUE(leitor.proxima(e));
    EXPECT_EQ(e.offset, 5000);
    EXPECT_EQ(e.texto, "");
    EXPECT_EQ(tabelas::quantas(conexao, tabelas::kPort), 3);
    EXPECT_EQ(tabelas::quantas(conexao, tabelas::kEsp), 0);
}

// What is wrong with one field, and where its entry stands: by its Offset when that can be
// used, by its place counted from 1 otherwise.
TEST(DefeitoDeEntrada, IsWordedByPlaceFieldAndStoredValue) {
    using tabelas::Campo;
    const struct {
        tabelas::Defeito defeito;
        const char* oque;
        const char* descricao;
    } casos[] = {
        {{9, std::nullopt, Campo::Offset, "abc"},
         "Offset inválido ('abc')",
         "Linha 9: Offset inválido ('abc')"},
        {{0, std::nullopt, Campo::Offset, std::nullopt},
         "Offset inválido (vazio)",
         "Linha 0: Offset inválido (vazio)"},
        {{3, 47064, Campo::Tamanho, "x"},
         "Tamanho inválido ('x')",
         "Offset 47064: Tamanho inválido ('x')"},
        {{3, 47064, Campo::Tamanho, "99999"},
         "Tamanho inválido ('99999')",
         "Offset 47064: Tamanho inválido ('99999')"},
        {{3, 47064, Campo::Tipo, "2"},
         "Tipo '2' não é \"0\" nem \"1\"",
         "Offset 47064: Tipo '2' não é \"0\" nem \"1\""},
        {{3, std::nullopt, Campo::Tipo, std::nullopt},
         "Tipo vazio não é \"0\" nem \"1\"",
         "Linha 3: Tipo vazio não é \"0\" nem \"1\""},
        {{0, -5, Campo::Tamanho, "ção"},
         "Tamanho inválido ('ção')",
         "Offset -5: Tamanho inválido ('ção')"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(tabelas::oque(c.defeito), c.oque) << c.descricao;
        EXPECT_EQ(tabelas::descreve(c.defeito), c.descricao);
    }
    // The window's passes word a kind that is not a number with the same field wording.
    EXPECT_EQ(tabelas::campoInvalido("Tipo", "x"), "Tipo inválido ('x')");
    EXPECT_EQ(tabelas::campoInvalido("Offset", std::nullopt), "Offset inválido (vazio)");
}

// Each way a field can be broken, with the edges of the ranges the fields allow, read by the
// reader and through the text query (ADOQuery1) in the same words.
TEST_F(TabelasTest, BrokenFieldsAreFoundAlikeByTheReaderAndTheQuery) {
    const struct {
        const char* valores;  // Offset, Tipo, Tamanho as SQL
        std::optional<std::int64_t> offset;
        std::optional<std::int64_t> tamanho;
        std::vector<std::string> defeitos;
    } casos[] = {
        {"47064, '1', 24", 47064, 24, {}},
        {"'abc', '1', 24", std::nullopt, 24, {"Linha 0: Offset inválido ('abc')"}},
        {"null, '0', 24", std::nullopt, 24, {"Linha 0: Offset inválido (vazio)"}},
        {"2147483647, '0', 24", 2147483647, 24, {}},
        {"-2147483648, '0', 24", -2147483648LL, 24, {}},
        {"2147483648, '0', 24", std::nullopt, 24, {"Linha 0: Offset inválido ('2147483648')"}},
        {"-2147483649, '0', 24", std::nullopt, 24, {"Linha 0: Offset inválido ('-2147483649')"}},
        {"47064, '0', 'x'", 47064, std::nullopt, {"Offset 47064: Tamanho inválido ('x')"}},
        {"47064, '0', '2-4'", 47064, std::nullopt, {"Offset 47064: Tamanho inválido ('2-4')"}},
        {"47064, '0', 2.5", 47064, std::nullopt, {"Offset 47064: Tamanho inválido ('2.5')"}},
        {"47064, '0', null", 47064, std::nullopt, {"Offset 47064: Tamanho inválido (vazio)"}},
        {"47064, '0', 32767", 47064, 32767, {}},
        {"47064, '0', -32768", 47064, -32768, {}},
        {"47064, '0', 32768", 47064, std::nullopt, {"Offset 47064: Tamanho inválido ('32768')"}},
        {"47064, '0', 99999", 47064, std::nullopt, {"Offset 47064: Tamanho inválido ('99999')"}},
        {"47064, '0', -32769", 47064, std::nullopt, {"Offset 47064: Tamanho inválido ('-32769')"}},
        {"47064, '2', 24", 47064, 24, {"Offset 47064: Tipo '2' não é \"0\" nem \"1\""}},
        {"47064, '', 24", 47064, 24, {"Offset 47064: Tipo '' não é \"0\" nem \"1\""}},
        {"47064, null, 24", 47064, 24, {"Offset 47064: Tipo vazio não é \"0\" nem \"1\""}},
        {"'abc', '2', 'x'",
         std::nullopt,
         std::nullopt,
         {"Linha 0: Offset inválido ('abc')", "Linha 0: Tamanho inválido ('x')",
          "Linha 0: Tipo '2' não é \"0\" nem \"1\""}},
    };
    for (const auto& c : casos) {
        teste::BancoDeTeste(arquivo(), false)
            .executa(std::string("delete from port; insert into port values (") + c.valores +
                     ", 'texto')");
        const auto descritos = [](const tabelas::Entrada& e) {
            std::vector<std::string> d;
            for (const tabelas::Defeito& defeito : e.defeitos)
                d.push_back(tabelas::descreve(defeito));
            return d;
        };
        sqlite::Conexao conexao = conecta();
        tabelas::Leitor leitor(conexao, tabelas::kPort, tabelas::Leitor::Ordem::PorOffset);
        tabelas::Entrada lida;
        ASSERT_TRUE(leitor.proxima(lida)) << c.valores;
        EXPECT_EQ(lida.offset, c.offset) << c.valores;
        EXPECT_EQ(lida.tamanho, c.tamanho) << c.valores;
        EXPECT_EQ(descritos(lida), c.defeitos) << c.valores;

        catalogo::Catalogo catalogo(arquivo());
        catalogo.selecionatabela(0);
        catalogo.ADOQuery1().primeiro();
        const tabelas::Entrada doRegistro = tabelas::entradaDoRegistro(catalogo.ADOQuery1(), 0);
        EXPECT_EQ(doRegistro.offset, c.offset) << c.valores;
        EXPECT_EQ(doRegistro.tamanho, c.tamanho) << c.valores;
        EXPECT_EQ(doRegistro.defeitos, lida.defeitos) << c.valores;
    }
}

// The place of an entry in its defects is its place in the reading, which starts over with
// each reader; an entry read after a broken one has none of its defects.
TEST_F(TabelasTest, EachEntryHasOnlyItsOwnDefectsAtItsPlace) {
    sqlite::Conexao conexao = conecta();
    tabelas::Leitor leitor(conexao, tabelas::kPort, tabelas::Leitor::Ordem::DaTabela);
    std::vector<tabelas::Entrada> lidas;
    for (tabelas::Entrada e; leitor.proxima(e);)
        lidas.push_back(e);
    ASSERT_EQ(lidas.size(), 3u);
    EXPECT_TRUE(lidas[0].defeitos.empty());
    EXPECT_TRUE(lidas[1].defeitos.empty());
    ASSERT_EQ(lidas[2].defeitos.size(), 2u);
    EXPECT_EQ(lidas[2].indice, 2u);
    EXPECT_EQ(tabelas::descreve(lidas[2].defeitos[1]), "Linha 2: Tamanho inválido ('x')");
    tabelas::Leitor outro(conexao, tabelas::kPort, tabelas::Leitor::Ordem::DaTabela);
    tabelas::Entrada e = lidas[2];  // a reused entry forgets what the last one had
    ASSERT_TRUE(outro.proxima(e));
    EXPECT_EQ(e.indice, 0u);
    EXPECT_TRUE(e.defeitos.empty());
}

TEST(NomesDasTabelas, EachLanguageHasItsTable) {
    EXPECT_STREQ(tabelas::deTraducao(0), "port");
    EXPECT_STREQ(tabelas::deTraducao(1), "Esp");
    EXPECT_STREQ(tabelas::deTraducao(-1), "port");  // no language chosen
}

}  // namespace
