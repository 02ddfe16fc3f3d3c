// Finding the game's text: the finds on small images of known bytes, on a real disc image, and
// how well it finds on large images of known slots among noise.
#include "texto/descoberta.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "erros.h"
#include "iso_teste.h"
#include "temporario.h"

namespace {

using descoberta::Achado;

struct Esperado {
    std::int64_t offset;
    int tipo;
    std::int32_t tamanho;
    bool operator==(const Esperado&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Esperado& e) {
    return o << "{" << e.offset << ", tipo " << e.tipo << ", " << e.tamanho << "}";
}

using funcoes::posicaoDoDado;

class DescobertaTest : public ::testing::Test {
protected:
    // Every find in `imagem` (a file of raw sectors), the image opened for it.
    std::vector<Achado> achados(const std::filesystem::path& imagem,
                                const descoberta::Opcoes& opcoes = {},
                                const std::optional<std::vector<disco::Arquivo>>& arquivos = {}) {
        funcoes::ArquivoIso iso;
        iso.atribui(imagem.string());
        iso.abreParaLer();
        std::vector<Achado> saida;
        descoberta::procura(iso, arquivos, opcoes, [&](const Achado& a) { saida.push_back(a); });
        return saida;
    }
    std::vector<Achado> achadosNosDados(const std::string& dados,
                                        const descoberta::Opcoes& opcoes = {},
                                        const std::set<std::int64_t>& forma2 = {}) {
        teste::gravaArquivo(pasta_ / "dados.bin", teste::imagemBruta(dados, forma2));
        return achados(pasta_ / "dados.bin", opcoes);
    }
    // The finds of `dados` put at data byte 100, between bytes that are neither text nor
    // padding; and finds given from there as the scan gives them.
    std::vector<Esperado> achadosDesde100(const std::string& dados,
                                          const descoberta::Opcoes& opcoes = {}) {
        return resumo(achadosNosDados(std::string(100, '\x01') + dados + std::string(100, '\x01'),
                                      opcoes));
    }
    static std::vector<Esperado> desde100(const std::vector<Esperado>& lista) {
        std::vector<Esperado> saida;
        for (Esperado e : lista)
            saida.push_back({posicaoDoDado(100 + e.offset), e.tipo, e.tamanho});
        return saida;
    }
    static std::vector<Esperado> resumo(const std::vector<Achado>& lista) {
        std::vector<Esperado> saida;
        for (const Achado& a : lista)
            saida.push_back({a.offset, a.tipo, a.tamanho});
        return saida;
    }

