#include "base/cp1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace cp1252 {
namespace {

// Characters of bytes 0x80..0x9F; the rest equal their byte value.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

unsigned char deUnicodeOuInterrogacao(char32_t c) {
    return deUnicode(c).value_or('?');
}

// Writes the UTF-8 of `c` (a 16-bit character) at `destino`; returns the end of what it wrote.
char* escreveUtf8(char* destino, char32_t c) {
    if (c < 0x80) {
        *destino++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *destino++ = static_cast<char>(0xC0 | (c >> 6));
        *destino++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *destino++ = static_cast<char>(0xE0 | (c >> 12));
        *destino++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *destino++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return destino;
}

// The UTF-8 of each character `caractere(c)` gives for the units of `texto`, into a string
// sized once: no 16-bit character takes more than three bytes.
template <typename Texto, typename Caractere>
std::string utf8De(Texto texto, Caractere&& caractere) {
    std::string saida(3 * texto.size(), '\0');
    char* fim = saida.data();
    for (auto c : texto)
        fim = escreveUtf8(fim, caractere(c));
    saida.resize(static_cast<std::size_t>(fim - saida.data()));
    return saida;
}

// What a malformed byte decodes to: beyond Unicode, so no code page holds it.
constexpr char32_t kMalformado = 0x110000;

// Decodes the UTF-8 sequence at `i` and moves past it; a malformed byte decodes alone.
char32_t proximoUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t extra = 0;
    char32_t minimo = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, minimo = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, minimo = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, minimo = 0x10000;
    } else {
        ++i;
        return kMalformado;
    }
    char32_t c = b0 & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kMalformado;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kMalformado;
    }
    i += extra + 1;
    return c;
}

// How many bytes at the start of `texto` are below 0x80, which every conversion here keeps as
// they are; counted eight at a time, since translation text is mostly ASCII.
std::size_t inicioAscii(std::string_view texto) {
    std::size_t k = 0;
    for (std::uint64_t oito; k + 8 <= texto.size(); k += 8) {
        std::memcpy(&oito, texto.data() + k, 8);
        if (oito & 0x8080808080808080ULL) break;
    }
    while (k < texto.size() && static_cast<unsigned char>(texto[k]) < 0x80)
        ++k;
    return k;
}

}  // namespace

char16_t paraUnicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kFaixa80[byte - 0x80] : char16_t{byte};
}

std::optional<unsigned char> deUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (std::size_t k = 0; k < kFaixa80.size(); ++k)
        if (kFaixa80[k] == c) return static_cast<unsigned char>(0x80 + k);
    return std::nullopt;
}

std::string paraUtf8(std::string_view texto) {
    const std::size_t ascii = inicioAscii(texto);
    return std::string(texto.substr(0, ascii)) + utf8De(texto.substr(ascii), [](char c) {
               return paraUnicode(static_cast<unsigned char>(c));
           });
}

std::string deUtf8(std::string_view utf8) {
    std::size_t i = inicioAscii(utf8);
    std::string saida;
    saida.reserve(utf8.size());
    saida.append(utf8.substr(0, i));
    while (i < utf8.size())
        saida += static_cast<char>(deUnicodeOuInterrogacao(proximoUtf8(utf8, i)));
    return saida;
}

bool soAscii(std::string_view texto) {
    return inicioAscii(texto) == texto.size();
}

std::optional<std::size_t> primeiroMalformado(std::string_view utf8) {
    for (std::size_t i = inicioAscii(utf8); i < utf8.size();) {
        const std::size_t inicio = i;
        if (proximoUtf8(utf8, i) == kMalformado) return inicio;
    }
    return std::nullopt;
}

std::string semByte(std::string_view utf8) {
    std::string faltam;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t inicio = i;
        const char32_t c = proximoUtf8(utf8, i);
        const std::string_view caractere = utf8.substr(inicio, i - inicio);
        if (c != kMalformado && !deUnicode(c) && faltam.find(caractere) == std::string::npos)
            faltam += caractere;
    }
    return faltam;
}

std::string utf16ParaUtf8(std::u16string_view utf16) {
    return utf8De(utf16, [](char16_t c) { return c; });
}

std::u16string paraUtf16(std::string_view texto) {
    std::u16string saida;
    saida.reserve(texto.size());
    for (char c : texto)
        saida += paraUnicode(static_cast<unsigned char>(c));
    return saida;
}

std::string deUtf16(std::u16string_view utf16) {
    std::string saida;
    saida.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        const bool par = c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() &&
                         utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000;
        if (par) c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        saida += static_cast<char>(deUnicodeOuInterrogacao(c));
    }
    return saida;
}

}  // namespace cp1252
