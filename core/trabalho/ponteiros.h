// Finding the pointers of the game's texts: the numbers stored elsewhere in a file that hold the
// address of a slot, as the game reads them to find each text.
//
// What a pointer is here. A file of the disc is loaded at some address; the address of its byte
// `o` is `base + o`. A pointer of form F (its width and byte order) at file offset `f` holds the
// value `v`, and points at the slot whose first byte is at file offset `v - base` of the same
// file. Pointers are looked for in the file that holds the slot, aligned to their width
// (file offsets are aligned as addresses are: a file starts on a sector), and never inside a
// slot: bytes of a text are not a pointer. A pointer that crosses a sector gap is read across
// it, as a slot is.
//
// Where bases come from, for each file scanned (only Form 1 files hold code and data):
// - known: a PS-X EXE (`PS-X EXE` at byte 0) is loaded at `t_addr` (32-bit little-endian at
//   0x18) from its byte 0x800 on, so its base is `t_addr - 0x800` (its header, not loaded,
//   holds no pointer); and any base given by hand
//   (`Opcoes::bases`) is tried in every file. A known base is proposed when it explains at
//   least kMinimoConhecida slots.
// - inferred: for a file loaded where the disc does not say, every 32-bit little-endian word in
//   the PlayStation's main memory (kInicioDaMemoria..kFimDaMemoria) votes for the bases that
//   would make it point at a sample of the file's slots; the most voted are then checked
//   against all of them. Base 0 (offsets from the file's start) is tried for the 32-bit forms
//   the same way. An inferred base is proposed when it explains at least kMinimoInferida slots
//   and at least one in kParteInferida of the file's slots, and when no more than half as many
//   of its words point inside a slot as at a slot's start (a wrong base sends the addresses
//   of code into the middle of texts as often as at their starts). A file is loaded at one
//   address: a PS-X EXE gets no inferred base but 0, and another file one at most but 0.
// - tables: a run of kMinimoDaTabela or more consecutive words, each pointing at a slot when
//   read as an offset from the first of them (base = minus the table's file offset), for every
//   form; and for the 16-bit forms, such a run of offsets from the file's start (base 0). This
//   is how 16-bit offsets are found: one on its own matches by chance too often.
// - other files: a word in main memory that is no pointer of its own file and that points at
//   a slot's start in exactly one other file, with that file's base (known, or inferred from
//   its own pointers), is a pointer to it, when the file's words point at kMinimoConhecida of
//   that file's slots or more (a boot executable that names an overlay's texts, an overlay
//   that names the executable's). A PS-X EXE with no slot of its own is scanned for these.
// Each word is one pointer at most: where two bases claim the same bytes, the known base wins,
// then the one that explains more slots (a base shifted by a slot's size explains almost as
// many with the same words). "Explains" counts distinct slots; that count is the pointer's
// confidence. A word that matches by chance (its base explains one slot) is not proposed.
//
// Cost: each file is read once, in blocks of raw sectors whose data areas are looked at where
// they lie, one file at a time on each thread of a team (paralelo::nucleos); a first look at
// each group of words, with the widest vector registers the processor has (ponteiros_caminhos.h),
// passes those whose values lie outside every range where they could point into the file, and
// the runs of slots and the stretches where no 16-bit table can start are stepped over; a file's
// slot starts are found in an open-addressing table, behind a bit for each byte of their
// stretch when that is short; a word that may point into another file is looked up in a bit for
// each slot start of the files at a base, and only then in their tables. Memory holds each
// file's slots and their table, the words of a file that look like addresses, and the pointers
// found, never a file's bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/progresso.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"

