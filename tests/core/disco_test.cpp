// The disc's files, from a raw image with an ISO 9660 volume.
#include "disco/iso9660.h"

#include <gtest/gtest.h>

#include "iso_teste.h"
#include "temporario.h"
#include "trabalho/demo.h"

namespace {

TEST(DiscoTest, EveryFileIsFoundWithItsRawPositions) {
    teste::PastaTemporaria pasta;
    std::filesystem::create_directories(pasta / "volume/DADOS");
    const std::string texto = "PRIMEIRO" + std::string(3000, 'T') + "ULTIMO";
    teste::gravaArquivo(pasta / "volume/DADOS/TEXTO.BIN", texto);
    teste::gravaArquivo(pasta / "volume/LEIA.TXT", "ola");
    teste::criaImagemComVolume(pasta / "volume", pasta / "jogo.bin");

    const auto arquivos = disco::arquivos((pasta / "jogo.bin").string());
    ASSERT_TRUE(arquivos);
    ASSERT_EQ(arquivos->size(), 2u);
    const std::string bruto = teste::leArquivo(pasta / "jogo.bin");
    for (const disco::Arquivo& a : *arquivos) {
        EXPECT_FALSE(a.form2);
        EXPECT_EQ(a.inicio, a.lba * 2352 + 24);
    }
    const auto achado = std::find_if(arquivos->begin(), arquivos->end(),
                                     [](const auto& a) { return a.caminho == "/DADOS/TEXTO.BIN"; });
    ASSERT_NE(achado, arquivos->end());
    EXPECT_EQ(achado->tamanho, static_cast<std::int64_t>(texto.size()));
    // Its first bytes, its last ones (in the next sector's data area) and the step over the gap.
    EXPECT_EQ(bruto.substr(static_cast<std::size_t>(achado->inicio), 8), "PRIMEIRO");
    EXPECT_EQ(bruto.substr(static_cast<std::size_t>(achado->fim) - 5, 6), "ULTIMO");
    EXPECT_EQ(disco::posicaoBruta(*achado, 2048), (achado->lba + 1) * 2352 + 24);
}

// An image made by an outside disc builder.
TEST(DiscoTest, TheFilesOfARealDiscImage) {
    const auto arquivos =
        disco::arquivos((std::filesystem::path(REMENDO_FIXTURES) / "edc/valid.bin").string());
    ASSERT_TRUE(arquivos);
    ASSERT_EQ(arquivos->size(), 1u);
    const disco::Arquivo& texto = arquivos->front();
    EXPECT_EQ(texto.caminho, "/TEXT.TXT");
    EXPECT_EQ(texto.lba, 23);
    EXPECT_EQ(texto.tamanho, 4106);
    EXPECT_EQ(texto.inicio, 54120);  // "HELLO WORLD"
    EXPECT_EQ(texto.fim, 25 * 2352 + 24 + 4106 - 2 * 2048 - 1);
    const disco::Mapa mapa(*arquivos);
    EXPECT_EQ(mapa.de(54133).deslocamento, 13);
    EXPECT_EQ(mapa.de(24 * 2352 + 24).deslocamento, 2048);  // past the gap
    EXPECT_EQ(mapa.de(24 * 2352 + 10).arquivo, nullptr);    // a sector header
    EXPECT_EQ(mapa.de(16 * 2352 + 24).arquivo, nullptr);    // the volume descriptor
}

TEST(DiscoTest, AnImageWithoutAVolumeHasNoFiles) {
    teste::PastaTemporaria pasta;
    teste::gravaArquivo(pasta / "nu.bin", teste::imagemBruta(std::string(30 * 2048, '\0')));
    EXPECT_FALSE(disco::arquivos((pasta / "nu.bin").string()));
}

// The demo is a disc: its files hold its texts, as an outside reader of volumes sees them.
TEST(DiscoTest, TheDemoIsADiscWithItsTextsInFiles) {
    teste::PastaTemporaria pasta;
    demo::cria(pasta.caminho());
    const auto arquivos = disco::arquivos((pasta / "demo.bin").string());
    ASSERT_TRUE(arquivos);
    ASSERT_EQ(arquivos->size(), 2u);
    EXPECT_EQ((*arquivos)[0].caminho, "/MENU.BIN");
    EXPECT_EQ((*arquivos)[0].inicio, 47064);  // the first slot is the file's first byte
    EXPECT_EQ((*arquivos)[1].caminho, "/MENSAGEM.BIN");
    EXPECT_FALSE((*arquivos)[1].form2);
    const disco::Mapa mapa(*arquivos);
    EXPECT_EQ(mapa.doEspaco(23 * 2352 + 24 + 2036).deslocamento, 2036);
}

}  // namespace
