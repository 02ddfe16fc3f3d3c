// Checks of a catalogue against an image, without writing: what would keep a pass from
// writing, and what would silently go wrong in the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue.h"

namespace verificacao {

// Why a slot of `tamanho` bytes at `offset` cannot be written into the open image, if it cannot.
std::optional<std::string> defeitoDoEspaco(std::int32_t offset, std::int32_t tamanho);
// Why a hex byte string of an original text cannot be written, if it cannot.
std::optional<std::string> defeitoDoHex(const std::string& hex);

// Every problem of the entries of the table that ADOQuery1 shows, one message each, in the
// table's order: fields that cannot be read, Tipo values other than "0" and "1", translations
// longer than their slot, characters that the double-byte kind drops, slots past the image's
// end or outside a data area, overlapping slots, missing or bad Orig texts, and slots whose
// bytes in the image differ from Orig. Needs the image open in funcoes::arqiso.
std::vector<std::string> verifica(catalogo::Catalogo& catalogo);

}  // namespace verificacao
