#include "base/hex.h"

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
            bytes.resize(k);
            return k;
        }
        bytes[k] = static_cast<char>(alto * 16 + baixo);
    }
    return pares;
}

std::optional<std::string> bytesDoHex(const std::string& hex) {
    std::string bytes;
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

}  // namespace funcoes
