// What the commands print: standard output in large blocks, display text made readable on a
// terminal, and JSON strings.
#pragma once

#include <cstdint>
#include <string>

#include "base/hex.h"

namespace cli {

// Standard output in large blocks: a listing has one line per slot of the game.
class Saida {
public:
    Saida() = default;
    ~Saida() { esvazia(); }
    Saida(const Saida&) = delete;
    Saida& operator=(const Saida&) = delete;

    std::string& texto() { return texto_; }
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

// Appends `utf8` as a JSON string. Slot texts are full of zero bytes, which a JSON library
// escapes through snprintf one by one; this does the same escapes at a fraction of the cost.
void acrescentaJson(std::string& saida, const std::string& utf8);

}  // namespace cli
