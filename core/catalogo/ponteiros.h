// The pointers of the catalogue's slots: the optional table `ponteiros` of traduz.dat
// ("Offset" INTEGER, the slot's; "Posicao" INTEGER, the raw position of the pointer's first
// byte; "Forma" TEXT, as le32, le16, be32, be16; "Base" INTEGER, the value that would point at
// the first byte of the slot's file; "Original" TEXT, the pointer's bytes as the image held
// them, as hex digits), one row per slot and position. Only these functions create it, and only
// when they first store a pointer; without it every other part of the catalogue works as
// before.
//
// On failure: funcoes::Erro with the reason, and the catalogue as it was (each change is one
// transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ponteiros {

struct Registro {
    std::int64_t offset = 0;
    std::int64_t posicao = 0;
    std::string forma;
    std::int64_t base = 0;
    std::string original;  // hex, capital digits
    bool operator==(const Registro&) const = default;
};

// The stored pointers, of one slot or of all, in the order of their slots and positions;
// empty without the table.
std::vector<Registro> lista(const std::string& catalogo,
                            std::optional<std::int64_t> offset = std::nullopt);

// Stores the pointers of a search in one transaction, leaving those the table has (the same
// slot and position) as they are; how many were added. Nothing to store makes no table.
std::size_t grava(const std::string& catalogo, const std::vector<Registro>& registros);

// Stores one pointer given by hand, over the one the table has at that slot and position;
// refused when the catalogue has no slot at its Offset.
void acrescenta(const std::string& catalogo, const Registro& registro);

// Takes out the pointers of the slot at `offset` (only the one at `posicao`, when given); how
// many. Refused when there is none.
std::size_t remove(const std::string& catalogo, std::int64_t offset,
                   std::optional<std::int64_t> posicao = std::nullopt);

}  // namespace ponteiros
