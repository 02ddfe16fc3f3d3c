/*
 * Gathers what the commands print and escapes it. Saida collects text in `texto_`, which callers
 * extend directly or through its methods; it reaches standard output when linhaConcluida finds it
 * large or when the object is destroyed. Warnings and sums bypass that buffer and go straight to
 * the streams, so their place relative to buffered text depends on when it is emptied.
 */
#include "saida.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>

#include "base/mensagens.h"

namespace cli {

void acrescentaNumero(std::string& saida, std::int64_t n) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars always fits and
    // its error needs no check.
    char bloco[24];
    const auto fim = std::to_chars(bloco, bloco + sizeof bloco, n).ptr;
    saida.append(bloco, fim);
}

void Saida::numero(std::int64_t n) {
    acrescentaNumero(texto_, n);
}

void avisa(const std::string& texto) {
    std::cerr << mensagens::formata(mensagens::kAviso, {texto}) << '\n';
}

void Saida::cabecalho(std::initializer_list<std::string_view> colunas) {
    if (::isatty(STDOUT_FILENO) != 1) return;
    for (std::string_view coluna : colunas)
        texto_ += coluna, texto_ += '\t';
    // Turns the tab after the last column into the line end. The test keeps back() off an empty
    // string when there are no columns.
    if (colunas.size() > 0) texto_.back() = '\n';
}

void escreveSomas(std::string_view rotulo, const std::string& nome,
                  const std::optional<somas::Somas>& dadas) {
    // Without given sums `nome` is opened as a path, so a caller passing a mere label must pass
    // the sums too.
    const somas::Somas s = dadas ? *dadas : somas::doArquivo(nome);
    std::cout << mensagens::formata(mensagens::kSomas, {std::string(rotulo), nome,
                                                        somas::hex32(s.crc32), s.md5, s.sha1})
              << '\n';
}

void Saida::esvazia() {
    std::cout.write(texto_.data(), static_cast<std::streamsize>(texto_.size()));
    texto_.clear();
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
            // When the zeros reach the end, the search gives npos and min brings it back to the
            // size.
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
