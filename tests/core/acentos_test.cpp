// Accents for the double-byte kind: the codec with a remap, the checks that refuse a remap,
// and the catalogue's table with its .tbl files.
#include "catalogo/acentos.h"

#include <gtest/gtest.h>

#include "base/cp1252.h"
#include "base/hex.h"
#include "catalogo/criacao.h"
#include "erros.h"
#include "temporario.h"
#include "texto/acentos.h"
#include "texto/codec.h"
#include "trabalho/verificacao.h"

namespace {

// Each test has tables of its own, as a catalogue would give them to the codec.
class AcentosTest : public ::testing::Test {
protected:
    funcoes::TabelasDoCodec tabelas_;
    // Bound to the member above, so it must be declared after it. A pair defined through this
    // reference is seen by the next codec call that is passed tabelas_.
    funcoes::Acentos& acentos_ = tabelas_.acentos;
    static std::string w(const char* utf8) { return cp1252::deUtf8(utf8); }
    // Takes only the first byte of the converted text, so the argument must be one character that
    // Windows-1252 has.
    static unsigned char c(const char* utf8) { return static_cast<unsigned char>(w(utf8)[0]); }
};

TEST_F(AcentosTest, RemappedCharactersAreWrittenReadCountedAndNotReportedAsDropped) {
    acentos_.define(c("á"), 0x85, 0x40);
    acentos_.define(c("ç"), 0x82, 0x9B);  // a pair the tables leave unknown
    acentos_.define(c("ã"), 0x81, 0x41);
    const std::string texto = w("Olá, ação!");
    std::string hex;
    funcoes::codifica(texto, 1, hex, tabelas_);
    // á is 8540, ç is 829B and ã is 8141, while the space stays the single byte 20. From there on
    // the pairs start at odd offsets, so the decoding below works only if it walks the bytes from
    // the start.
    EXPECT_EQ(hex, "826E828C85408143208281829B8141828F8149");
    std::u16string lido;
    funcoes::decodifica(funcoes::bytesDoHex(hex).value(), 1, lido, tabelas_);
    EXPECT_EQ(cp1252::utf16ParaUtf8(lido), "Olá, ação!");
    // Counted as written: 2 a character through the remap, 1 for the space; without it, the
    // three accented letters are dropped and take nothing.
    EXPECT_EQ(funcoes::contabytes(texto, "1", tabelas_), 19);
    EXPECT_EQ(funcoes::contabytes(texto, "1"), 13);
    EXPECT_EQ(verificacao::caracteresDescartados(texto, tabelas_), "");
    // ê has no pair here, so it alone is reported. The report comes back in Windows-1252, hence
    // w() around the expected text.
    EXPECT_EQ(verificacao::caracteresDescartados(w("você"), tabelas_), w("ê"));

    // The single-byte kind never remaps.
    funcoes::codifica(w("á"), 0, hex, tabelas_);
    EXPECT_EQ(hex, "E1");

    // Text of no catalogue is coded by the game's tables alone, whatever another catalogue has.
    funcoes::codifica(texto, 1, hex);
    EXPECT_EQ(hex, "826E828C8143208281828F8149");
    funcoes::decodifica(std::string("\x85\x40", 2), 1, lido);
    // One ? stands for the whole pair: without the tables, 8540 is still consumed as two bytes.
    EXPECT_EQ(lido, u"?");
    EXPECT_EQ(verificacao::caracteresDescartados(texto), w("áçã"));
}

TEST_F(AcentosTest, ARemapIsRefusedWhereItWouldChangeWhatTheGameReads) {
    // Gives the last case a pair that is already taken, and the check after the loop a character
    // that already has one.
    acentos_.define(c("á"), 0x85, 0x40);
    // The cases run by reason: a character type 1 can already write, a pair that already reads as
    // something, a first byte that is read alone, and a pair held by another remap. 0x83 is read
    // alone here because of the 0x20 after it, so both bytes matter to the check.
    const struct {
        const char* caractere;
        int lider, segundo;
        const char* porque;
    } casos[] = {
        {"a", 0x85, 0x41, "o tipo 1 já escreve a"},
        {"?", 0x85, 0x41, "o tipo 1 já escreve ?"},
        {"é", 0x81, 0x40, "esse par já é um caractere que o jogo mostra"},
        {"é", 0x82, 0xA0, "esse par já é um caractere que o jogo mostra"},
        {"é", 0x41, 0x42, "o tipo 1 lê sozinho o primeiro byte desse par"},
        {"é", 0x83, 0x20, "o tipo 1 lê sozinho o primeiro byte desse par"},
        {"é", 0x85, 0x40, "esse par já é o de á"},
    };
    for (const auto& k : casos) {
        const auto porque = acentos_.recusa(c(k.caractere), static_cast<unsigned char>(k.lider),
                                            static_cast<unsigned char>(k.segundo));
        // Must stop the test, since the next line dereferences the result.
        ASSERT_TRUE(porque) << k.caractere;
        // rfind from position 0 is a starts-with check, so the message may go on after the
        // expected words.
        EXPECT_EQ(porque->rfind(k.porque, 0), 0u) << *porque;
    }
    EXPECT_FALSE(acentos_.recusa(c("á"), 0x85, 0x41));  // its own pair, changed
}

class TabelaDeAcentosTest : public AcentosTest {
protected:
    // Every test starts from a newly created catalogue without a table of accents.
    void SetUp() override { novo(catalogo()); }
    static void novo(const std::string& caminho) { catalogo::CatalogoNovo(caminho).conclui(); }
    std::string catalogo() { return (pasta_ / "traduz.dat").string(); }
    std::string tbl(const std::string& nome, const std::string& conteudo) {
        teste::gravaArquivo(pasta_ / nome, conteudo);
        return (pasta_ / nome).string();
    }
    teste::PastaTemporaria pasta_;
};

TEST_F(TabelaDeAcentosTest, TheTableIsKeptLoadedAndChangedOnlyByItsCommands) {
    EXPECT_TRUE(acentos::carrega(catalogo()).vazio());  // no table: nothing
    acentos::define(catalogo(), "ñ", "8540");
    acentos::define(catalogo(), "á", "8541");
    // Defining ñ again replaces 8540 with 8542 instead of adding a second entry, which is why the
    // list below has two.
    acentos::define(catalogo(), "ñ", "8542");  // a character's pair changed
    EXPECT_EQ(teste::mensagemDe([&] { acentos::define(catalogo(), "é", "8541"); }),
              "é não pode ser remapeado: esse par já é o de á");
    EXPECT_EQ(teste::mensagemDe([&] { acentos::define(catalogo(), "é", "85"); }),
              "'85' não são dois bytes em hexadecimal (como 8540)");
    EXPECT_EQ(teste::mensagemDe([&] { acentos::define(catalogo(), "ab", "8543"); }),
              "'ab' não é um só caractere de Windows-1252");
    const auto lista = acentos::lista(catalogo());
    // Also shows that the three refused definitions stored nothing. ñ was defined first but is
    // listed second; á comes before it both by character (E1, F1) and by pair (8541, 8542).
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[1].caractere + "=" + lista[1].bytes, "ñ=8542");

