/*
 * Pins the text codec in both directions, with tables of literal cases and with sweeps over all
 * 256 values of a byte. Decoding takes raw bytes and gives UTF-16, while encoding takes
 * Windows-1252 text and gives uppercase hex, so a round trip goes through a hex-to-bytes helper in
 * between. Kind 1 selects the double-byte rules, and the other kinds tried here all behave as
 * single-byte. Expected values are worked out in the tests from their own tables and ranges, so a
 * change to the codec's mapping has to be repeated here, in both sweeps where they overlap.
 */
#include <gtest/gtest.h>

#include <string>

#include "texto/codec.h"

namespace {

using namespace std::string_literals;

constexpr std::uint8_t kDuplo = 1;
constexpr std::uint8_t kSimples = 0;

std::u16string decodificado(const std::string& bytes, std::uint8_t tipo) {
    // The output starts with junk so that a decoder that appends, or that returns early on empty
    // input without clearing it, fails the cases that expect an empty text.
    std::u16string texto = u"lixo";
    funcoes::decodifica(bytes, tipo, texto);
    return texto;
}

std::string codificado(const std::string& texto, std::uint8_t tipo) {
    std::string hex = "lixo";
    funcoes::codifica(texto, tipo, hex);
    return hex;
}

std::string bytesDe(const std::string& hex) {
    std::string bytes;
    // Writing the bound as k + 1 < size keeps it from wrapping on an empty string, and it leaves a
    // lone last digit out without an error. "826E" gives the bytes 0x82 and 0x6E.
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    return bytes;
}

// Rows that hold zero bytes need the s suffix on their literals: a string built from a plain char
// pointer ends at the first zero, so "\0\0\0" would arrive empty.
struct CasoDeDecodificacao {
    std::string bytes;
    std::uint8_t tipo;
    std::u16string texto;
};

TEST(Decodifica, Examples) {
    // Ranges are tried at both edges: 82 4F to 82 58 are the digits, and 82 4E and 82 59 give '?'.
    // After 0x82, seconds from 0xA0 up decode to the byte plus 0x64, so A0 gives U+0104. After
    // 0x83, 0x40 gives U+0156 and 0x96 gives U+01AC. 83 97 gives two '?', because 0x83 leaves a
    // second byte it cannot map to be read by itself. The literal u"\x81" is split from u"A"
    // because the hex escape would otherwise take the A as another digit.
    const CasoDeDecodificacao casos[] = {
        {"", kDuplo, u""},
        {"", kSimples, u""},
        {"\x82\x60\x82\x81\x82\x4F", kDuplo, u"Aa0"},
        {"\x83\x20", kDuplo, u"? "},
        {"\x82\x20", kDuplo, u"?"},
        {"A\x81", kDuplo, u"??"},
        {"\x20\x82", kDuplo, u" ?"},
        {"\x20\x83", kDuplo, u" ?"},
        {"\x20\xF0", kDuplo, u" ?"},
        {"\x20\x81", kSimples, u" \x81"},
        {"\0\0\0"s, kDuplo, u"   "},
        {"\0\0\0"s, kSimples, u"\0\0\0"s},
        {"\x41\x42", kDuplo, u"??"},
        {"\x84\x0A", kDuplo, u"?"},
        {"\x81\xA1", kDuplo, u"~"},
        {"\x81\xA1", kSimples, u"~"},
        {"\x0A\x0B", kDuplo, u"#*"},
        {"\x0A\x0B", kSimples, u"#*"},
        {"\xB1\xA0\xFF\xE9", kSimples, u"\xA9\xA9\xA9\xE9"},
        {"\x81\x40\x81\x9A\x81\x9C\x81\xA3\x81\x41", kSimples,
         u"@|\"`\x81"
         u"A"},
        {"\x82\x9F\x82\xA0\x82\xF1\x82\xF2\x82\xFF", kDuplo, u"?\u0104\u0155\u0156\u0163"},
        {"\x83\x40\x83\x7F\x83\x96\x83\x97", kDuplo, u"\u0156\u0195\u01AC??"},
        {"\x82\x4E\x82\x58\x82\x59\x82\x5F\x82\x79\x82\x7A", kDuplo, u"?9??Z?"},
        {"\x82\x80\x82\x9A\x82\x9B", kDuplo, u" z?"},
        {"\x81\x48\x81\x41", kDuplo, u"??"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(decodificado(caso.bytes, caso.tipo), caso.texto)
            << "bytes de tamanho " << caso.bytes.size() << ", tipo " << int(caso.tipo);
}

TEST(Decodifica, PunctuationAfterLeadByte81) {
    const std::pair<unsigned char, char16_t> tabela[] = {
        {0x40, u'@'},  {0x42, u'.'}, {0x43, u','}, {0x44, u'.'}, {0x46, u':'}, {0x47, u';'},
        {0x48, u'?'},  {0x49, u'!'}, {0x4F, u'^'}, {0x51, u'_'}, {0x5B, u'-'}, {0x5E, u'/'},
        {0x66, u'\''}, {0x68, u' '}, {0x69, u'('}, {0x6A, u')'}, {0x6D, u'['}, {0x6E, u']'},
        {0x7B, u'+'},  {0x7C, u'-'}, {0x80, u' '}, {0x81, u'='}, {0x83, u'<'}, {0x84, u'>'},
        {0x90, u'$'},  {0x93, u'%'}, {0x95, u'&'}, {0x96, u'*'}, {0x9A, u'|'}, {0x9C, u'"'},
        {0xA1, u'~'},  {0xA3, u'`'},
    };
    // Second bytes outside the table expect exactly one '?', which also proves that 0x81 consumes
    // whatever follows it, unlike 0x83.
    std::u16string esperado(256, u'?');
    for (auto [segundo, caractere] : tabela)
        esperado[segundo] = caractere;
    for (int segundo = 0; segundo < 256; ++segundo)
        EXPECT_EQ(decodificado("\x81"s + char(segundo), kDuplo),
                  std::u16string(1, esperado[segundo]))
            << "0x81 0x" << std::hex << segundo;
}

// Every lead byte, followed by 0x0A: the line break shows only when the lead byte did not
// consume it as its second byte.
TEST(Decodifica, EveryLeadByteInBothKinds) {
    for (int b = 0; b < 256; ++b) {
        // The braces build the string from two characters, so it has length two even when b is 0.
        const std::string bytes = {char(b), '\x0A'};
        std::u16string duplo;
        switch (b) {
            case 0x00:
            case 0x20:
                duplo = u" #";
                break;
            case 0x0A:
                duplo = u"##";
                break;
            case 0x0B:
                duplo = u"*#";
                break;
            case 0x81:
            case 0x82:
                duplo = u"?";
                break;
            default:
                // From 0x84 up the lead byte swallows the 0x0A and one '?' remains. Below that, as
                // with 0x41 or 0x83, the byte becomes '?' and the 0x0A still shows as '#'.
                duplo = b >= 0x84 ? u"?" : u"?#";
        }
        EXPECT_EQ(decodificado(bytes, kDuplo), duplo) << "0x" << std::hex << b;

        // These bytes all read as 0xA9, so single-byte decoding cannot be reversed: 0xB1 and 0xA9
        // give the same character.
        const bool copyright = (b >= 0xA0 && b <= 0xA5) || b == 0xB1 || b >= 0xFA;
        const char16_t simples = b == 0x0A   ? u'#'
                                 : b == 0x0B ? u'*'
                                 : copyright ? u'\xA9'
                                             : char16_t(b);
        for (std::uint8_t tipo : {kSimples, std::uint8_t{2}, std::uint8_t{255}})
            EXPECT_EQ(decodificado(bytes, tipo), (std::u16string{simples, u'#'}))
                << "0x" << std::hex << b;
    }
}

TEST(Decodifica, TheOutputIsReplacedWhole) {
    // The old text is longer than the new one, so overwriting only its start would leave a visible
    // tail.
    std::u16string texto = u"um texto antigo e longo";
    funcoes::decodifica("\x82\x60", kDuplo, texto);
    EXPECT_EQ(texto, u"A");
}

struct CasoDeCodificacao {
    std::string texto;
    std::uint8_t tipo;
    std::string hex;
};

TEST(Codifica, Examples) {
    // Letters are offset from their range's first pair: 'O' is 14 after 'A', so 0x60 + 14 gives
    // 826E. The double-byte kind drops what it cannot write, as the \xE1 here, but gives four
    // accented capitals the pairs that decode as ~ ` " and |. '#' and '*' take one byte and '@'
    // takes two in both kinds.
    const CasoDeCodificacao casos[] = {
        {"", kDuplo, ""},
        {"", kSimples, ""},
        {"Ol\xE1", kDuplo, "826E828C"},
        {"Ol\xE1", kSimples, "4F6CE1"},
        {"#*@", kDuplo, "0A0B8140"},
        {"#*@", kSimples, "0A0B8140"},
        {"A a", kDuplo, "8260208281"},
        {"\"\\`{|}~\xE7\xE9\x0A\x0D", kDuplo, ""},
        {"\xC7", kSimples, "C7"},
        {"\xC7\xC1\xD3\xC9", kDuplo, "81A181A3819C819A"},
        {"Zz09", kDuplo, "8279829A824F8258"},
        {"=<>$%&,.;/?:^[]+-_()!'", kDuplo,
         "818181838184819081938195814381448147815E8148814681"
         "4F816D816E817B817C81518169816A81498166"},
        {"\x0A\xFF", kSimples, "0AFF"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(codificado(caso.texto, caso.tipo), caso.hex) << caso.texto;
}

// Every Windows-1252 character written and read back, as a translator sees it in the list.
TEST(Codifica, EveryCharacterWrittenAndReadBack) {
    const std::string punctuation = "=<>$%&,.;/?:^[]+-_()!'";
    for (int c = 0; c < 256; ++c) {
        const std::string texto(1, char(c));
        const bool alnum =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // Stays empty for a character the double-byte kind drops: it encodes to no bytes, which
        // decode to no text.
        std::u16string duplo;
        if (alnum || c == '#' || c == '*' || c == '@' || c == ' ' ||
            punctuation.find(char(c)) != std::string::npos)
            duplo = std::u16string(1, char16_t(c));
        else if (c == 0xC7)
            duplo = u"~";
        else if (c == 0xC1)
            duplo = u"`";
        else if (c == 0xD3)
            duplo = u"\"";
        else if (c == 0xC9)
            duplo = u"|";
        const std::string hexDuplo = codificado(texto, kDuplo);
        EXPECT_EQ(decodificado(bytesDe(hexDuplo), kDuplo), duplo) << "caractere " << c;

        const bool copyright = (c >= 0xA0 && c <= 0xA5) || c == 0xB1 || c >= 0xFA;
        // '#' and 0x0A both encode to the byte 0A, so both read back as '#'. The same holds for
        // '*' and 0x0B.
        const char16_t simples = c == 0x0A   ? u'#'
                                 : c == 0x0B ? u'*'
                                 : copyright ? u'\xA9'
                                             : char16_t(c);
        const std::string hexSimples = codificado(texto, kSimples);
        EXPECT_EQ(decodificado(bytesDe(hexSimples), kSimples), std::u16string(1, simples))
            << "caractere " << c;

        for (const auto& hex : {hexDuplo, hexSimples}) {
            // An odd digit would go unnoticed in the round trip, since bytesDe skips it.
            EXPECT_EQ(hex.size() % 2, 0u);
            EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
        }
    }
}

TEST(Codifica, OnlyKindOneIsDoubleByte) {
    // 49 is the character code of '1': the kind is compared as a number here, whereas contabytes
    // takes it as text.
    for (std::uint8_t tipo : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{49}})
        EXPECT_EQ(codificado("A\xC7", tipo), "41C7");
}

// The bytes a write puts in the slot: a quotation mark, which the double-byte kind drops,
// takes none, and only Tipo "1" is written double-byte.
TEST(Contabytes, CountsEachCharacterByItsKindsRule) {
    // "A B" is 2 + 1 + 2 = 5 in the double-byte kind, because the space stays one byte, and 3 in
    // the single-byte kind. "A@" is 1 + 2 = 3 even in the single-byte kind.
    const std::tuple<std::string, std::string, int> casos[] = {
        {"", "1", 0},    {"", "0", 0},     {"A B", "1", 5},  {"A B", "0", 3},     {"A@", "0", 3},
        {"\"", "1", 0},  {"\xC7", "1", 2}, {"\xC7", "0", 1}, {"AAAAAA", "1", 12}, {"#*", "1", 2},
        {"A B", "2", 3}, {"A B", "", 3},   {"A B", "00", 3},
    };
    for (const auto& [texto, tipo, bytes] : casos)
        EXPECT_EQ(funcoes::contabytes(texto, tipo), bytes) << texto << " tipo '" << tipo << "'";
}

}  // namespace
