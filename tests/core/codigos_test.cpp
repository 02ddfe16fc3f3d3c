// Control codes: the codec with the catalogue's codes, the checks that refuse a code, and the
// catalogue's table with its .tbl files.
#include "catalogo/codigos.h"

#include <gtest/gtest.h>

#include "base/cp1252.h"
#include "base/hex.h"
#include "catalogo/catalogue.h"
#include "catalogo/criacao.h"
#include "erros.h"
#include "temporario.h"
#include "texto/codec.h"

namespace {

using funcoes::CodigoDeControle;

class CodigosTest : public ::testing::Test {
protected:
    CodigosTest() {
        codigos_.marcaAtiva();
        codigos_.define({"espera", "\xFF\x01", true, true});
        codigos_.define({"nome", "\xFF\x02", false, true});  // the double-byte kind only
        codigos_.define({"cor", "\x1B", true, false});       // the single-byte kind only
    }
    std::string codifica(const std::string& texto, std::uint8_t tipo) const {
        std::string hex;
        funcoes::codifica(cp1252::deUtf8(texto), tipo, hex, tabelas_);
        return hex;
    }
    std::string decodifica(const std::string& hex, std::uint8_t tipo) const {
        std::u16string texto;
        funcoes::decodifica(funcoes::bytesDoHex(hex).value(), tipo, texto, tabelas_);
        return cp1252::utf16ParaUtf8(texto);
    }
    funcoes::TabelasDoCodec tabelas_;
    funcoes::CodigosDeControle& codigos_ = tabelas_.codigos;
};

// What the list shows writes back the same bytes: each code as {nome}, a unit the kind cannot
// show as {HEX}; and a translation may write codes anywhere, in any order.
TEST_F(CodigosTest, CodesDecodeByNameAndWriteBackTheirBytes) {
    const struct {
        std::uint8_t tipo;
        const char* hex;
        const char* lido;
        bool voltaIgual;  // padding and bytes shown as characters are not written back so
    } casos[] = {
        // "OI", wait, the hero's name, "!" in the double-byte kind
        {1, "826E8268FF01FF028149", "OI{espera}{nome}!", true},
        {1, "8260FF01FF01", "A{espera}{espera}", true},
        {1, "8260FF03", "A{FF03}", true},  // a pair the kind cannot show
        {1, "8260FF0300", "A{FF03} ", false},
        {1, "8260FF", "A{FF}", true},  // a unit cut off by the end of the slot
        {0, "41FF011B42", "A{espera}{cor}B", true},
        {0, "41FF0242", "A\xC2\xA9{02}B", false},  // FF is no code of kind 0: a character
        {0, "410142", "A{01}B", true},                 // a control byte the kind cannot show
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(decodifica(c.hex, c.tipo), c.lido);
        if (c.voltaIgual) {
            EXPECT_EQ(codifica(c.lido, c.tipo), c.hex);
        }
    }
    EXPECT_EQ(codifica("{nome}, {espera}OI", 1), "FF02" "8143" "20" "FF01" "826E8268");
    EXPECT_EQ(codifica("{FF01}{0a}", 0), "FF010A");
    EXPECT_EQ(codifica("A{espera}{cor}B", 0), "41FF011B42");
    // Braces that are no code are characters: an odd hex, a name of another kind, no end.
    EXPECT_EQ(codifica("{F}", 0), "7B467D");
    EXPECT_EQ(codifica("{cor}", 1), codifica("cor", 1));  // kind 1 writes no braces
    EXPECT_EQ(codifica("{nome", 0), "7B6E6F6D65");
}

// With an end code of zeros, the zeros that pad a text out to its slot's end are the padding, not
// codes of its text: the row reads as the text, and that text padded with zeros is the slot's
// bytes again. Zeros before the end are the code, each one.
TEST_F(CodigosTest, AnEndCodeOfZerosLeavesThePaddingOutOfTheText) {
    codigos_.define({"fim", std::string(1, '\0'), true, true});
    const struct {
        std::uint8_t tipo;
        const char* hex;
        const char* lido;
    } casos[] = {
        {1, "826E8268000000000000", "OI"},
        {1, "826E00008268FF0100", "O{fim}{fim}I{espera}"},
        {1, "826EFF010000", "O{espera}"},
        {0, "4F4900000000", "OI"},
        {0, "4F00490000", "O{fim}I"},
        {0, "4F49FF01", "OI{espera}"},  // no zeros at the end: nothing left out
        {0, "000000", ""},
        {0, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(decodifica(c.hex, c.tipo), c.lido);
        std::string hex = codifica(c.lido, c.tipo);
        hex.resize(std::string_view(c.hex).size(), '0');
        EXPECT_EQ(hex, c.hex);
    }
}

TEST_F(CodigosTest, ACodeCountsItsBytes) {
    EXPECT_EQ(funcoes::contabytes(cp1252::deUtf8("OI{espera}{nome}"), "1", tabelas_), 8);
    EXPECT_EQ(funcoes::contabytes(cp1252::deUtf8("A{FF0102}"), "0", tabelas_), 4);
    EXPECT_EQ(funcoes::contabytes(cp1252::deUtf8("A{nome}"), "0", tabelas_), 7);  // not of kind 0
}

// Without the table every brace is a character, and the codec is the game's tables alone.
TEST_F(CodigosTest, WithoutTheTableBracesAreCharacters) {
    std::string hex;
    funcoes::codifica("A{FF01}", 0, hex);
    EXPECT_EQ(hex, "417B464630317D");
    EXPECT_EQ(funcoes::contabytes("A{FF01}", "0"), 7);
    std::u16string texto;
    funcoes::decodifica("\x82\x60\xFF\x01", 1, texto);
    EXPECT_EQ(texto, u"A?");
}

TEST_F(CodigosTest, ACodeIsRefusedWhereItWouldBeAmbiguous) {
    const struct {
        CodigoDeControle codigo;
        const char* porque;
    } casos[] = {
        {{"com espaço", "\x01"}, "'com espaço' não é um nome de código"},
        {{"", "\x01"}, "'' não é um nome de código"},
        {{"vazio", ""}, "o código vazio precisa de ao menos um byte"},
        {{"espera", "\x05"}, "o código espera já existe"},
        {{"outra", "\xFF\x01", false, true}, "os bytes FF01 já são o código espera"},
    };
    for (const auto& c : casos) {
        const auto porque = codigos_.recusa(c.codigo);
        ASSERT_TRUE(porque) << c.porque;
        EXPECT_EQ(porque->rfind(c.porque, 0), 0u) << *porque;
    }
    EXPECT_FALSE(codigos_.recusa({"nome", "\xFF\x09", true, false}));  // the other kind's name
}

class TabelaDeCodigosTest : public ::testing::Test {
protected:
    void SetUp() override { catalogo::CatalogoNovo(catalogo()).conclui(); }
    std::string catalogo() { return (pasta_ / "traduz.dat").string(); }
    std::string tbl(const std::string& conteudo) {
        teste::gravaArquivo(pasta_ / "jogo.tbl", conteudo);
        return (pasta_ / "jogo.tbl").string();
    }
    teste::PastaTemporaria pasta_;
};

TEST_F(TabelaDeCodigosTest, TheTableIsMadeWhenFirstUsedAndTravelsToTheCodec) {
    EXPECT_FALSE(catalogo::tabelasDoCodec(catalogo()).codigos.ativa());  // no table
    codigos::define(catalogo(), "espera", "ff01");
    codigos::define(catalogo(), "nome", "FF02", 1);
    codigos::define(catalogo(), "espera", "FF09", 0);  // its bytes changed for one kind
    EXPECT_EQ(teste::mensagemDe([&] { codigos::define(catalogo(), "x", "FF0"); }),
              "'FF0' não são bytes em hexadecimal (como FF01)");
    const auto lista = codigos::lista(catalogo());
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[0].nome + lista[0].bytes, "esperaFF01");
    EXPECT_TRUE(lista[0].tipo1 && !lista[0].tipo0);
    EXPECT_EQ(lista[1].nome + lista[1].bytes, "esperaFF09");

    const funcoes::TabelasDoCodec tabelas = catalogo::tabelasDoCodec(catalogo());
    std::string hex;
    funcoes::codifica("{espera}", 0, hex, tabelas);
    EXPECT_EQ(hex, "FF09");
    funcoes::codifica("{espera}{nome}", 1, hex, tabelas);
    EXPECT_EQ(hex, "FF01FF02");

    codigos::remove(catalogo(), "espera");
    EXPECT_EQ(codigos::lista(catalogo()).size(), 1u);
    EXPECT_EQ(teste::mensagemDe([&] { codigos::remove(catalogo(), "espera"); }),
              "A tabela de códigos não tem espera");
}

TEST_F(TabelaDeCodigosTest, TheControlLinesOfATableFileImport) {
    const codigos::Importacao r = codigos::importa(
        catalogo(), tbl("# a game's table\r\n8260=A\r\nFF01=<espera>\nFF02=[nome]\n/00=<fim>\n"
                        "*0A\n"),
        1);
    EXPECT_EQ(r.importados, 4u);
    ASSERT_EQ(r.deixados.size(), 1u);
    EXPECT_EQ(r.deixados[0], "linha 2: 8260=A não é uma linha de código e ficou de fora");
    std::string nomes;
    for (const auto& l : codigos::lista(catalogo()))
        nomes += l.nome + "=" + l.bytes + (l.tipo1 && !l.tipo0 ? ";" : "?");
    EXPECT_EQ(nomes, "espera=FF01;fim=00;linha=0A;nome=FF02;");

    // A collision or a bad line refuses the whole file, naming the line.
    const std::pair<std::string, std::string> recusas[] = {
        {"FF05=<cor>\nFF01=<outra>\n", "linha 2: os bytes FF01 já são o código espera"},
        {"FF05=<cor>\nFF06=<cor>\n", "linha 2: o código cor já existe"},
        {"FF05=<cor>\nsem igual\n", "linha 2: falta o '='"},
        {"FZ=<cor>\n", "linha 1: 'FZ' não são bytes"},
    };
    for (const auto& [conteudo, dito] : recusas) {
        const std::string mensagem =
            teste::mensagemDe([&] { codigos::importa(catalogo(), tbl(conteudo)); });
        EXPECT_NE(mensagem.find(dito), std::string::npos) << mensagem;
    }
    EXPECT_EQ(codigos::lista(catalogo()).size(), 4u);

    const std::string saida = (pasta_ / "saida.tbl").string();
    EXPECT_EQ(codigos::exporta(catalogo(), saida), 4u);
    EXPECT_NE(teste::leArquivo(saida).find("*0A=<linha>\nFF02=<nome>\n"), std::string::npos);
}

}  // namespace
