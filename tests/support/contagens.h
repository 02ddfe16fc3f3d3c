// Translations whose byte count every path must agree on (the window's budget, imports, the
// report, the check, the dry run and the writes), each in a demo slot of either kind, with the
// bytes a write puts there (counted by hand from the codec's tables) and the text the game then
// shows. The demo catalogue gets the two things that change a count: an accent written through
// the remap and a control code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "catalogo/acentos.h"
#include "catalogo/codigos.h"

namespace teste {

struct Contagem {
    const char* texto;    // UTF-8
    std::int64_t offset;  // 47064: Tipo 1, row 0; 51896: Tipo 0, row 7; both of 24 bytes
    int bytes;
    const char* mostrado;  // as the game shows it, in UTF-8
};

inline constexpr int kTamanhoDasContagens = 24;
inline constexpr Contagem kContagens[] = {
    // Tipo 1: two bytes a letter, one for a space, '#' and '*'; 'ê' has no pair and is dropped,
    // 'ã' goes through the remap (two bytes), a code takes its own bytes.
    {"Você pegou o item!", 47064, 31, "Voc pegou o item!"},
    {"Poção", 47064, 8, "Poão"},
    {"A#B*C D", 47064, 11, "A#B*C D"},
    {"Olá {nome}", 47064, 8, "Ol {nome}"},
    {"Você pegou o item! Você pegou o item!", 47064, 63, "Voc pegou o item! Voc pegou o item!"},
    // Tipo 0: a byte a character, two for '@'.
    {"Você pegou o item!", 51896, 18, "Você pegou o item!"},
    {"A@B", 51896, 4, "A@B"},
    {"Olá {nome}", 51896, 7, "Olá {nome}"},
    {"#*  A", 51896, 5, "#*  A"},
};

// The accent and the code the counts above take.
inline void preparaContagens(const std::filesystem::path& catalogo) {
    acentos::define(catalogo.string(), "ã", "8540");
    codigos::define(catalogo.string(), "nome", "FF0203");
}

}  // namespace teste
