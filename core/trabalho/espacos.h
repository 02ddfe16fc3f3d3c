// Slots added and removed by hand or from a scan: slots in the three text tables (port, Esp,
// Orig) at once, in one transaction, after the checks that the passes make.
//
// Needs: the catalogue, and (for adding one slot) the image, open. On
// failure: funcoes::Erro, and the catalogue is as it was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "disco/imagem.h"

namespace espacos {

struct Novo {
    std::int32_t offset;
    std::string tipo;  // "0" or "1"
    std::int32_t tamanho;
};

// The slots a catalogue has, in port: what a new slot may not collide with.
class Ocupacao {
public:
    // The slots of the catalogue's port.
    static Ocupacao doCatalogo(const std::string& arquivoCatalogo);

    // The Offset of a slot that one of `tamanho` bytes at `offset` collides with: one at the
    // same Offset or, unless `sobrepor`, one that shares a data byte with it.
    std::optional<std::int64_t> conflito(std::int64_t offset, std::int64_t tamanho,
                                         bool sobrepor) const;
    void inclui(std::int64_t offset, std::int64_t tamanho);
    // The last byte of the image that the slot at `offset` (one of conflito's answers) holds.
    std::int64_t ultimoByte(std::int64_t offset) const;

private:
    std::map<std::int64_t, std::int64_t> tamanhos_;  // by Offset
    std::multimap<std::int64_t, std::pair<std::int64_t, std::int64_t>>
        porInicio_;           // data start -> end, Offset
    std::int64_t maior_ = 0;  // the longest slot, which bounds the search for an overlap
};

// A slot to add, with the image's bytes of it for Orig.
struct Acrescimo {
    Novo espaco;
    std::string bytes;
};

struct Resultado {
    std::size_t acrescentados = 0;
    std::size_t ignorados = 0;  // colliding with a slot of the catalogue or of the list
};

// Adds the slots: no translation yet (a NULL Texto) in port and Esp, and the bytes as Orig's hex
// text.
// A slot that collides with another (as Ocupacao::conflito says, `sobrepor` passed on) is
// refused, and nothing is added, when `ignoraConflitos` is false; it is left out and counted
// otherwise.
Resultado acrescenta(const std::string& arquivoCatalogo, const std::vector<Acrescimo>& novos,
                     bool ignoraConflitos, bool sobrepor = false);

// Adds one slot, its bytes read from `imagem`. Refused when the slot does not lie in the
// image's data areas, and when it collides with a slot of the catalogue.
void acrescenta(const std::string& arquivoCatalogo, funcoes::ArquivoIso& imagem, const Novo& novo,
                bool sobrepor);

// Removes the entries at `offset` from the three tables; how many there were (refused when
// none). Unless `conclui`, the removal is undone before it returns: how many it would remove.
std::size_t remove(const std::string& arquivoCatalogo, std::int64_t offset, bool conclui = true);

}  // namespace espacos
