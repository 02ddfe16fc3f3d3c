// Hex byte strings: two hexadecimal digits per byte, high digit first, no separators; and text
// made readable on one line, its control characters written as the escapes \xNN.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace funcoes {

inline constexpr char kDigitosHex[] = "0123456789ABCDEF";  // capital digits

// The bytes of a hex byte string (an odd last digit ignored), or nothing when a pair is not
// two hexadecimal digits; and the hex byte string of some bytes, with capital digits.
[[nodiscard]] std::optional<std::string> bytesDoHex(const std::string& hex);
[[nodiscard]] std::string hexDosBytes(const std::string& bytes);

// A number in capital hexadecimal digits, without 0x, a minus sign before a negative one
// ("8000F800", "-1A0"): how bases and addresses are shown.
[[nodiscard]] std::string hexDoNumero(std::int64_t numero);

// Appends the two capital digits of `byte` to `hex`.
void acrescentaHex(std::string& hex, unsigned char byte);

// Converts the pairs of `hex` into `bytes` (an odd last digit ignored), stopping before the
// first pair that is not two hexadecimal digits; returns that pair's index, or the number of
// pairs when all are good.
std::size_t converteHex(const std::string& hex, std::string& bytes);

// Appends the escape \xNN of byte `c` (capital digits). Zero bytes fill the padding of most
// slots, so this is written out rather than formatted.
void acrescentaEscapeHex(std::string& saida, unsigned char c);

// A UTF-8 text for one line of a terminal or a translation file: its control characters (C0,
// DEL and C1) written as escapes, everything else as it is.
std::string legivelUtf8(const std::string& utf8);
// The same for display text (UTF-16).
std::string legivel(const std::u16string& texto);

// The value of a hexadecimal digit (either case), or -1 for any other character.
inline constexpr std::array<std::int8_t, 256> kValorHex = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    for (int d = 0; d < 10; ++d)
        t['0' + d] = static_cast<std::int8_t>(d);
    for (int d = 0; d < 6; ++d)
        t['A' + d] = t['a' + d] = static_cast<std::int8_t>(10 + d);
    return t;
}();
inline int valorHex(char c) {
    return kValorHex[static_cast<unsigned char>(c)];
}

}  // namespace funcoes