namespace ponteiros {

enum class Forma : std::uint8_t { Le32, Le16, Be32, Be16 };
inline constexpr Forma kFormas[] = {Forma::Le32, Forma::Le16, Forma::Be32, Forma::Be16};

// "le32", "le16", "be32", "be16", and back (nothing for another name).
[[nodiscard]] std::string_view nome(Forma forma);
[[nodiscard]] std::optional<Forma> formaDe(std::string_view nome);
[[nodiscard]] int largura(Forma forma);  // in bytes
// The value of the pointer whose `largura(forma)` bytes are at `bytes`.
[[nodiscard]] std::uint32_t valor(Forma forma, const unsigned char* bytes);

inline constexpr std::int64_t kInicioDaMemoria = 0x80000000;
inline constexpr std::int64_t kFimDaMemoria = 0x80200000;  // one past the last byte
inline constexpr int kMinimoConhecida = 2;
inline constexpr int kMinimoInferida = 3;
inline constexpr int kParteInferida = 4;
inline constexpr int kMinimoDaTabela = 3;

// A slot of the catalogue: its raw position and its budget.
struct Espaco {
    std::int64_t offset;
    std::int64_t tamanho;
};

struct Opcoes {
    std::vector<Forma> formas = {Forma::Le32, Forma::Le16};  // the PlayStation's
    std::vector<std::string> arquivos;  // the files to scan (paths); all Form 1 files when empty
    std::vector<std::int64_t> bases;    // known bases, tried in every file scanned
};

// A pointer found. It owns nothing (a search finds one for each text of a disc, and each would
// otherwise be allocations of its own to make, move and free): its file is one of the files
// given to the search, which must outlive it.
struct Ponteiro {
    std::int64_t offset;             // of the slot it points at
    std::int64_t posicao;            // raw position of its first byte
    const disco::Arquivo* arquivo;   // the file that holds it (most often, the slot too)
    std::int64_t deslocamento;       // of the pointer in it
    std::int64_t base;
    std::uint32_t valor;             // what it holds
    int confianca;  // distinct slots of that file that its base explains with this form
    Forma forma;
};

// The bytes of a pointer of `forma` that holds `valor`, as the image holds them.
[[nodiscard]] std::string bytes(Forma forma, std::uint32_t valor);
[[nodiscard]] inline std::string bytes(const Ponteiro& p) {
    return bytes(p.forma, p.valor);
}

// The slots of the catalogue's translation table of `idioma` (tabelas::deTraducao), in Offset
// order; entries whose Offset or Tamanho is not an integer are left out.
std::vector<Espaco> espacosDoCatalogo(const std::string& catalogo, int idioma);

// How far the scan has gone, in data bytes of the files scanned.
using Progresso = funcoes::Progresso;

// The pointers to `espacos` (slots outside the files are left out) in the open `imagem`,
// whose volume's files are `arquivos`, in the order of the slots' Offsets and then of their
// positions. `progresso` is called from one thread at a time.
//
// Raises funcoes::Erro for a file in `opcoes.arquivos` that the volume does not have, and for a
// read of the image that fails.
std::vector<Ponteiro> procura(const funcoes::ArquivoIso& imagem,
                              const std::vector<disco::Arquivo>& arquivos,
                              const std::vector<Espaco>& espacos, const Opcoes& opcoes,
                              const Progresso& progresso = {});

// The bytes of a pointer of `forma` at raw position `posicao`, read across a sector gap as a
// slot is. Raises funcoes::Erro when the position lies outside the data areas or the image.
std::string bytesEm(const funcoes::ArquivoIso& imagem, std::int64_t posicao, Forma forma);

// The base of `arquivo` when it is a PS-X EXE (its load address less its header, which is not
// loaded), from its header in the open image; nothing for another file.
std::optional<std::int64_t> baseDoExecutavel(const funcoes::ArquivoIso& imagem,
                                             const disco::Arquivo& arquivo);

// Checks a pointer given by hand: at `posicao` (in any file: the game may keep it elsewhere),
// its value less `base` is the file offset of the slot at `offset`. Its bytes, or funcoes::Erro
// saying why not.
std::string confere(const funcoes::ArquivoIso& imagem, const disco::Mapa& mapa,
                    std::int64_t offset, std::int64_t posicao, Forma forma, std::int64_t base);

}  // namespace ponteiros
