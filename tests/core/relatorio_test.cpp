// The progress report on a catalogue of known content: the figures per language and per file,
// the inconsistencies and the suggestions, as text and as a page.
#include "trabalho/relatorio.h"

#include <gtest/gtest.h>

#include "catalogo/acentos.h"
#include "catalogo_teste.h"
#include "temporario.h"
#include "trabalho/demo.h"

namespace {

class RelatorioTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo::cria(pasta_.caminho());
        teste::BancoDeTeste banco(pasta_ / "traduz.dat", false);
        // One slot untranslated, one over its budget, one with a character the kind drops, and
        // a copy of two originals elsewhere: one translated otherwise, one not yet.
        banco.executa("update port set Texto = null where Offset = 47096");
        banco.executa("update port set Texto = '" + std::string(30, 'L') +
                      "' where Offset = 47064");
        banco.executa("update port set Texto = 'você' where Offset = 47224");
        banco.executa(
            "insert into Orig select Offset + 2000000, Tipo, Tamanho, Texto from Orig "
            "where Offset in (47064, 47096)");
        banco.executa("insert into port values (2047064, '1', 24, 'Novo jogo')");
        banco.executa("insert into port values (2047096, '1', 20, 'Continuar')");
    }
    std::string catalogo() { return (pasta_ / "traduz.dat").string(); }
    teste::PastaTemporaria pasta_;
};

TEST_F(RelatorioTest, TheFiguresOfEachLanguageAndTheListsAtItsEnd) {
    const relatorio::Relatorio r = relatorio::faz(catalogo(), std::nullopt);
    ASSERT_EQ(r.idiomas.size(), 2u);
    const relatorio::Contagem& port = r.idiomas[0].total;
    EXPECT_EQ(port.espacos, 12u);
    EXPECT_EQ(port.traduzidos, 11u);
    EXPECT_EQ(port.vazios, 1u);
    EXPECT_EQ(port.longos, 1u);
    EXPECT_EQ(port.comDescartados, 1u);
    EXPECT_EQ(port.bytesDisponiveis, 294 + 24 + 20);
    EXPECT_TRUE(r.idiomas[0].porArquivo.empty());  // no image, no files

    ASSERT_EQ(r.idiomas[0].inconsistencias.size(), 1u);
    EXPECT_EQ(r.idiomas[0].inconsistencias[0].original, "ニュ-ゲ-ム");
    ASSERT_EQ(r.idiomas[0].sugestoes.size(), 1u);
    const relatorio::Sugestao& s = r.idiomas[0].sugestoes[0];
    EXPECT_EQ(s.offset, 47096);
    EXPECT_EQ(s.traducao, "Continuar");
    EXPECT_EQ(s.de, 2047096);
    EXPECT_EQ(r.idiomas[1].total.espacos, 10u);  // Esp as the demo has it
    EXPECT_EQ(r.idiomas[1].total.vazios, 0u);
}

// The catalogue's remap of accents counts as written: "você" drops nothing once ê has a pair.
TEST_F(RelatorioTest, TheCataloguesAccentsAreNotCountedAsDropped) {
    acentos::define(catalogo(), "ê", "8540");
    const relatorio::Relatorio r = relatorio::faz(catalogo(), (pasta_ / "demo.bin").string());
    EXPECT_EQ(r.idiomas[0].total.comDescartados, 0u);
    EXPECT_EQ(r.idiomas[0].total.comOriginal, 10u);
}

// An empty translation was erased on purpose: neither translated nor waiting for one, and
// nothing to suggest for it; an untranslated slot is never counted as holding its translation.
TEST_F(RelatorioTest, AnErasedTranslationIsToldApartFromAnUntranslatedSlot) {
    teste::BancoDeTeste(pasta_ / "traduz.dat", false)
        .executa("update port set Texto = '' where Offset = 47128");
    const relatorio::Relatorio r = relatorio::faz(catalogo(), (pasta_ / "demo.bin").string());
    const relatorio::Contagem& port = r.idiomas[0].total;
    EXPECT_EQ(port.vazios, 1u);
    EXPECT_EQ(port.apagados, 1u);
    EXPECT_EQ(port.traduzidos, 10u);
    EXPECT_EQ(port.comTraducao, 0u);  // the image holds the originals, also where untranslated
    EXPECT_NE(relatorio::emTexto(r).find("; 1 apagado(s) de propósito"), std::string::npos);
}

// An entry that cannot be used is in no count nor list, and is named in its language, in the
// words every command uses; the page lists it too.
TEST_F(RelatorioTest, ABrokenEntryIsLeftOutAndNamed) {
    teste::BancoDeTeste(pasta_ / "traduz.dat", false)
        .executa("update port set Tamanho = 'x' where Offset = 47128");
    const relatorio::Relatorio r = relatorio::faz(catalogo(), (pasta_ / "demo.bin").string());
    ASSERT_EQ(r.idiomas[0].defeitos.size(), 1u);
    EXPECT_EQ(tabelas::descreve(r.idiomas[0].defeitos[0]), "Offset 47128: Tamanho inválido ('x')");
    EXPECT_TRUE(r.idiomas[1].defeitos.empty());
    EXPECT_EQ(r.idiomas[0].total.espacos, 11u);
    EXPECT_EQ(r.idiomas[0].total.comOriginal, 9u);
    EXPECT_NE(relatorio::emTexto(r).find("\n  1 entrada(s) com defeito, fora da contagem\n"),
              std::string::npos);
    EXPECT_NE(relatorio::emHtml(r).find("<li>Offset 47128: Tamanho inválido ('x')</li>"),
              std::string::npos);
}

TEST_F(RelatorioTest, WithTheImageWhatItsSlotsHoldAlsoPerFile) {
    const relatorio::Relatorio r = relatorio::faz(catalogo(), (pasta_ / "demo.bin").string());
    const relatorio::Idioma& port = r.idiomas[0];
    EXPECT_EQ(port.total.comOriginal, 10u);  // the demo's image holds the originals
    EXPECT_EQ(port.total.comTraducao + port.total.comOutro, 0u);
    ASSERT_EQ(port.porArquivo.size(), 3u);
    EXPECT_EQ(port.porArquivo[0].first, "/MENU.BIN");
    EXPECT_EQ(port.porArquivo[0].second.espacos, 9u);
    EXPECT_EQ(port.porArquivo[1].first, "/MENSAGEM.BIN");
    EXPECT_EQ(port.porArquivo[2].first, "(fora dos arquivos)");
    EXPECT_EQ(port.porArquivo[2].second.espacos, 2u);

    const std::string texto = relatorio::emTexto(r);
    EXPECT_NE(texto.find("port: 12 espaço(s): 11 traduzido(s), 1 sem tradução, 1 longo(s) demais, "
                         "1 com caracteres perdidos"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("sugestão: Offset 47096 (\"つづきから\"): \"Continuar\", como no Offset "
                         "2047096"),
              std::string::npos)
        << texto;
    const std::string pagina = relatorio::emHtml(r);
    EXPECT_EQ(pagina.find("<script"), std::string::npos);
    EXPECT_EQ(pagina.find("src="), std::string::npos);
    EXPECT_EQ(pagina.find("href="), std::string::npos);
}

}  // namespace
