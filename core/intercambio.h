// Translations in and out of the catalogue, for translation files (CSV, PO).
//
// Needs an existing catalogue (it is never created). `exporta` only reads; `importa` stores
// every translation in one transaction, so that a failure stores none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace intercambio {

// One entry of a text table with the game's original text, decoded from Orig in its kind.
struct Linha {
    std::int32_t offset;
    std::string tipo;
    std::int32_t tamanho;
    std::u16string original;  // display text; empty when Orig has nothing for the slot
    std::string traducao;     // Windows-1252
};

// The entries of the text table of `idioma` (0 port, 1 Esp) in Offset order.
std::vector<Linha> exporta(const std::string& arquivoCatalogo, int idioma);

struct Traducao {
    std::int64_t offset;
    std::string texto;  // Windows-1252
    std::size_t linha;  // where it stands in its file, for messages
};

// Stores each translation into the entries of its Offset. Returns the problems: offsets that
// the table does not hold (not stored) and texts that count more bytes than their slot holds
// (stored all the same, as the edit field would).
std::vector<std::string> importa(const std::string& arquivoCatalogo, int idioma,
                                 const std::vector<Traducao>& traducoes);

}  // namespace intercambio
