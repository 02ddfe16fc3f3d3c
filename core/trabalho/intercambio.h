// Translations in and out of the catalogue, for translation files (CSV, PO).
//
// Needs an existing catalogue (it is never created). `exporta` only reads; `importa` stores
// every translation in one transaction, so that a failure stores none.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/progresso.h"
#include "catalogo/tabelas.h"
#include "disco/iso9660.h"
#include "texto/codec.h"

namespace intercambio {

// One entry of a text table with the game's original text, decoded from Orig in its kind.
struct Linha {
    std::int32_t offset;
    std::string tipo;
    std::int32_t tamanho;
    // Display text without the slot's padding (found on its bytes); empty when Orig has
    // nothing for the slot.
    std::u16string original;
    std::string traducao;     // Windows-1252
    // Not translated yet (a NULL Texto), told apart from a translation erased on purpose (an
    // empty one), which a pass writes as padding.
    bool semTraducao = false;
    // A slot of a block: its number (0 for none) and the bytes left in the block for all its
    // texts, which this translation may take too.
    std::int64_t bloco = 0;
    std::int64_t livresNoBloco = 0;
    // The bytes the translation may take: its slot's, and in a block the block's free room.
    std::int64_t limite() const {
        return tamanho + (bloco ? std::max<std::int64_t>(livresNoBloco, 0) : 0);
    }
};

struct Exportacao {
    std::size_t entradas = 0;  // handed out
    // The entries left out, whose Offset, Tamanho or Tipo cannot be used as stored.
    std::vector<tabelas::Defeito> defeitos;
    // The Offsets that the table has more than once: a file has one entry per Offset, the first.
    std::vector<std::int64_t> repetidos;
};

// Hands `cada` the entries of the text table of `idioma` (0 port, 1 Esp) in Offset order, one at
// a time (neither table is held whole); an entry that cannot be used as stored is left out,
// named among the defects, and the export goes on. `progresso` is told the entries read of
// the table's.
Exportacao exporta(const std::string& arquivoCatalogo, int idioma,
                   const std::function<void(const Linha&)>& cada,
                   const funcoes::Progresso& progresso = {});

struct Traducao {
    std::int64_t offset;
    std::string texto;         // Windows-1252
    std::size_t linha;         // where it stands in its file, for messages
    std::string semByte = {};  // UTF-8: what the file had that Windows-1252 lacks ('?' in texto)
    bool provisoria = false;   // marked as not final in its file (a fuzzy PO entry)
    // The translation the entry was exported with, when its file keeps it (Windows-1252): the
    // import then takes only what changed since, and refuses what changed on both sides.
    std::optional<std::string> exportada = std::nullopt;
    // An empty translation that its file marks as erased on purpose: stored as the empty text.
    // Any other empty translation stands for none yet and is stored as NULL, so that a pass
    // keeps the game's text in its slot.
    bool apagada = false;
    // The export the file came from, when it carries the id of one (the same in every entry
    // of a file, but a CSV's column may join several): the import then merges against that
    // record.
    std::string exportacao = {};
    // The original as its file gives it, UTF-8 as the files write it (originalLegivel), when
    // it gives one; and whether the file carries this program's mark. An entry of an unmarked
    // file is taken only when that original is its slot's: another tool's numbering is no
    // Offset.
    std::optional<std::string> fonte = std::nullopt;
    bool marcada = true;
    // An empty target that its file leaves unexplained (neither erased on purpose nor not
    // translated yet): not stored.
    bool esvaziada = false;
    // An entry with plural forms, which no slot can hold: not stored.
    bool plural = false;
    // An entry whose file gives it no Offset (a PO without msgctxt, as a converter from XLIFF
    // writes one): its slot is the one whose original is `fonte`, or among several such the one
    // at a place its file names (`referencias`: a file of the disc and the position in it).
    bool semOffset = false;
    std::vector<std::pair<std::string, std::int64_t>> referencias = {};
};

// The game's text of a slot of kind `tipo` as display text, without the slot's padding: the
// zero bytes and spaces at its end, and the double-byte kind's wide space (81 40), found on the
// bytes, where the display text cannot tell that space from an '@'.
std::u16string originalSemPreenchimento(const std::string& bytes, const std::string& tipo,
                                        const funcoes::TabelasDoCodec& tabelas);
// A display text as the translation files write it: real kana, control characters as escapes.
std::string originalLegivel(const std::u16string& original);
// A text as the files write it without the padding at its end, as an older export or another
// tool may have kept it: escaped zero bytes, spaces, and for a slot of the double-byte kind
// (`tipo` "1") the '@' its wide space is shown as.
std::string semPreenchimento(std::string legivel, const std::string& tipo);

// What kept a translation from being stored as it is.
struct Problema {
    enum class Tipo {
        OffsetDesconhecido,     // the table holds no entry of its Offset: not stored
        ForaDoOrcamento,        // it counts more bytes than its slot holds: stored all the same
        CaracteresDescartados,  // the double-byte kind drops some of its characters: stored
        OffsetRepetido,         // several entries share its Offset: not stored
        GrandeDemais,           // longer than any slot could ever hold: not stored
        SemByte,                // characters that Windows-1252 lacks, stored as '?'
        Provisoria,             // not final in its file: not stored
        Conflito,           // changed in the catalogue and in the file since the export: not stored
        RepetidaNoArquivo,  // its file has its Offset again further on, which wins: not stored
        OutroOriginal,      // its file's original is not its slot's (another tool's key)
        SemOriginal,        // an unmarked file gives no original to check its key by
        Esvaziada,          // an emptied target that its file does not explain: not stored
        Plural,             // an entry with plural forms: not stored
        BotaoNaPalavra,     // a word holds a letter the double-byte kind shows as a button:
                            // stored (`caracteres` says which)
        SemSlot,  // an entry without an Offset whose original (`caracteres`) names no single
                  // slot: `entradas` slots have it (`noArquivo` lists them); not stored
    };
    Tipo tipo;
    std::size_t linha;           // of the translation in its file
    std::int64_t offset;         // of the translation
    int bytes = 0;               // ForaDoOrcamento: the bytes it counts
    int tamanho = 0;             // ForaDoOrcamento: the bytes its slot holds
    std::string caracteres;      // CaracteresDescartados, SemByte: the characters, UTF-8;
                                 // Conflito: the catalogue's translation
    std::size_t entradas = 0;    // OffsetRepetido: how many entries share the Offset
    std::size_t outraLinha = 0;  // RepetidaNoArquivo: the line of the entry that wins
    // Conflito: the translation at the export and in the file (`caracteres` has the
    // catalogue's), and what became of it; OutroOriginal: the slot's original in `caracteres`.
    std::string naExportacao = {};
    std::string noArquivo = {};
    enum class Destino { Fora, Catalogo, Arquivo } destino = Destino::Fora;
    // SemSlot: its file names places that the disc's map, which the import was not given,
    // would tell apart.
    bool semMapa = false;
    // ForaDoOrcamento of a slot in a block: the block's number, its bytes and how many its
    // texts would pass them by.
    std::int64_t bloco = {};
    std::int64_t capacidadeDoBloco = {};
    std::int64_t foraDoBloco = {};
};

// Whether the problem kept its entry of the file out of the catalogue.
bool deixaDeFora(const Problema& problema);

// What a conflict does: nothing is stored for it (the rest is), the catalogue keeps its
// translation, or the file's is stored.
enum class Conflitos { Falha, Mantem, Arquivo };

// The longest translation an import takes: far beyond any slot (Tamanho is at most 32,767).
inline constexpr std::size_t kMaiorTraducao = 1 << 20;
// The problem in the user's words: "linha 3 (Offset 47064): ...; gravada mesmo assim". With
// `estrito` (nothing was stored) it leaves out what became of the translation.
std::string descreve(const Problema& problema, bool estrito = false);

struct Importacao {
    std::size_t gravadas = 0;     // translations stored
    std::size_t inalteradas = 0;  // left alone: the file has them as they were exported
    std::size_t iguais = 0;       // left alone: the catalogue has them already
    std::size_t conflitos = 0;
    // Stored with nothing to tell a change in the file from one in the catalogue: the file
    // had neither its export's record nor the texts it was exported with.
    std::size_t semBase = 0;
    std::vector<Problema> problemas;
    // What concerns the whole file, in the user's words (an export the catalogue has no record
    // of, a file that wins for want of one, a block it wrote into that stays over its room).
    std::vector<std::string> avisos;
};

// Merges the file three ways into the table: against the record of the export the file names
// (or, without one, the texts it was exported with, which the file keeps), an entry the file
// did not change is left alone, one changed only in the file is stored, one changed on both
// sides to different texts is a conflict; the same text on both sides is none. A file with
// neither wins, and says so in `avisos`.
// Stores each translation into the entry of its Offset, as the edit field would (a text
// longer than its slot is stored and reported; in a block, only when the block's texts as the
// import leaves them would not fit together). Of the translations that share an Offset, the
// last one in the file is the one taken, and each earlier one is reported, naming both lines.
// Every store is one transaction. With `estrito`, any problem stores nothing.
//
// The file is read twice, a translation at a time, and never held: first for what concerns it
// whole (its export ids, its marks, the Offsets it repeats), then to store. The table is held
// as its Offsets and rowids only (8 bytes an entry), each entry and its export's record looked
// up when its translation comes, so that memory hardly grows with the number of entries.
// A failure of the read raises and stores nothing. An entry without an Offset is first given
// the one its original and its references name (the references are read through `mapa`, the
// disc's files, when given). `progresso` is told the file's translations gone through.
using Fonte = std::function<void(const std::function<void(const Traducao&)>& cada)>;
Importacao importa(const std::string& arquivoCatalogo, int idioma, const Fonte& fonte,
                   bool estrito = false, Conflitos conflitos = Conflitos::Falha,
                   const disco::Mapa* mapa = nullptr, const funcoes::Progresso& progresso = {});
// The same from translations in memory.
Importacao importa(const std::string& arquivoCatalogo, int idioma,
                   const std::vector<Traducao>& traducoes, bool estrito = false,
                   Conflitos conflitos = Conflitos::Falha, const disco::Mapa* mapa = nullptr,
                   const funcoes::Progresso& progresso = {});

}  // namespace intercambio
