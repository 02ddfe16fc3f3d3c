/*
 * Converts between bytes and hexadecimal text, and makes control characters visible as escapes.
 * converteHex parses and reports how far it got, which bytesDoHex turns into all or nothing.
 * Display text passes through UTF-8, so both kinds of text are escaped by the same code.
 */
#include "base/hex.h"

#include "base/cp1252.h"

namespace funcoes {

void acrescentaHex(std::string& hex, unsigned char byte) {
    hex += kDigitosHex[(byte >> 4) & 0xF];
    hex += kDigitosHex[byte & 0xF];
}

std::size_t converteHex(const std::string& hex, std::string& bytes) {
    const std::size_t pares = hex.size() / 2;
    bytes.resize(pares);
    for (std::size_t k = 0; k < pares; ++k) {
        const int alto = valorHex(hex[2 * k]);
        const int baixo = valorHex(hex[2 * k + 1]);
        if (alto < 0 || baixo < 0) {
            // Drops the unfilled tail: "41ZZ" leaves the single byte 0x41 and returns 1.
            bytes.resize(k);
            return k;
        }
        bytes[k] = static_cast<char>(alto * 16 + baixo);
    }
    return pares;
}

std::optional<std::string> bytesDoHex(const std::string& hex) {
    std::string bytes;
    // An empty string has no pairs to fail, so it gives empty bytes rather than nothing.
    if (converteHex(hex, bytes) < hex.size() / 2) return std::nullopt;
    return bytes;
}

std::string hexDosBytes(const std::string& bytes) {
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (char b : bytes)
        acrescentaHex(hex, static_cast<unsigned char>(b));
    return hex;
}

void acrescentaEscapeHex(std::string& saida, unsigned char c) {
    const char escape[] = {'\\', 'x', kDigitosHex[c >> 4], kDigitosHex[c & 0xF]};
    saida.append(escape, sizeof escape);
}

std::string legivelUtf8(const std::string& utf8) {
    // Runs without control characters go in whole; slot texts are mostly such runs.
    const auto controle = [&](std::size_t k) {
        const auto c = static_cast<unsigned char>(utf8[k]);
        if (c < 0x20 || c == 0x7F) return 1;
        // In UTF-8 the C1 controls are 0xC2 followed by 0x80..0x9F; 0xC2 before any other byte is
        // kept as text.
        const bool c1 = c == 0xC2 && k + 1 < utf8.size() &&
                        static_cast<unsigned char>(utf8[k + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[k + 1]) < 0xA0;
        return c1 ? 2 : 0;
    };
    std::string saida;
    saida.reserve(utf8.size());
    std::size_t inicio = 0;
    for (std::size_t k = 0; k < utf8.size();) {
        const int tamanho = controle(k);
        if (tamanho == 0) {
            ++k;
            continue;
        }
        saida.append(utf8, inicio, k - inicio);
        // The last byte of a C1 pair equals its character's number, so C2 85 is written as \x85.
        acrescentaEscapeHex(saida, static_cast<unsigned char>(utf8[k + tamanho - 1]));
        k += static_cast<std::size_t>(tamanho);
        inicio = k;
    }
    saida.append(utf8, inicio, std::string::npos);
    return saida;
}

std::string legivel(const std::u16string& texto) {
    return legivelUtf8(cp1252::utf16ParaUtf8(texto));
}

std::string hexDoNumero(std::int64_t numero) {
    std::uint64_t v =
        numero < 0 ? static_cast<std::uint64_t>(-numero) : static_cast<std::uint64_t>(numero);
    std::string s;
    // Digits come out lowest first, hence the insertion at the front: 416 gives 0, A, 1 and reads
    // "1A0". The body runs once even for zero, which gives "0".
    do {
        s.insert(s.begin(), kDigitosHex[v % 16]);
        v /= 16;
    } while (v);
    return numero < 0 ? "-" + s : s;
}

}  // namespace funcoes
