// The one reader of the text tables: entries in either order, broken fields read as nothing,
// texts in Windows-1252, and the names of the tables.
#include "catalogo/tabelas.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/cp1252.h"
#include "base/mensagens.h"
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

TEST(NomesDasTabelas, EachLanguageHasItsTable) {
    EXPECT_STREQ(tabelas::deTraducao(0), "port");
    EXPECT_STREQ(tabelas::deTraducao(1), "Esp");
    EXPECT_STREQ(tabelas::deTraducao(-1), "port");  // no language chosen
}

}  // namespace
