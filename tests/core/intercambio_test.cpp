// Translations in and out of the catalogue, over the demo workspace.
#include "trabalho/intercambio.h"

#include <gtest/gtest.h>

#include "catalogo_teste.h"
#include "erros.h"
#include "temporario.h"
#include "texto/kana.h"
#include "trabalho/demo.h"

namespace {

using teste::mensagemDe;
using Tipo = intercambio::Problema::Tipo;

class IntercambioTest : public ::testing::Test {
protected:
    IntercambioTest() { demo::cria(pasta_.caminho()); }
    std::string texto(const std::string& tabela, int offset) {
        return teste::BancoDeTeste(arquivo_, false)
            .valor("select Texto from " + tabela + " where Offset = " + std::to_string(offset));
    }
    teste::PastaTemporaria pasta_;
    std::string arquivo_ = (pasta_ / "traduz.dat").string();
};

TEST_F(IntercambioTest, ExportGivesEveryEntryInOffsetOrderWithTheGamesText) {
    std::vector<intercambio::Linha> linhas;
    const intercambio::Exportacao exportacao = intercambio::exporta(
        arquivo_, 1, [&](const intercambio::Linha& l) { linhas.push_back(l); });
    EXPECT_EQ(exportacao.entradas, 10u);
    EXPECT_TRUE(exportacao.defeitos.empty());
    ASSERT_EQ(linhas.size(), 10u);
    EXPECT_EQ(linhas[0].offset, 47064);
    EXPECT_EQ(linhas[0].tipo, "1");
    EXPECT_EQ(linhas[0].tamanho, 24);
    EXPECT_EQ(linhas[0].traducao, "NUEVO JUEGO");
    EXPECT_EQ(kana::comKanaReal(linhas[0].original), u"ニュ-ゲ-ム" + std::u16string(12, u' '));
    EXPECT_EQ(linhas[7].original, u"PRESS START BUTTON" + std::u16string(6, u'\0'));
    for (std::size_t k = 1; k < linhas.size(); ++k)
        EXPECT_LT(linhas[k - 1].offset, linhas[k].offset);
}

// An empty translation is no translation yet (NULL), unless its file marks it erased on
// purpose; the export tells the two apart the same way.
TEST_F(IntercambioTest, AnEmptyTranslationIsStoredAsNoneUnlessMarkedErased) {
    std::vector<intercambio::Traducao> traducoes = {{47064, "", 1}, {47096, "", 2}};
    traducoes[1].apagada = true;
    EXPECT_EQ(intercambio::importa(arquivo_, 0, traducoes).gravadas, 2u);
    EXPECT_EQ(texto("port", 47064), "NULL");
    EXPECT_EQ(texto("port", 47096), "");

    std::vector<intercambio::Linha> linhas;
    intercambio::exporta(arquivo_, 0, [&](const intercambio::Linha& l) { linhas.push_back(l); });
    EXPECT_TRUE(linhas[0].semTraducao);
    EXPECT_FALSE(linhas[1].semTraducao);
    EXPECT_FALSE(linhas[2].semTraducao);
}

// An entry that cannot be used is left out and named; the entries after it still come, each
// with the game's text of its own Offset.
TEST_F(IntercambioTest, ExportLeavesOutABrokenEntryAndGoesOn) {
    teste::BancoDeTeste(arquivo_, false)
        .executa("update Esp set Offset = 'abc' where Offset = 47096");
    std::vector<intercambio::Linha> linhas;
    const intercambio::Exportacao exportacao = intercambio::exporta(
        arquivo_, 1, [&](const intercambio::Linha& l) { linhas.push_back(l); });
    EXPECT_EQ(exportacao.entradas, 9u);
    ASSERT_EQ(linhas.size(), 9u);
    ASSERT_EQ(exportacao.defeitos.size(), 1u);
    EXPECT_EQ(tabelas::descreve(exportacao.defeitos[0]), "Linha 9: Offset inválido ('abc')");
    EXPECT_EQ(linhas[1].offset, 47128);
    EXPECT_EQ(linhas[6].original, u"PRESS START BUTTON" + std::u16string(6, u'\0'));
}

TEST_F(IntercambioTest, ImportStoresWhatItCanAndReportsTheRestAsData) {
    const std::vector<intercambio::Traducao> traducoes = {{99, "perdido", 2},
                                                          {47064, "UM TEXTO LONGO DEMAIS", 3},
                                                          {47096, "Ol\xE1 voc\xEA", 4},
                                                          {51896, "SEGUIR", 5}};
    struct Esperado {
        Tipo tipo;
        std::string descricao;
        std::string estrita;
    };
    const Esperado esperados[] = {
        {Tipo::OffsetDesconhecido,
         "linha 2 (Offset 99): a tabela não tem esse Offset; não foi importada",
         "linha 2 (Offset 99): a tabela não tem esse Offset"},
        {Tipo::ForaDoOrcamento,
         "linha 3 (Offset 47064): a tradução conta 39 bytes, 15 a mais que os 24 do espaço; "
         "gravada mesmo assim",
         "linha 3 (Offset 47064): a tradução conta 39 bytes, 15 a mais que os 24 do espaço"},
        {Tipo::CaracteresDescartados,
         "linha 4 (Offset 47096): o tipo de byte duplo não grava os caracteres áê (sumiriam do "
         "jogo); gravada mesmo assim",
         "linha 4 (Offset 47096): o tipo de byte duplo não grava os caracteres áê (sumiriam do "
         "jogo)"},
    };
    for (const bool estrito : {true, false}) {
        const intercambio::Importacao importacao =
            intercambio::importa(arquivo_, 0, traducoes, estrito);
        ASSERT_EQ(importacao.problemas.size(), std::size(esperados));
        for (std::size_t k = 0; k < std::size(esperados); ++k) {
            EXPECT_EQ(importacao.problemas[k].tipo, esperados[k].tipo);
            EXPECT_EQ(intercambio::descreve(importacao.problemas[k], estrito),
                      estrito ? esperados[k].estrita : esperados[k].descricao);
        }
        EXPECT_EQ(importacao.gravadas, estrito ? 0u : 3u);
        EXPECT_EQ(texto("port", 51896), estrito ? "APERTE START" : "SEGUIR")
            << "a strict import with warnings stores nothing";
    }
    EXPECT_EQ(texto("port", 47064), "UM TEXTO LONGO DEMAIS");
    EXPECT_EQ(texto("port", 47096), "Olá você");
    EXPECT_EQ(texto("Esp", 47096), "Continuar");
}

TEST_F(IntercambioTest, AnOffsetOfSeveralEntriesOrATextTooLargeIsRefusedForThatEntry) {
    teste::BancoDeTeste(arquivo_, false).executa("insert into port values (47096, '1', 8, 'dup')");
    const std::vector<intercambio::Traducao> traducoes = {
        {47096, "Seguir", 2},
        {47064, std::string(intercambio::kMaiorTraducao + 1, 'A'), 3},
        {51896, "OK", 4}};
    const intercambio::Importacao importacao = intercambio::importa(arquivo_, 0, traducoes);
    ASSERT_EQ(importacao.problemas.size(), 2u);
    EXPECT_EQ(intercambio::descreve(importacao.problemas[0]),
              "linha 2 (Offset 47096): a tabela tem 2 entradas com esse Offset; não foi importada");
    EXPECT_EQ(intercambio::descreve(importacao.problemas[1]),
              "linha 3 (Offset 47064): a tradução passa de 1048576 bytes, mais do que qualquer "
              "espaço comporta; não foi importada");
    EXPECT_EQ(importacao.gravadas, 1u);
    EXPECT_EQ(texto("port", 47064), "NOVO JOGO");
    EXPECT_EQ(teste::BancoDeTeste(arquivo_, false)
                  .valor("select group_concat(Texto, '|') from port where Offset = 47096"),
              "Continuar|dup");
    EXPECT_EQ(texto("port", 51896), "OK");
}

// Of the translations of one Offset in a file, the last is stored and counted once; each
// earlier one is a problem that names its line and the line that wins.
TEST_F(IntercambioTest, AnOffsetRepeatedInTheFileStoresItsLastTranslationOnce) {
    const std::vector<intercambio::Traducao> traducoes = {
        {47064, "A", 2}, {51896, "X", 3}, {47064, "B", 5}, {99, "?", 6}, {47064, "C", 9}};
    const intercambio::Importacao importacao = intercambio::importa(arquivo_, 0, traducoes);
    ASSERT_EQ(importacao.problemas.size(), 3u);
    EXPECT_EQ(importacao.problemas[0].tipo, Tipo::RepetidaNoArquivo);
    EXPECT_EQ(intercambio::descreve(importacao.problemas[0]),
              "linha 2 (Offset 47064): o arquivo traz esse Offset de novo na linha 9, que vale no "
              "lugar desta; não foi importada");
    EXPECT_EQ(intercambio::descreve(importacao.problemas[1], true),
              "linha 5 (Offset 47064): o arquivo traz esse Offset de novo na linha 9, que vale no "
              "lugar desta");
    EXPECT_EQ(importacao.problemas[2].tipo, Tipo::OffsetDesconhecido);
    EXPECT_EQ(importacao.gravadas, 2u);
    EXPECT_EQ(texto("port", 47064), "C");
    EXPECT_EQ(texto("port", 51896), "X");
}

TEST_F(IntercambioTest, AFailureMidwayStoresNothing) {
    teste::BancoDeTeste(arquivo_, false)
        .executa(
            "create trigger recusa before update on port when new.Texto = 'ruim' "
            "begin select raise(abort, 'recusado'); end");
    const std::vector<intercambio::Traducao> traducoes = {{47064, "bom", 2}, {47096, "ruim", 3}};
    EXPECT_EQ(mensagemDe([&] { (void)intercambio::importa(arquivo_, 0, traducoes); }),
              "Nada foi importado para o catálogo " + arquivo_ +
                  ": o banco de dados recusou a alteração (recusado)");
    EXPECT_EQ(texto("port", 47064), "NOVO JOGO");
}

}  // namespace
