// The catalogue's remap of characters for the double-byte kind: the optional table `acentos`
// of traduz.dat ("Caractere" TEXT, one character as UTF-8; "Bytes" TEXT, the two bytes as hex
// digits), which only these functions create, and which the codec is given with the catalogue's
// other optional tables (catalogue.h: tabelasDoCodec).
//
// On failure: funcoes::Erro with the reason, and the catalogue as it was (each change is one
// transaction).
#pragma once

#include <string>
#include <vector>

#include "disco/arquivo.h"
#include "texto/acentos.h"

namespace acentos {

struct Acento {
    std::string caractere;  // UTF-8
    std::string bytes;      // hex, capital digits
};

// The catalogue's remap, in the order of its characters; empty without the table.
std::vector<Acento> lista(const std::string& catalogo);

// The catalogue's remap, for the codec (empty without the table).
funcoes::Acentos carrega(const std::string& catalogo);

// Adds or changes the pair of one character, the table made when missing.
void define(const std::string& catalogo, const std::string& caractere, const std::string& hex);
// Takes one character out; refused when the table does not have it.
void remove(const std::string& catalogo, const std::string& caractere);

// A table file of the common form: one `HEX=caractere` a line, `#` comments, in UTF-8.
struct Importacao {
    std::size_t importados = 0;
    std::vector<std::string> deixados;  // entries for characters the kind writes already
};
// Takes its entries for characters the double-byte kind does not write, in one transaction;
// a bad line, a character given twice or a colliding pair refuses it whole.
Importacao importa(const std::string& catalogo, const std::string& tbl);
// Writes the remap as such a file, whole or untouched, where the rule of `tbl` allows.
std::size_t exporta(const std::string& catalogo, const arquivo::Destino& tbl);

}  // namespace acentos
