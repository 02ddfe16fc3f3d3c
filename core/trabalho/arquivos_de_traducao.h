// Translation files: the formats a table's translations go out in and come back from, each
// behind one interface, and the registry that lists them, looked up by name and by the ending
// of a file's name.
//
//   csv    RFC 4180, UTF-8 (another encoding on reading when named), a header row
//   po     gettext PO, for translation platforms and editors: budgets as max-length flags
//   xliff  XLIFF 1.2: budgets as maxwidth in bytes, kind, budget and file as notes
//
// Needs the entries to write, as intercambio::exporta hands them, and for the formats that
// say which file of the disc holds each slot, the disc's map. A format is a class of its own
// file in arquivos_de_traducao/, its accessor declared in comum.h there and listed in the
// registry (arquivos_de_traducao.cpp).
//
// Guarantees: a file is written whole or not at all, and only where the rule of its
// arquivo::Destino allows (arquivo::gravaInteiro); the original texts with real kana and their
// control characters as \xNN; what a format writes its reader reads back to the same
// translations, every byte of them. A read gives the translations in
// the file's order, what Windows-1252 lacks kept in Traducao::semByte.
//
// A file without this program's mark (another tool's) gives each entry's original, so that an
// import takes an entry only where it is its slot's.
//
// On failure: funcoes::Erro naming the file. A file that cannot be written leaves the old one
// as it was; a malformed file says where and why, and gives nothing (a read handed to a
// receiver may have handed some out before it raises).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disco/arquivo.h"
#include "disco/iso9660.h"
#include "trabalho/intercambio.h"

namespace arquivos_de_traducao {

// The entries to write: a function that hands `escreve` each of them in turn and returns how
// many there were; every format writes them as they come.
using Entradas =
    std::function<std::size_t(const std::function<void(const intercambio::Linha&)>& escreve)>;

// What a file says of the export it comes from.
struct Cabecalho {
    // The id of the catalogue's record of the export, which the file carries (a PO header
    // field, an XLIFF file attribute, a CSV column) and which marks it as this program's;
    // empty for none.
    std::string exportacao;
    // The language of the translations, as platforms name it: "pt-BR" for port, "es" for Esp.
    std::string idioma = "pt-BR";
    // A template: the originals only, for a platform to make each language's file from (a PO
    // .pot); no translations, no language, no id.
    bool modelo = false;
};

// The language of a table's translations, as Cabecalho::idioma names it.
std::string idiomaDaTabela(int idioma);

class Formato {
public:
    virtual ~Formato() = default;

    // The name --formato takes, in lower case.
    virtual std::string_view nome() const = 0;
    // The endings of the file names taken to be in this format when none is named (".po").
    virtual std::span<const std::string_view> terminacoes() const = 0;
    // Whether a read takes the encoding it is given (--codificacao); the others read the one
    // their file declares, and ignore it.
    virtual bool leCodificacao() const = 0;
    // Whether a write says, from the disc's map, which file of the disc holds each slot; the
    // others ignore the map.
    virtual bool usaMapa() const = 0;

    // Writes the entries into `destino`, where its rule allows; returns how many there were.
    // `mapa` may be null.
    virtual std::size_t grava(const arquivo::Destino& destino, const Entradas& entradas,
                              const disco::Mapa* mapa, const Cabecalho& cabecalho = {}) const = 0;
    // The translations of `arquivo`, handed to `cada` one at a time in the file's order (it may
    // take what it is handed); `codificacao` is any name iconv knows, or empty for UTF-8. A
    // malformed file raises, perhaps after some were handed out.
    using Recebe = std::function<void(intercambio::Traducao&)>;
    virtual void le(const std::string& arquivo, const std::string& codificacao,
                    const Recebe& cada) const = 0;
    // All of them at once; a malformed file gives none.
    std::vector<intercambio::Traducao> le(const std::string& arquivo,
                                          const std::string& codificacao) const;
};

// Every format, in the order --formato lists them. The first is the one a file is read in
// when neither --formato nor the ending of its name says.
std::span<const Formato* const> formatos();

// The format of that name (any case). An unknown name raises funcoes::Erro with the names.
const Formato& formatoChamado(std::string_view nome);
// The format whose ending the name of `arquivo` has (in that case), or null.
const Formato* formatoDaTerminacao(std::string_view arquivo);
// The format a file is read in: the one named, or the one its name ends in, or the first.
const Formato& formatoDeLeitura(std::string_view nome, std::string_view arquivo);

// For the help of --formato: the names as "csv|po|xliff", and the rule of formatoDeLeitura as
// "po para um ARQUIVO .po, xliff para .xliff ou .xlf, csv para os outros".
std::string nomesDosFormatos();
std::string formatoPadraoDescrito();

}  // namespace arquivos_de_traducao
