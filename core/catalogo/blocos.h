// The blocks of the catalogue: runs of pointed slots whose bytes a pass writes as one pool, so
// that one translation may grow as long as the block's texts, together, still fit. The optional
// table `blocos` of traduz.dat, one row per area of a block ("Bloco" INTEGER, its number;
// "Area" INTEGER, 0 for the block's own run of slots and 1, 2, … for the free areas it was
// given; "Offset" INTEGER, the raw position of the area's first byte; "Tamanho" INTEGER, its
// data bytes; "Alinhamento" INTEGER, of each text's start; "Terminador" INTEGER, the byte the
// game stops at; "Endereco" INTEGER, for an area in another file than the block's own, the
// address in the console's memory where its first byte is loaded, NULL otherwise). Only these
// functions create it, and only when they first store a block; without it every other part of
// the catalogue works as before. A table made before areas could lie in other files has no
// "Endereco": it is added when such an area is first stored.
//
// An area given to a block keeps its original bytes in Orig, as a slot does (Tipo "0"), so
// that a restore puts it back with the slots.
//
// On failure: funcoes::Erro with the reason, and the catalogue as it was (each change is one
// transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disco/setores.h"

namespace blocos {

struct Area {
    std::int64_t offset = 0;   // raw position of its first byte
    std::int64_t tamanho = 0;  // data bytes, stepping over the sector gaps as a slot does
    // In another file than the block's run: the memory address its first byte is loaded at.
    std::optional<std::int64_t> endereco = std::nullopt;
    bool operator==(const Area&) const = default;
};

struct Bloco {
    std::int64_t numero = 0;
    std::vector<Area> areas;  // the run of slots first, then the areas given, in their order
    int alinhamento = 1;
    int terminador = 0;
    bool operator==(const Bloco&) const = default;
};

// The stored blocks, in the order of their runs in the image; empty without the table.
std::vector<Bloco> lista(const std::string& catalogo);
// Whether the catalogue has the table (a pass then also puts the pointers back).
bool temTabela(const std::string& catalogo);

// Stores new blocks (each with its run of slots as its only area), numbered after the last one,
// in one transaction; their numbers. Refused when one overlaps a stored block or another of
// them.
std::vector<std::int64_t> cria(const std::string& catalogo, const std::vector<Bloco>& novos);

// Takes out block `numero` and its areas (their original bytes stay in Orig). Refused when
// there is no such block.
void remove(const std::string& catalogo, std::int64_t numero);

// Gives block `numero` the free area `area`, whose bytes are `original` (hex) now: they go to
// Orig, unless Orig already keeps the bytes of that place. Refused when there is no such
// block, or when the area overlaps a block or a slot of the catalogue.
void estende(const std::string& catalogo, std::int64_t numero, const Area& area,
             const std::string& original);

// The data bytes from the first byte of the area to its end: a slot or area overlaps another
// when these ranges do.
// Inline: a pass asks them for every slot it looks up among the blocks.
[[nodiscard]] inline std::int64_t inicioNosDados(const Area& area) {
    return funcoes::posicaoNosDados(area.offset);
}
[[nodiscard]] inline std::int64_t fimNosDados(const Area& area) {
    return inicioNosDados(area) + area.tamanho;
}

}  // namespace blocos
