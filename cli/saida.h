// What the commands print: standard output in large blocks, display text made readable on a
// terminal, and JSON strings.
#pragma once

#include <cstdint>
#include <string>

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

// Display text for a terminal line, in UTF-8: control characters written as escapes (\x00).
std::string legivel(const std::u16string& texto);

// The same for a UTF-8 text: its control characters (C0, DEL and C1) written as escapes.
std::string legivelUtf8(const std::string& utf8);

// Appends the escape \xNN of byte `c` (capital digits). Zero bytes fill the padding of most
// slots, so this is written out rather than formatted.
void acrescentaEscapeHex(std::string& saida, unsigned char c);

// Appends `utf8` as a JSON string. Slot texts are full of zero bytes, which a JSON library
// escapes through snprintf one by one; this does the same escapes at a fraction of the cost.
void acrescentaJson(std::string& saida, const std::string& utf8);

}  // namespace cli