    teste::PastaTemporaria pasta_;
};

std::string bytes(std::initializer_list<int> lista) {
    std::string s;
    for (int b : lista)
        s += static_cast<char>(b);
    return s;
}

// Each case: data bytes from data byte 100 on, between bytes that are neither text nor padding,
// and the finds (data-byte position, kind, budget) in them.
TEST_F(DescobertaTest, RunsOfBothKindsAndTheirBudgets) {
    const std::string z(1, '\0');
    const struct {
        const char* caso;
        std::string dados;
        std::vector<Esperado> esperados;  // offsets as data bytes from 100
    } casos[] = {
        {"a zero-padded text keeps its final zero out", "HELLO" + z + z + z, {{0, 0, 7}}},
        {"one zero is the terminator alone", "HELLO" + z, {{0, 0, 5}}},
        {"space padding is all budget", "HELLO   ", {{0, 0, 8}}},
        {"too short", "HI" + z, {}},
        {"without a zero, twice the minimum", "HELLO", {}},
        {"a long text needs no zero", "HELLO WORLD", {{0, 0, 11}}},
        {"printable noise", "x$#@^~]{" + z, {}},
        {"a line break inside", "Sim\nNao" + z, {{0, 0, 7}}},
        {"leading breaks are not text", "\n\nABCD" + z, {{2, 0, 4}}},
        {"nor are leading spaces, however many", "      ABCD" + z, {{6, 0, 4}}},
        {"hiragana", bytes({0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0, 0}), {{0, 1, 7}}},
        {"a line break inside double-byte text",
         bytes({0x82, 0xA0, 0x0A, 0x82, 0xA2, 0x82, 0xA4, 0}),
         {{0, 1, 7}}},
        {"trailing spaces are padding",
         bytes({0x83, 0x41, 0x83, 0x43, 0x83, 0x45, 0x20, 0x20}),
         {{0, 1, 8}}},
        {"two double-byte characters are too few", bytes({0x82, 0x60, 0x82, 0x61, 0}), {}},
        {"a stray lead byte before the text",
         bytes({0x82, 0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0}),
         {{1, 1, 6}}},
        {"single-byte text after double-byte text",
         bytes({0x82, 0x60, 0x82, 0x61, 0x82, 0x62}) + "TAIL END",
         {{0, 1, 6}, {6, 0, 8}}},
        {"two slots of a table", "ATTACK" + z + z + "DEFEND" + z + z, {{0, 0, 7}, {8, 0, 7}}},
        // Zeros that end at another byte: the budget stops at the multiple of 4 before it, which
        // a little-endian value's zero bytes may start at.
        {"zeros up to an unaligned byte", "HELLO" + z + z + z + z, {{0, 0, 7}}},
        {"a price after a name keeps its zero bytes",
         "Potion" + z + z + bytes({0x00, 0x01, 0x00, 0x00}),
         {{0, 0, 7}}},
        {"spaces up to another byte are all budget", "HELLO  ", {{0, 0, 7}}},
        {"a long zero run gives the terminator and the alignment only",
         "HELLO" + std::string(3000, '\0'),
         {{0, 0, 7}}},
        {"a budget is never more than a catalogue holds",
         [] {
             std::string s;
             while (s.size() < 40000)
                 s += "The quick brown fox jumps over the lazy dog. ";
             return s;
         }() +
             z,
         {{0, 0, 32767}}},
        {"kanji and punctuation inside a run",  // ここは……どこだ？
         bytes({0x82, 0xB1, 0x82, 0xB1, 0x82, 0xCD, 0x81, 0x63, 0x81, 0x63,
                0x82, 0xC7, 0x82, 0xB1, 0x82, 0xBE, 0x81, 0x48, 0,    0}),
         {{0, 1, 19}}},
        {"a run starts with its kanji",  // 勇者の剣
         bytes({0x97, 0x45, 0x8E, 0xD2, 0x82, 0xCC, 0x8C, 0x95, 0, 0, 0, 0}),
         {{0, 1, 11}}},
        {"quotes and a wide space",  // 「はい」　
         bytes({0x81, 0x75, 0x82, 0xCD, 0x82, 0xA2, 0x81, 0x76, 0x81, 0x40, 0, 0}),
         {{0, 1, 11}}},
        {"a kanji pair that no padding follows separates records",  // スライム, then 88 9F
         bytes({0x83, 0x58, 0x83, 0x89, 0x83, 0x43, 0x83, 0x80, 0x88, 0x9F}),
         {{0, 1, 8}}},
        // Printable bytes of the binary right before a text are no part of it.
        {"symbols before a word", "Fz=$Sound" + z, {{4, 0, 5}}},
        {"a digit and a mark before a word", "6!Magic" + z, {{2, 0, 5}}},
        {"a capital before a word", "SStatus" + z, {{1, 0, 6}}},
        // A text glued to the binary starts at the multiple of 4 where a compiler puts it,
        // when the bytes before it are no letters of its first word.
        {"a symbol before a word at a multiple of 4", "\x01\x01L&a saved" + z, {{4, 0, 7}}},
        {"rare symbols and a digit before one", "\x01\x01\x01t\"z*4LEVEL UP" + z, {{8, 0, 8}}},
        {"an accented capital before a capitalised word", "\x01\x01M\xC7Return" + z, {{4, 0, 6}}},
        {"symbols after a zero before one", "\x01\x01\x01" + z + "P`z'Press on" + z,
         {{8, 0, 8}}},
        {"a letter glued to a byte of code before one", "\x01\x01\xEFTgame over" + z,
         {{4, 0, 9}}},
        {"but not to a control byte", "\x01\x01\x01Tgame over" + z, {{3, 0, 10}}},
        {"nor to an accented capital before a small letter", "\x01\x01\xC9gua bonita" + z,
         {{3, 0, 10}}},
        {"letters and a space before one are the text's", "\x01\x01Hi Bob" + z, {{2, 0, 6}}},
        {"and so is a quote", "\x01\x01\"A book\"" + z, {{2, 0, 8}}},
        {"but not a bracket that the text never closes", "\x01(H Defend No!" + z, {{4, 0, 10}}},
        {"one that it closes is the text's", "\x01(H) Defend" + z, {{1, 0, 10}}},
        {"an apostrophe that nothing closes after a byte of code",
         "\x01\x01\xBD'A Save" + z,
         {{4, 0, 6}}},
        // Where the first bytes of a run read as noise, what is left of them up to the next
        // multiple of 4 is the binary's too.
        {"a letter after a symbol before the multiple", "\x01\x01^Mparty over" + z,
         {{4, 0, 10}}},
        {"an accented capital after a letter before a capital", "\x01" "fV\xC0" "EXP: Load game" + z,
         {{4, 0, 14}}},
        {"a piece of noise at a multiple before the next", "\x01\x01\x01'hF\"'saved" + z,
         {{8, 0, 5}}},
        {"a kanji of the binary before double-byte text at a multiple of 4",
         "\x01\x01" + bytes({0x88, 0x9F, 0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0, 0}),
         {{4, 1, 7}}},
        {"a text too short without the kanji of the binary is none",
         "\x01\x01" + bytes({0x88, 0x9F, 0x82, 0xA0, 0x82, 0xA2, 0, 0}),
         {}},
        {"a kanji repeated before it, as pixels are",
         "\x01\x01" + bytes({0x8B, 0x90, 0x8B, 0x90, 0x8B, 0x90, 0x82, 0xA0, 0x82, 0xA2, 0x82,
                              0xA4, 0, 0}),
         {{8, 1, 7}}},
        {"a text right after a zero keeps its first bytes",
         "\x01\x01" + z + "'Tis the END" + z,
         {{3, 0, 12}}},
        // Accented letters of Windows-1252 are text between letters and at a word's end.
        {"an accented letter between letters", "M\xFAsica" + z, {{0, 0, 6}}},
        {"two of them side by side", "A a\xE7\xE3o come\xE7ou" + z, {{0, 0, 14}}},
        {"capitals between capitals", "M\xDASICA E A\xC7\xC3O FINAL" + z, {{0, 0, 19}}},
        // Noise has them as often as any other byte: a short text of little else is not found.
        {"a short word of two of them alone", "A\xE7\xE3o" + z, {}},
        {"a capital among small letters is noise", "M\xDAsica" + z, {{2, 0, 4}}},
        {"one that ends a word", "Voc\xEA est\xE1 aqui" + z, {{0, 0, 14}}},
        {"accented bytes with no letter around them are noise", "\xE9\xE9\xE9\xE9\xE9" + z, {}},
        {"nor does one start a text",
         "\xC9"
         "dito" +
             z,
         {{1, 0, 4}}},
        {"kanji of noise are not text without a terminator",
         bytes({0x82, 0xA0, 0x88, 0x9F, 0x95, 0x40, 0xE0, 0x41, 0x9A, 0x7E}),
         {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(achadosDesde100(c.dados), desde100(c.esperados)) << c.caso;
}

// Fixed-width tables: each case a table from data byte 100 on, between bytes that are neither
// text nor padding, and its fields (first data byte, kind, budget) as the finds.
TEST_F(DescobertaTest, TheFieldsOfAFixedWidthTableAreSlotsOfTheirOwn) {
    const auto campos = [](const std::vector<std::string>& textos, std::size_t largura,
                           const std::string& preenchimento) {
        std::string s;
        for (const std::string& t : textos) {
            std::string campo = t;
            while (campo.size() < largura)
                campo += preenchimento;
            s += campo.substr(0, largura);
        }
        return s;
    };
    const auto registros = [](const std::vector<std::pair<std::string, std::string>>& lista) {
        std::string s;
        for (const auto& [nome, valores] : lista)
            s += nome + std::string(16 - nome.size(), '\0') + valores;
        return s;
    };
    std::vector<std::string> monstros;  // 32 names of 4 to 11 letters
    for (int k = 0; k < 32; ++k)
        monstros.push_back(std::string("SGBDWKOTRZ").substr(k % 10, 1) +
                           std::string("limegoblins").substr(0, 3 + k % 8));
    const std::string sura = bytes({0x83, 0x58, 0x83, 0x89, 0x83, 0x43, 0x83, 0x80});  // スライム
    const std::string gobu = bytes({0x83, 0x53, 0x83, 0x75, 0x83, 0x8A, 0x83, 0x93});  // ゴブリン
    const std::string doragon =  // ドラゴン王
        bytes({0x83, 0x68, 0x83, 0x89, 0x83, 0x53, 0x83, 0x93, 0x89, 0xA4});
    const auto todos = [](int n, int largura, int tipo, int ultimo = -1) {
        std::vector<Esperado> e;
        for (int k = 0; k < n; ++k)
            e.push_back({k * largura, tipo, k + 1 == n && ultimo >= 0 ? ultimo : largura});
        return e;
    };
    const struct {
        const char* caso;
        std::string dados;
        std::vector<Esperado> esperados;  // offsets as data bytes from 100
    } casos[] = {
        {"32 names padded with spaces", campos(monstros, 16, " "), todos(32, 16, 0)},
        {"names padded with zeros, an odd width", campos(monstros, 13, std::string(1, '\0')),
         todos(32, 13, 0)},
        {"the last field takes its padding up to the stride only",
         campos({"Potion", "Ether", "Elixir"}, 12, std::string(1, '\0')) + std::string(40, '\0'),
         todos(3, 12, 0)},
        {"kana padded with wide spaces", campos({sura, gobu, doragon, sura}, 16, "\x81\x40"),
         todos(4, 16, 1)},
        {"kana padded with spaces", campos({sura, gobu, doragon}, 12, " "), todos(3, 12, 1)},
        {"the last field of wide spaces takes no zeros of a value after it",
         campos({sura, gobu, doragon}, 14, "\x81\x40") + bytes({0, 0, 0, 0, 0x24, 0, 0, 0}),
         todos(3, 14, 1)},
        {"wide spaces and a space to an odd width",
         [&] {
             std::string s;
             for (const std::string& t : {sura, gobu, doragon, gobu}) {
                 std::string campo = t;
                 while (campo.size() + 2 <= 13)
                     campo += "\x81\x40";
                 s += campo + std::string(13 - campo.size(), ' ');
             }
             return s;
         }(),
         todos(4, 13, 1)},
        {"kana padded with zeros", campos({sura, gobu, doragon}, 16, std::string(1, '\0')),
         todos(3, 16, 1)},
        // A compiler's strings, each padded to a multiple of 4, keep their terminators.
        {"strings of one length are no fixed-width table",
         campos({"ATTACK", "DEFEND", "ESCAPE"}, 8, std::string(1, '\0')),
         {{0, 0, 7}, {8, 0, 7}, {16, 0, 7}}},
        {"two fields are no table", campos({"Slime", "Goblin"}, 16, " "), {{0, 0, 32}}},
        // Records: a name in 16 bytes, then a price and two stats. A price of 0 or of a multiple
        // of 256 starts with zeros, which are no room of the name.
        {"the names of records get the room before their values",
         registros({{"Potion", bytes({0x64, 0, 0, 0, 1, 0, 2, 0})},
                    {"Ether", bytes({0, 0, 0, 0, 3, 0, 4, 0})},
                    {"Elixir", bytes({0, 1, 0, 0, 5, 0, 6, 0})},
                    {"Antidote", bytes({0x20, 0, 0, 0, 7, 0, 8, 0})}}),
         {{0, 0, 15}, {24, 0, 15}, {48, 0, 15}, {72, 0, 15}}},
        {"when most prices are 0, the room is the least of the records'",
         registros({{"Potion", bytes({0, 0, 0, 0, 1, 0, 2, 0})},
                    {"Ether", bytes({0, 0, 0, 0, 3, 0, 4, 0})},
                    {"Elixir", bytes({0x64, 0, 0, 0, 5, 0, 6, 0})},
                    {"Antidote", bytes({0, 0, 0, 0, 7, 0, 8, 0})}}),
         {{0, 0, 15}, {24, 0, 15}, {48, 0, 15}, {72, 0, 15}}},
        {"records right after a table padded with zeros are no fields of it",
         campos({"Potion", "Ether", "Elixir"}, 24, std::string(1, '\0')) +
             registros({{"Slime", bytes({0, 1, 0, 0, 1, 0, 2, 0})},
                        {"Goblin", bytes({0x20, 0, 0, 0, 3, 0, 4, 0})},
                        {"Dragon", bytes({0x30, 0, 0, 0, 5, 0, 6, 0})}}),
         {{0, 0, 24}, {24, 0, 24}, {48, 0, 24}, {72, 0, 15}, {96, 0, 15}, {120, 0, 15}}},
        {"two tables of different widths one after the other",
         campos({"Potion", "Ether", "Elixir", "Antidote"}, 16, " ") +
             campos({"Slime", "Bat", "Orc"}, 8, " ") + std::string(4, '\0'),
         {{0, 0, 16}, {16, 0, 16}, {32, 0, 16}, {48, 0, 16}, {64, 0, 8}, {72, 0, 8}, {80, 0, 8}}},
        {"pixels that read as text before the first field are no part of the table",
         "u)u)u)u)u)u)u)u)u)u)u)u)" + campos({"Potion", "Ether", "Elixir"}, 12, " "),
         {{24, 0, 12}, {36, 0, 12}, {48, 0, 12}}},
        {"the last field takes no zeros after a table padded with spaces",
         campos({"Potion", "Ether"}, 12, " ") + "Elixir  " + bytes({0, 0, 0, 0, 0x24, 0, 0, 0}),
         {{0, 0, 12}, {12, 0, 12}, {24, 0, 8}}},
        {"a sentence with double spaces is no table",
         "One  two three  four" + std::string(4, '\0'),
         {{0, 0, 23}}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(achadosDesde100(c.dados), desde100(c.esperados)) << c.caso;
    // A field's text is its bytes before its padding.
    const auto lista = achadosNosDados(std::string(100, '\x01') +
                                       campos({"Slime", "Goblin", "Bat"}, 8, " ") +
                                       std::string(100, '\x01'));
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[1].bytes, "Goblin  ");
    EXPECT_EQ(lista[1].bytesDoTexto, 6u);
}

// What reads as text but is none the player sees: pixels are dropped; the developer's messages
// are found, marked as unlikely. Each case a text past the system area, between bytes that are
// neither text nor padding.
TEST_F(DescobertaTest, PixelsAreDroppedAndDebugStringsMarked) {
    enum Resultado { kNada, kImprovavel, kProvavel };
    const std::string z(1, '\0');
    const struct {
        std::string texto;
        Resultado esperado;
    } casos[] = {
        {"UUUUUUUUUUUU" + z, kNada},       // 8-bit pixels of one colour
        {"DDDDDTTUUUUUUEEED" + z, kNada},  // 4-bit pixels, runs of a few colours
        {"ZkZkZkZkZkZk" + z, kNada},       // a 16-bit colour
        {bytes({0x82, 0xA0, 0x82, 0xA0, 0x82, 0xA0, 0x82, 0xA0, 0}), kNada},
        {"%s(%d): assertion failed" + z, kImprovavel},
        {"C:\\PSX\\SRC\\MENU.C" + z, kNada},  // too many rare symbols to read as text
        {"Open cdrom\\menu" + z, kImprovavel},
        {"/home/dev/src/field" + z, kImprovavel},
        {"battle.c" + z, kImprovavel},
        {"memcard.cpp: %d" + z, kImprovavel},
        {"__FILE_NAME" + z, kImprovavel},
        {"Loading %x bytes" + z, kImprovavel},
        {"Error at line %d" + z, kImprovavel},
        {"Vertex::draw" + z, kImprovavel},
        // What a game shows.
        {"HP: %d" + z + z, kProvavel},
        {"%s obtained %s!" + z, kProvavel},
        {"Your HP/MP is full." + z, kProvavel},
        {"Press START." + z, kProvavel},
        {"Tree of life" + z, kProvavel},
    };
    constexpr std::size_t kPosicao = 20 * 2048;
    for (const auto& c : casos) {
        std::string dados(kPosicao, '\x01');
        dados += c.texto + std::string(100, '\x01');
        const auto lista = achadosNosDados(dados);
        if (c.esperado == kNada) {
            EXPECT_TRUE(lista.empty()) << c.texto;
            continue;
        }
        ASSERT_EQ(lista.size(), 1u) << c.texto;
        EXPECT_EQ(lista[0].provavel, c.esperado == kProvavel) << c.texto;
        if (c.esperado == kProvavel) {
            EXPECT_EQ(lista[0].offset, posicaoDoDado(kPosicao)) << c.texto;
        }
    }
    // Without a volume, a text of the system area is the licence's: found, marked.
    std::string sistema(4 * 2048, '\x01');
    sistema += "Licensed by Company" + z + std::string(12 * 2048, '\x01') + "Press START." + z;
    const auto lista = achadosNosDados(sistema + std::string(100, '\x01'));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_FALSE(lista[0].provavel);
    EXPECT_TRUE(lista[1].provavel);
}

// A caller's line for each find is written as the scan goes, and again for what the hand-over
// makes of it: the fields of a table and the names of records each have their own.
TEST_F(DescobertaTest, EachFindHasTheLineItsCallerWritesForIt) {
    constexpr std::size_t kInicio = 20 * 2048;  // past the system area
    const std::string separa(4, '\x01');
    std::string dados =
        std::string(kInicio, '\x01') + "Hello there" + std::string(2, '\0') + separa;
    for (const char* nome : {"Potion", "Ether", "Elixir", "Antidote"})  // a table of 12
        dados += std::string(nome) + std::string(12 - std::strlen(nome), ' ');
    dados += "\x01\x01\x01";                                          // the records are aligned
    for (const char* nome : {"Slime", "Goblin", "Wyvern", "Dragon"})  // records of 16 and values
        dados +=
            std::string(nome) + std::string(16 - std::strlen(nome), '\0') + bytes({9, 1, 2, 3});
    dados += std::string(100, '\x01');
    descoberta::Opcoes opcoes;
    opcoes.formata = [](const Achado& a) {
        return std::to_string(a.offset) + " " + std::to_string(a.tamanho) + " " +
               a.bytes.substr(0, a.bytesDoTexto);
    };
    const auto lista = achadosNosDados(dados, opcoes);
    ASSERT_EQ(lista.size(), 9u);
    for (const Achado& a : lista)
        EXPECT_EQ(a.linha, opcoes.formata(a));
    EXPECT_EQ(lista[1].linha, std::to_string(posicaoDoDado(kInicio + 17)) + " 12 Potion");
    EXPECT_EQ(lista[5].linha, std::to_string(posicaoDoDado(kInicio + 68)) + " 15 Slime");
}

// A script of lines that each start and end with a control byte: a line shorter than twice the
// minimum is found beside found lines with the same bytes around them. Each case from data byte
// 100 on, between bytes that are neither text nor padding.
TEST_F(DescobertaTest, AShortLineBetweenTheCodesOfTheLinesBesideIt) {
    const struct {
        const char* caso;
        std::string dados;
        std::vector<Esperado> esperados;  // offsets as data bytes from 100
    } casos[] = {
        {"between two found lines", "\x03Hello traveller!\x04\x03" "a Tent\x04\x03You got it now\x04",
         {{1, 0, 16}, {19, 0, 6}, {27, 0, 14}}},
        {"one byte that both ends a line and starts the next", "\x05Hello traveller!\x05" "a Tent\x05",
         {{1, 0, 16}, {18, 0, 6}}},
        {"a line too short to find is passed over",
         "\x03Welcome back!\x04\x03Yes\x04\x03" "a Tent\x04",
         {{1, 0, 13}, {21, 0, 6}}},
        {"not between other bytes than the found line's", "\x06" "a Tent\x07\x03Hello traveller!\x04",
         {{9, 0, 16}}},
        {"nor when it does not read as text", "\x03Hello traveller!\x04\x03x#q%\x04", {{1, 0, 16}}},
        // With no long line: three short lines in a row between the same bytes are a script.
        {"three short lines in a row", "\x03" "a Tent\x04\x03" "Potion\x04\x03" "Ether\x04",
         {{1, 0, 6}, {9, 0, 6}, {17, 0, 5}}},
        {"two are too few", "\x03" "a Tent\x04\x03" "Potion\x04", {}},
        {"lines between other bytes make no row",
         "\x03" "a Tent\x04\x03" "Potion\x04\x05" "Ether\x06",
         {}},
        // Two are a script when the file's finds before them are between the same bytes.
        {"two after three found lines between the same bytes",
         "\x03Hello traveller!\x04\x01\x01\x03Welcome back, hero!\x04\x01\x01\x03You got it "
         "now\x04\x01\x01\x01\x01\x03" "a Tent\x04\x03" "Potion\x04",
         {{1, 0, 16}, {21, 0, 19}, {44, 0, 14}, {64, 0, 6}, {72, 0, 6}}},
        {"but not after lines between other bytes",
         "\x05Hello traveller!\x06\x01\x01\x05Welcome back, hero!\x06\x01\x01\x05You got it "
         "now\x06\x01\x01\x01\x01\x03" "a Tent\x04\x03" "Potion\x04",
         {{1, 0, 16}, {21, 0, 19}, {44, 0, 14}}},
        {"nor before them",
         "\x03" "a Tent\x04\x03" "Potion\x04\x01\x01\x03Hello traveller!\x04\x01\x01\x03Welcome "
         "back, hero!\x04\x01\x01\x03You got it now\x04",
         {{19, 0, 16}, {39, 0, 19}, {62, 0, 14}}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(achadosDesde100(c.dados), desde100(c.esperados)) << c.caso;
    // Across the end of a sector and of a block, whatever their size: the short lines before
    // the block's edge are found from the long ones after it, two short lines from the lines
    // of the blocks before, three in a row on their own.
    std::string script;
    for (int k = 0; k < 12; ++k)
        script += k % 4 < 3 ? "\x03" "a Tent\x04" : "\x03Hello traveller!\x04";
    std::string dados = std::string(2048 - 20, '\x01') + script;
    dados.resize(2 * 2048 - 10, '\x01');
    dados += "\x03" "a Tent\x04\x03" "Potion\x04";
    dados.resize(3 * 2048 - 12, '\x01');
    dados += "\x05" "a Tent\x06\x05" "Potion\x06\x05" "Ether\x06" + std::string(2048, '\x01');
    teste::gravaArquivo(pasta_ / "linhas.bin", teste::imagemBruta(dados));
    descoberta::Opcoes inteiro;
    inteiro.setoresPorBloco = 1 << 20;
    const auto esperados = resumo(achados(pasta_ / "linhas.bin", inteiro));
    EXPECT_EQ(esperados.size(), 17u);
    descoberta::Opcoes umSetor;
    umSetor.setoresPorBloco = 1;
    EXPECT_EQ(resumo(achados(pasta_ / "linhas.bin", umSetor)), esperados);
}

TEST_F(DescobertaTest, FindsKeepTheImagesBytesAndTheirText) {
    const std::vector<Achado> lista =
        achadosNosDados("\x01\x01\x01\x01HELLO" + std::string(3, '\0') + "\x01");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].bytes, "HELLO" + std::string(2, '\0'));
    EXPECT_EQ(lista[0].bytesDoTexto, 5u);
}

TEST_F(DescobertaTest, ARunAcrossASectorGapIsOneRunAndAForm2SectorEndsIt) {
    std::string dados(4 * 2048, '\x01');
    dados.replace(2048 - 6, 12, "CROSSING GAP");
    dados.replace(2048 - 6 + 12, 1, std::string(1, '\0'));
    EXPECT_EQ(resumo(achadosNosDados(dados)),
              (std::vector<Esperado>{{posicaoDoDado(2042), 0, 12}}));

    // The same text running into a Form 2 sector stops there, and nothing in it is read.
    dados.replace(3 * 2048 + 10, 12, "INSIDE FORM2");
    dados.replace(2 * 2048 - 9, 9, "ENDS HERE");
    dados.replace(2 * 2048, 9, "AND NOT..");
    EXPECT_EQ(
        resumo(achadosNosDados(dados, {}, {2, 3})),
        (std::vector<Esperado>{{posicaoDoDado(2042), 0, 12}, {posicaoDoDado(2 * 2048 - 9), 0, 9}}));
}

TEST_F(DescobertaTest, TheKindAndTheMinimumAreTheUsersChoice) {
    const std::string dados =
        "\x01" + bytes({0x82, 0x60, 0x82, 0x61, 0}) + "\x01OK" + std::string(1, '\0') + "\x01";
    descoberta::Opcoes opcoes;
    opcoes.minimo = 2;
    EXPECT_EQ(resumo(achadosNosDados(dados, opcoes)),
              (std::vector<Esperado>{{posicaoDoDado(1), 1, 4}, {posicaoDoDado(7), 0, 2}}));
    opcoes.byteSimples = false;
    EXPECT_EQ(resumo(achadosNosDados(dados, opcoes)),
              (std::vector<Esperado>{{posicaoDoDado(1), 1, 4}}));
}

// The catalogue's codes: for both kinds, for the single-byte kind only, and an end code.
funcoes::CodigosDeControle codigosDeTeste() {
    funcoes::CodigosDeControle codigos;
    codigos.marcaAtiva();
    codigos.define({"espera", "\xFF\x01", true, true});
    codigos.define({"nome", "\xFF\x02", true, true});
    codigos.define({"cor", "\x1B", true, false});
    codigos.define({"fim", "\xFF\x1F", true, true});
    return codigos;
}

// Each case: data bytes from data byte 100 on, between bytes that are neither text nor padding,
// with {espera} {nome} {cor} {fim} standing for the codes' bytes; the finds with the codes and
// without them.
TEST_F(DescobertaTest, ACodeBetweenReadableUnitsIsPartOfTheRun) {
    const auto com = [](std::string dados) {
        for (const auto& [nome, codigo] : {std::pair<std::string, std::string>{"{espera}", "\xFF\x01"},
                                           {"{nome}", "\xFF\x02"},
                                           {"{cor}", "\x1B"},
                                           {"{fim}", "\xFF\x1F"}})
            for (std::size_t p; (p = dados.find(nome)) != std::string::npos;)
                dados.replace(p, nome.size(), codigo);
        return dados;
    };
    const std::string z(1, '\0');
    const std::string a = bytes({0x82, 0xA0}), i = bytes({0x82, 0xA2}), u = bytes({0x82, 0xA4});
    const struct {
        const char* caso;
        std::string dados;
        std::vector<Esperado> comCodigos, semCodigos;  // offsets as data bytes from 100
    } casos[] = {
        {"a dialogue is one find", "Hello{espera}world{nome}again" + z + z,
         {{0, 0, 19}}, {{14, 0, 5}}},
        {"a short first word", "Oi{espera}tudo bem?" + z, {{0, 0, 13}}, {{4, 0, 9}}},
        {"codes side by side", "Espere{espera}{nome}agora" + z, {{0, 0, 15}}, {{10, 0, 5}}},
        {"a run ends with an end code", "Hello there{fim}" + z + z, {{0, 0, 13}}, {{0, 0, 11}}},
        {"one byte of a code", "Fogo{cor}azul e verde" + z, {{0, 0, 17}}, {{5, 0, 12}}},
        {"a run does not start with a code", "{espera}Hello world" + z, {{2, 0, 11}},
         {{2, 0, 11}}},
        {"nor goes on across bytes that are no code", "Hello\xFF\x03world" + z, {{7, 0, 5}},
         {{7, 0, 5}}},
        {"a text without codes", "ATTACK" + z + z + "DEFEND" + z + z, {{0, 0, 7}, {8, 0, 7}},
         {{0, 0, 7}, {8, 0, 7}}},
        {"a double-byte dialogue", a + i + u + "{espera}" + u + i + a + z + z, {{0, 1, 15}},
         {{0, 1, 6}, {8, 1, 7}}},
        {"a double-byte first character before a code", a + "{nome}" + i + u + z, {{0, 1, 8}},
         {}},
        {"a double-byte run ends with an end code", a + i + u + "{fim}" + z, {{0, 1, 8}},
         {{0, 1, 6}}},
        {"a code of the single-byte kind only", a + i + u + "{cor}" + u + i + a + z,
         {{0, 1, 6}, {7, 1, 6}}, {{0, 1, 6}, {7, 1, 6}}},
    };
    descoberta::Opcoes comCodigos;
    comCodigos.codigos = codigosDeTeste();
    for (const auto& c : casos) {
        EXPECT_EQ(achadosDesde100(com(c.dados), comCodigos), desde100(c.comCodigos)) << c.caso;
        EXPECT_EQ(achadosDesde100(com(c.dados)), desde100(c.semCodigos)) << c.caso;
    }
}

TEST_F(DescobertaTest, AFindWithCodesKeepsTheirBytesInItsText) {
    descoberta::Opcoes opcoes;
    opcoes.codigos = codigosDeTeste();
    const std::string dialogo = "Oi\xFF\x01tudo bem?\xFF\x1F";
    const auto lista =
        achadosNosDados("\x01\x01" + dialogo + std::string(3, '\0') + "\x01", opcoes);
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].bytes, dialogo + std::string(2, '\0'));
    EXPECT_EQ(lista[0].bytesDoTexto, dialogo.size());
    // An inactive table, even with codes in it, scans as none does.
    funcoes::CodigosDeControle inativa;
    inativa.define({"espera", "\xFF\x01", true, true});
    opcoes.codigos = inativa;
    EXPECT_EQ(resumo(achadosNosDados("\x01" + dialogo + std::string(3, '\0') + "\x01", opcoes)),
              resumo(achadosNosDados("\x01" + dialogo + std::string(3, '\0') + "\x01")));
}

// Noise with texts of both kinds spread through it, some across sector gaps.
std::string dadosMisturados(std::uint32_t semente, std::size_t setores) {
    std::mt19937 gerador(semente);
    std::string dados(setores * 2048, '\0');
    for (char& c : dados)
        c = static_cast<char>(gerador());
    std::uniform_int_distribution<std::size_t> onde(0, dados.size() - 64);
    for (int k = 0; k < 400; ++k) {
        const std::size_t p = onde(gerador);
        if (k % 2)
            dados.replace(p, 20, "Some text " + std::to_string(k) + "!" + std::string(6, '\0'));
        else
            dados.replace(p, 14,
                          bytes({0x82, 0xA0, 0x83, 0x41, 0x81, 0x48, 0x0A, 0x82, 0x60, 0x20, 0x81,
                                 0x49, 0, 0}));
    }
    return dados;
}

TEST_F(DescobertaTest, BlocksOfAnySizeFindWhatOneScanFinds) {
    teste::gravaArquivo(pasta_ / "misturado.bin", teste::imagemBruta(dadosMisturados(7, 40)));
    descoberta::Opcoes inteiro;
    inteiro.setoresPorBloco = 1 << 20;
    const auto esperados = resumo(achados(pasta_ / "misturado.bin", inteiro));
    ASSERT_GT(esperados.size(), 300u);
    for (std::int64_t setores : {1, 2, 3, 7}) {
        descoberta::Opcoes opcoes;
        opcoes.setoresPorBloco = setores;
        EXPECT_EQ(resumo(achados(pasta_ / "misturado.bin", opcoes)), esperados) << setores;
    }
}

TEST_F(DescobertaTest, BlocksOfAnySizeFindWhatOneScanFindsWithCodes) {
    std::string dados = dadosMisturados(11, 40);
    std::mt19937 gerador(5);
    std::uniform_int_distribution<std::size_t> onde(0, dados.size() - 64);
    for (int k = 0; k < 200; ++k)  // dialogues with codes, some across sector gaps
        dados.replace(onde(gerador), 24,
                      k % 2 ? "Oi\xFF\x01tudo bem\xFF\x02" "agora?" + std::string(4, '\0')
                            : bytes({0x82, 0xA0, 0xFF, 0x01, 0x82, 0xA2, 0x0A, 0x82, 0x60, 0xFF,
                                     0x1F, 0x82, 0xA4, 0x83, 0x41, 0x81, 0x49, 0xFF, 0x1F, 0, 0,
                                     0, 0, 0}));
    teste::gravaArquivo(pasta_ / "codigos.bin", teste::imagemBruta(dados));
    descoberta::Opcoes inteiro;
    inteiro.codigos = codigosDeTeste();
    inteiro.setoresPorBloco = 1 << 20;
    const auto todos = achados(pasta_ / "codigos.bin", inteiro);
    const auto esperados = resumo(todos);
    ASSERT_GT(esperados.size(), 300u);
    // The dialogues are found whole, their 19 or 20 bytes of text in one find (more when the
    // noise before them reads as text too); without the codes, in pieces.
    const auto inteiros = [](const std::vector<Achado>& lista) {
        return std::count_if(lista.begin(), lista.end(),
                             [](const Achado& a) { return a.bytesDoTexto >= 19; });
    };
    EXPECT_GT(inteiros(todos), 150);
    descoberta::Opcoes semCodigos;
    semCodigos.setoresPorBloco = 1 << 20;
    EXPECT_LT(inteiros(achados(pasta_ / "codigos.bin", semCodigos)), 10);
    for (std::int64_t setores : {1, 2, 3, 7}) {
        descoberta::Opcoes opcoes = inteiro;
        opcoes.setoresPorBloco = setores;
        EXPECT_EQ(resumo(achados(pasta_ / "codigos.bin", opcoes)), esperados) << setores;
    }
}

TEST_F(DescobertaTest, TheTextsOfARealDiscImageAndNothingInItsDirectories) {
    const std::string imagem = REMENDO_FIXTURES "/edc/valid.bin";
    const auto arquivos = disco::arquivos(imagem);
    ASSERT_TRUE(arquivos);
    const auto lista = resumo(achados(imagem, {}, arquivos));
    const std::vector<Esperado> esperados = {
        {54120, 0, 11},    // HELLO WORLD, then CR LF
        {54133, 1, 6},     // full-width ABC
        {54141, 0, 2026},  // the quick brown fox, up to the pair that crosses the gap
        {56473, 0, 2045},  // PACK MY BOX, from the byte after that pair, across the next gap
        {58824, 0, 8},     // TAIL END, after a full-width A
    };
    EXPECT_EQ(lista, esperados);

    // Scanned as bare data, the volume's records are found too: the file map keeps them out.
    const auto semVolume = resumo(achados(imagem));
    EXPECT_GT(semVolume.size(), lista.size());
    EXPECT_LT(semVolume.front().offset, 23 * 2352);
}

TEST_F(DescobertaTest, FilesToScanMustBeOnTheVolume) {
    const std::string imagem = REMENDO_FIXTURES "/edc/valid.bin";
    descoberta::Opcoes opcoes;
    opcoes.arquivos = {"/TEXT.TXT"};
    EXPECT_EQ(achados(imagem, opcoes, disco::arquivos(imagem)).size(), 5u);
    opcoes.arquivos = {"/NADA.TXT"};
    EXPECT_EQ(teste::mensagemDe([&] { achados(imagem, opcoes, disco::arquivos(imagem)); }),
              "A imagem " + imagem + " não tem o arquivo /NADA.TXT");
    opcoes.arquivos = {"/TEXT.TXT"};
    EXPECT_EQ(teste::mensagemDe([&] { achados(imagem, opcoes); }),
              "A imagem " + imagem +
                  " não tem um volume ISO 9660; os outros comandos funcionam nela, sem os nomes "
                  "dos arquivos.");
}

}  // namespace
