// Translation files: CSV (RFC 4180, UTF-8, a header row) and gettext PO.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "disco/iso9660.h"
#include "trabalho/intercambio.h"

namespace formatos {

// Writes the entries; the original texts go out with real kana.
// The entries to write: a function that hands `escreve` each of them in turn and returns how
// many there were; every format is written as they come.
using Entradas =
    std::function<std::size_t(const std::function<void(const intercambio::Linha&)>& escreve)>;
std::size_t gravaCsv(const std::string& arquivo, const Entradas& entradas);
// A PO file for translation platforms and editors: each entry with its Offset as msgctxt, the
// original, its kind, budget and (with `mapa`) its file in an extracted comment, the file and
// offset as its reference, and the flag `max-length:N` that platforms check while typing (the
// characters the slot holds in its kind).
std::size_t gravaPo(const std::string& arquivo, const Entradas& entradas,
                    const disco::Mapa* mapa = nullptr);

// Reads the translations of a file; a malformed file raises funcoes::Erro and gives nothing.
// A CSV is UTF-8 unless `codificacao` names another (any name iconv knows); a PO is read in
// the charset its header declares. What Windows-1252 lacks is kept in Traducao::semByte.
std::vector<intercambio::Traducao> leCsv(const std::string& arquivo,
                                         const std::string& codificacao = {});
std::vector<intercambio::Traducao> lePo(const std::string& arquivo);

// XLIFF 1.2: one trans-unit per slot, its id the Offset, maxwidth its size with size-unit
// "byte", the original as source, the translation as target, the kind, budget and file as
// notes. The reader takes every trans-unit's target, in the file's order.
std::size_t gravaXliff(const std::string& arquivo, const Entradas& entradas,
                       const disco::Mapa* mapa = nullptr);
std::vector<intercambio::Traducao> leXliff(const std::string& arquivo);

}  // namespace formatos
