// What the commands print: standard output in large blocks, display text made readable on a
// terminal, and JSON strings.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/hex.h"
#include "disco/somas.h"

namespace cli {

// Standard output in large blocks: a listing has one line per slot of the game.
class Saida {
public:
    Saida() = default;
    ~Saida() { esvazia(); }
    Saida(const Saida&) = delete;
    Saida& operator=(const Saida&) = delete;

    std::string& texto() { return texto_; }
    // The names of a listing's columns, tab-separated, first; only when standard output is a
    // terminal: a pipe or a file gets the rows alone, as the programs that read them expect.
    void cabecalho(std::initializer_list<std::string_view> colunas);
    void numero(std::int64_t n);
    // Hands the text so far to standard output once it is large.
    void linhaConcluida() {
        if (texto_.size() > (1 << 20)) esvazia();
    }

private:
    void esvazia();
    std::string texto_;
};

// Appends the decimal digits of `n`.
void acrescentaNumero(std::string& saida, std::int64_t n);

// Display text for a terminal line, in UTF-8, its control characters written as escapes
// (\x00); the core writes the originals of translation files so too.
using funcoes::acrescentaEscapeHex;
using funcoes::legivel;
using funcoes::legivelUtf8;

// A warning on standard error, as "aviso: texto"; it does not end the command.
void avisa(const std::string& texto);

// The sums that players and patch pages compare, of the image `nome`, on one line after
// `rotulo` ("Base", "Resultado"): those given, or those of the file as it is now.
void escreveSomas(std::string_view rotulo, const std::string& nome,
                  const std::optional<somas::Somas>& dadas = std::nullopt);

// Appends `utf8` as a JSON string. Slot texts are full of zero bytes, which a JSON library
// escapes through snprintf one by one; this does the same escapes at a fraction of the cost.
void acrescentaJson(std::string& saida, const std::string& utf8);

}  // namespace cli