    EXPECT_EQ(acentos::carrega(catalogo()).hexDe(c("ñ")), "8542");
    acentos::remove(catalogo(), "ñ");
    // Removing a character that is not in the table is an error, not a silent success.
    EXPECT_EQ(teste::mensagemDe([&] { acentos::remove(catalogo(), "ñ"); }),
              "A tabela de acentos não tem ñ");
}

TEST_F(TabelaDeAcentosTest, TableFilesInAndOut) {
    const acentos::Importacao r = acentos::importa(
        catalogo(), tbl("fonte.tbl", "# a game's font\r\n8260=A\r\n8540=á\r\n\r\n8541=¿\r\n"));
    EXPECT_EQ(r.importados, 2u);
    ASSERT_EQ(r.deixados.size(), 1u);
    EXPECT_EQ(r.deixados[0], "linha 2: A já é escrito pelo tipo 1 e ficou de fora");

    // The first three files open with a valid line, so an import that stored entries as it read
    // them would leave ü behind. In the second, 8540 is already á's from the import above.
    const std::pair<std::string, std::string> recusas[] = {
        {"8550=ü\n8551=ü\n", "linha 2: ü aparece duas vezes"},
        {"8550=ü\n8540=ö\n", "linha 2: ö não pode ser remapeado"},
        {"8550=ü\nsem igual\n", "linha 2: falta o '='"},
        {"85=ü\n", "linha 1: '85' não são dois bytes"},
    };
    for (const auto& [conteudo, dito] : recusas) {
        const std::string mensagem =
            teste::mensagemDe([&] { acentos::importa(catalogo(), tbl("ruim.tbl", conteudo)); });
        EXPECT_NE(mensagem.find(dito), std::string::npos) << mensagem;
        EXPECT_EQ(acentos::lista(catalogo()).size(), 2u) << conteudo;  // nothing of it stored
    }

    const std::string saida = (pasta_ / "saida.tbl").string();
    EXPECT_EQ(acentos::exporta(catalogo(), saida), 2u);
    // The round trip needs a second catalogue with an empty table, created before the import.
    novo((pasta_ / "outro.dat").string());
    EXPECT_EQ(acentos::importa((pasta_ / "outro.dat").string(), saida).importados, 2u);
    const auto a = acentos::lista(catalogo()), b = acentos::lista((pasta_ / "outro.dat").string());
    // The loop indexes b by the size of a, so a difference in size has to end the test here.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        EXPECT_EQ(a[k].caractere + a[k].bytes, b[k].caractere + b[k].bytes);
}

}  // namespace
