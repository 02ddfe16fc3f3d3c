#include "saida.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>

#include "base/cp1252.h"

namespace cli {

void Saida::numero(std::int64_t n) {
    char bloco[24];
    const auto fim = std::to_chars(bloco, bloco + sizeof bloco, n).ptr;
    texto_.append(bloco, fim);
}

void Saida::esvazia() {
    std::cout.write(texto_.data(), static_cast<std::streamsize>(texto_.size()));
    texto_.clear();
}

void acrescentaEscapeHex(std::string& saida, unsigned char c) {
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    const char escape[] = {'\\', 'x', kDigitos[c >> 4], kDigitos[c & 0xF]};
    saida.append(escape, sizeof escape);
}

std::string legivelUtf8(const std::string& utf8) {
    // Runs without control characters go in whole; slot texts are mostly such runs.
    const auto controle = [&](std::size_t k) {
        const auto c = static_cast<unsigned char>(utf8[k]);
        if (c < 0x20 || c == 0x7F) return 1;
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

void acrescentaJson(std::string& saida, const std::string& utf8) {
    static const char digitos[] = "0123456789abcdef";
    saida.push_back('"');
    std::size_t inicio = 0;  // of the run that needs no escape
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        const auto c = static_cast<unsigned char>(utf8[k]);
        if (c != '"' && c != '\\' && c >= 0x20) continue;
        saida.append(utf8, inicio, k - inicio);
        if (c == 0) {  // the padding of a slot: its run of zeros in one go
            const std::size_t fim = std::min(utf8.find_first_not_of('\0', k), utf8.size());
            for (std::size_t zero = k; zero < fim; ++zero)
                saida.append("\\u0000", 6);
            inicio = fim;
            k = fim - 1;  // the loop goes on after the run
            continue;
        }
        inicio = k + 1;
        if (c == '"' || c == '\\') {
            const char escape[] = {'\\', static_cast<char>(c)};
            saida.append(escape, 2);
        } else {
            const char escape[] = {'\\', 'u', '0', '0', digitos[c >> 4], digitos[c & 15]};
            saida.append(escape, 6);
        }
    }
    saida.append(utf8, inicio);
    saida.push_back('"');
}

}  // namespace cli
