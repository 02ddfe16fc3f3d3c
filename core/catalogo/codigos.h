// The catalogue's control codes: the optional table `codigos` of traduz.dat ("Nome" TEXT, "Bytes"
// TEXT as hex digits, "Tipo" INTEGER 0 or 1, one row per kind), which only these functions
// create, and which the codec is given with the catalogue's other optional tables (catalogue.h:
// tabelasDoCodec).
//
// On failure: funcoes::Erro with the reason, and the catalogue as it was (each change is one
// transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disco/arquivo.h"
#include "texto/codigos.h"

namespace codigos {

// A code as listed: its kinds together.
struct Linha {
    std::string nome;
    std::string bytes;  // hex, capital digits
    bool tipo0 = false, tipo1 = false;
};

// The catalogue's codes in the order of their names; empty without the table.
std::vector<Linha> lista(const std::string& catalogo);

// The catalogue's codes, for the codec: active when the table exists, even empty.
funcoes::CodigosDeControle carrega(const std::string& catalogo);

// Defines `nome` as the bytes of `hex` for `tipo` (both kinds without one), the table made when
// missing; a name defined before for a kind gets the new bytes.
void define(const std::string& catalogo, const std::string& nome, const std::string& hex,
            std::optional<std::uint8_t> tipo = std::nullopt);
// Takes a code out, for both kinds; refused when the table does not have it.
void remove(const std::string& catalogo, const std::string& nome);

// The control lines of a table file as translators have them: `HEX=<nome>` or `HEX=[nome]` for
// a code, `/HEX=<nome>` (or `/HEX`) for an end code, `*HEX=<nome>` (or `*HEX`) for a line
// break, which is always named `linha`; `#` comments; lines of characters (`HEX=a`) are left
// out and reported. A bad line or a collision refuses the whole file, naming the line.
struct Importacao {
    std::size_t importados = 0;
    std::vector<std::string> deixados;
};
Importacao importa(const std::string& catalogo, const std::string& tbl,
                   std::optional<std::uint8_t> tipo = std::nullopt);
// Writes the codes as such a file, whole or untouched, where the destination rule allows.
std::size_t exporta(const std::string& catalogo, const arquivo::Destino& tbl);

}  // namespace codigos
