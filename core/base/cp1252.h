// Windows-1252, the code page of translation text, and its conversions at the boundaries:
// UTF-8 for the catalogue file and messages, UTF-16 for the widgets.
//
// Bytes 0x80..0x9F map as Windows maps them; the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so every
// byte has exactly one character and the round trip byte -> character -> byte is exact.
// A character that Windows-1252 lacks becomes '?', as does each byte of malformed UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cp1252 {

char16_t paraUnicode(unsigned char byte);
// The byte that stands for `caractere`, or nothing when Windows-1252 lacks it.
[[nodiscard]] std::optional<unsigned char> deUnicode(char32_t caractere);

std::string paraUtf8(std::string_view texto);
std::string deUtf8(std::string_view utf8);
std::u16string paraUtf16(std::string_view texto);
std::string deUtf16(std::u16string_view utf16);

// True when every byte is below 0x80: the same text in UTF-8 and in the code page.
[[nodiscard]] bool soAscii(std::string_view texto);

// Where a UTF-8 text is first malformed (the byte's index), or nothing when it is well formed.
[[nodiscard]] std::optional<std::size_t> primeiroMalformado(std::string_view utf8);
// The characters of a well-formed UTF-8 text that Windows-1252 lacks, each once, as UTF-8.
[[nodiscard]] std::string semByte(std::string_view utf8);

// UTF-8 of a text of 16-bit characters (display text holds no surrogates).
std::string utf16ParaUtf8(std::u16string_view utf16);

}  // namespace cp1252
