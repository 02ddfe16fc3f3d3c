// Slots added and removed by hand: one slot in the three text tables (port, Esp, Orig) at
// once, in one transaction, after the checks that the passes make.
//
// Needs: the catalogue, and (for adding) the image open in funcoes::arqiso. On failure:
// funcoes::Erro, and the catalogue is as it was.
#pragma once

#include <cstdint>
#include <string>

namespace espacos {

struct Novo {
    std::int32_t offset;
    std::string tipo;  // "0" or "1"
    std::int32_t tamanho;
};

// Adds the slot: an empty translation in port and Esp, and the image's bytes as Orig's hex
// text. Refused when the slot does not lie in the image's data areas, when the catalogue has
// an entry at its Offset, and (unless `sobrepor`) when it overlaps a slot of port.
void acrescenta(const std::string& arquivoCatalogo, const Novo& novo, bool sobrepor);

// Removes the entries at `offset` from the three tables; how many there were (refused when
// none).
std::size_t remove(const std::string& arquivoCatalogo, std::int64_t offset);

}  // namespace espacos
