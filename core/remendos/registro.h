// The registry: the list of the patch formats (formato.h), one entry each, in registro.cpp.
// Everything that knows more than one format reads it: remendos.h's functions, which pick a
// format by its place (Formato) or by a patch's first bytes; the detection by file name; and
// the command line's help and messages, which list the formats' names, words and endings.
//
// Needs nothing: the formats are made on first use. Guarantees: the list never changes while
// the program runs, and a format's place in it is its Formato (the three that remendos.h names
// sit at the places named there). On failure: funcoes::Erro for a patch that cannot be read.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "remendos/formato.h"
#include "remendos/remendos.h"

namespace remendos {

// The formats, in the order of their places: the order lists in messages and help follow.
std::span<const FormatoDeRemendo* const> formatos();
// The format at place `formato`.
const FormatoDeRemendo& formato(Formato formato);
// The place of the format at `indice` of formatos().
Formato formatoNaPosicao(std::size_t indice);

// The format whose first bytes `remendo` begins with, or nothing.
std::optional<Formato> formatoDoConteudo(const std::string& remendo);

}  // namespace remendos
