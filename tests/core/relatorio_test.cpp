// The progress report on a catalogue of known content: the figures per language and per file,
// the inconsistencies and the suggestions, as text and as a page.
#include "trabalho/relatorio.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// The same original in a slot of another size, with less padding after it (zero bytes or
// spaces, or the double-byte kind's wide spaces), is the same text: its untranslated slot gets
// the suggestion.
TEST_F(RelatorioTest, OriginalsAreGroupedWithoutTheirPadding) {
    teste::BancoDeTeste banco(pasta_ / "traduz.dat", false);
    banco.executa("insert into Orig values (3047096, '1', 12, '82C282C382AB82A982E700')");
    banco.executa("insert into Orig values (4047096, '1', 14, '82C282C382AB82A982E72020')");
    banco.executa("insert into port values (3047096, '1', 12, null)");
    banco.executa("insert into port values (4047096, '1', 14, null)");
    banco.executa("insert into Orig values (5047096, '1', 14, '82C282C382AB82A982E781408140')");
    banco.executa("insert into port values (5047096, '1', 14, null)");
    const relatorio::Relatorio r = relatorio::faz(catalogo(), std::nullopt);
    std::vector<std::int64_t> sugeridos;
    for (const relatorio::Sugestao& s : r.idiomas[0].sugestoes) {
        sugeridos.push_back(s.offset);
        EXPECT_EQ(s.traducao, "Continuar");
        EXPECT_EQ(s.original, "つづきから");
    }
    EXPECT_EQ(sugeridos, (std::vector<std::int64_t>{47096, 3047096, 4047096, 5047096}));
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

// Texts of the catalogue and of the disc reach a terminal escaped, as the list shows them: an
// escape sequence, a bell, a C1 control and a line break in any of them stay on their line and
// command nothing.
TEST(RelatorioEmTexto, ControlCharactersOfEveryTextAreEscaped) {
    const std::string hostil =
        "a\x1B[2Jb\x07"
        "c\xC2\x9B"
        "31md\ne\x7F";
    const std::string escapado = "a\\x1B[2Jb\\x07c\\x9B31md\\x0Ae\\x7F";
    relatorio::Relatorio r;
    relatorio::Idioma& i = r.idiomas.emplace_back();
    i.tabela = "t" + hostil;
    i.porArquivo.push_back({"/A" + hostil, {}});
    i.inconsistencias.push_back({"o" + hostil, {{10, "x" + hostil}, {20, "y"}}});
    i.sugestoes.push_back({30, "s" + hostil, "u" + hostil, 40});
    const std::string texto = relatorio::emTexto(r);
    for (const char* campo : {"t", "/A", "o", "x", "s", "u"})
        EXPECT_NE(texto.find(campo + escapado), std::string::npos) << campo << ": " << texto;
    for (std::size_t k = 0; k < texto.size(); ++k) {
        const auto c = static_cast<unsigned char>(texto[k]);
        EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7F) << k << ": " << texto;
        EXPECT_FALSE(c == 0xC2 && k + 1 < texto.size() &&
                     static_cast<unsigned char>(texto[k + 1]) < 0xA0)
            << k << ": " << texto;
    }
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 4) << texto;
}

// The names of the catalogue and of the image reach the page as text, whatever they hold.
TEST(RelatorioEmHtml, TheFilesNamesAreTextOnThePage) {
    relatorio::Relatorio r;
    r.catalogo = "<script>a&b</script>.dat";
    r.imagem = "\"x\" <i>.bin";
    const std::string pagina = relatorio::emHtml(r);
    EXPECT_NE(
        pagina.find(
            "Catálogo <b>&lt;script&gt;a&amp;b&lt;/script&gt;.dat</b> e imagem "
            "<b>&quot;x&quot; &lt;i&gt;.bin</b>, em <time datetime=\"1970-01-01T00:00:00Z\">"),
        std::string::npos)
        << pagina;
    EXPECT_EQ(pagina.find("<script"), std::string::npos);
}
