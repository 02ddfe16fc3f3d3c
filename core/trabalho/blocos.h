// Blocks at work: which runs of slots can be one, where a pass puts each of a block's texts and
// what it writes into the block's pointers, and the writes that put them back.
//
// A block (catalogo/blocos.h) is a run of slots, one after another, each reaching the next
// one's Offset, each with a stored pointer. A pass writes it as a whole: its texts in Offset
// order from the block's first byte, each followed by the terminator and by zeros up to the
// alignment, going on in the block's free areas when a text does not fit in what is left of
// the area before (a text is never split between areas); what is left is padding, 0x20 or
// 0x00 as the settings say. Every pointer of each slot then gets the address of its text: in
// the block's own file, its original value moved by as many data bytes as the text moved (a
// data byte of one file is an address byte, whatever the pointer counts from); in an area of
// another file, that area's address in memory plus the text's place in it, which only a pointer
// holding a memory address can take. Alignment is that of raw positions, which is that of file
// offsets: a sector and its data area's start are multiples of 8.
//
// Needs: the catalogue's blocks and pointers, and for a pass each slot's bytes. Guarantees:
// the plan of a block that does not fit, of a pointer that cannot hold its new address, or of
// a text that would move without a pointer, is a problem that stops the whole pass; nothing in
// it is then written. Without a `blocos` table nothing here is used.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogo/blocos.h"
#include "catalogo/ponteiros.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "texto/acentos.h"
#include "trabalho/ponteiros.h"

namespace blocos {

inline constexpr int kAlinhamentos[] = {1, 2, 4};

// Whether the slot whose first byte is at raw position `offset` lies in the block's run.
[[nodiscard]] bool noBloco(const Bloco& bloco, std::int64_t offset);
// The block of `blocos` (in the order of their runs, as stored) that holds that slot, or none.
[[nodiscard]] const Bloco* blocoDe(const std::vector<Bloco>& blocos, std::int64_t offset);
// Every data byte the block holds, in its run and its areas.
[[nodiscard]] std::int64_t capacidade(const Bloco& bloco);

// The block made of the slots from Offset `de` to Offset `ate` (both slots of `espacos`, which
// are in Offset order; `apontados` holds the Offsets of those with a pointer). Without an
// alignment given, the largest of kAlinhamentos that every text's start keeps. Raises
// funcoes::Erro saying why the slots cannot be a block.
Bloco confere(const std::vector<ponteiros::Espaco>& espacos,
              const std::set<std::int64_t>& apontados, std::int64_t de, std::int64_t ate,
              std::optional<int> alinhamento, int terminador);

// The blocks the catalogue allows and does not have yet: every run of two or more touching
// slots with pointers, outside the `existentes` blocks. The terminator of each is the last
// byte its slots share in the image (0x00 when they do not share one).
std::vector<Bloco> propoe(funcoes::ArquivoIso& imagem,
                          const std::vector<ponteiros::Espaco>& espacos,
                          const std::set<std::int64_t>& apontados,
                          const std::vector<Bloco>& existentes);

// A slot's text as a pass writes it into a block: its bytes, without the terminator.
struct Texto {
    std::int64_t offset;
    std::string bytes;
};

// The bytes a slot of the block moves with: its translation encoded, or, for a slot not
// translated yet (`traducao` NULL), the game's own bytes (`original`, hex) without the
// terminators that end them. Nothing when it has neither.
std::optional<std::string> bytesDoTexto(const std::optional<std::string>& traducao,
                                        const std::optional<std::string>& original,
                                        std::uint8_t tipo, const Bloco& bloco,
                                        const funcoes::TabelasDoCodec& tabelas);

// Where a pass puts the texts of a block.
struct Disposicao {
    std::vector<std::string> areas;      // the bytes of each area, as long as the area
    std::vector<std::int64_t> posicoes;  // the raw position of each text's first byte
    std::int64_t livres = 0;             // bytes left for the whole block; negative: the bytes over
    bool cabe() const { return livres >= 0; }
};
// `textos` in Offset order; `preenchimento` the byte of what is left.
Disposicao dispoe(const Bloco& bloco, const std::vector<Texto>& textos, char preenchimento);

// Whether the pointer holds an address in the console's main memory, rather than an offset
// from its file's start or from a table (which cannot lead into another file).
[[nodiscard]] bool guardaEndereco(const ponteiros::Registro& ponteiro);

// The bytes of pointer `ponteiro` once its slot's text starts at raw position `posicao`, which
// lies in `area` of the slot's block; nothing when its form cannot hold that address, or when
// the area is in another file and the pointer holds no address (guardaEndereco).
std::optional<std::string> bytesDoPonteiro(const ponteiros::Registro& ponteiro,
                                           std::int64_t posicao, const Area& area);
// The raw position the pointer points at when it holds `bytes`: in an area of `bloco` (the
// block of its slot, if any) in another file when it holds that area's address, otherwise in
// its slot's own file; nothing when that is not a data byte after the start of the image.
std::optional<std::int64_t> posicaoApontada(const ponteiros::Registro& ponteiro,
                                            const std::string& bytes, const Bloco* bloco = nullptr);
// The area of `bloco` that holds the data byte at raw position `posicao`, if any.
[[nodiscard]] const Area* areaCom(const Bloco& bloco, std::int64_t posicao);

// One write of a pass: raw position and bytes.
struct Escrita {
    std::int64_t posicao;
    std::string bytes;
};

// The blocks' part of a pass, gathered while the pass walks the entries of its table.
class Plano {
public:
    // The catalogue's blocks and pointers; inactive (nothing to do) without a `blocos` table.
    explicit Plano(const std::string& catalogo);

    bool ativo() const { return ativo_; }
    const std::vector<Bloco>& blocos() const { return blocos_; }
    const Bloco* blocoDe(std::int64_t offset) const;

    // The text of the slot at `offset`, which lies in `bloco` (one of blocos(), as blocoDe
    // finds it), in Offset order.
    void acrescenta(const Bloco& bloco, std::int64_t offset, std::string bytes);
    // Only the block of the slot at `offset` is written (write one).
    void soDoBloco(std::int64_t offset);

    // The writes of every block that got texts, areas first, then pointers; or, for each block
    // that cannot be written, "Bloco N: why" into `problemas`.
    void planeja(char preenchimento, std::vector<Escrita>& escritas,
                 std::vector<std::string>& problemas) const;
    // Every stored pointer, with its original bytes (a restore), in the order of their slots.
    const std::vector<ponteiros::Registro>& ponteiros() const { return ponteiros_; }
    // The stored pointers of the slot at `offset` (none: empty).
    std::span<const ponteiros::Registro> ponteirosDe(std::int64_t offset) const;
    // What the slot at `offset`, of `tamanho` bytes, shows now, into `bytes`: for a slot of a
    // block, its text where the game finds it (enderecoAtual), up to the block's terminator and
    // within the block's area that holds that place; any other slot, or one whose text is in
    // none of its block's areas, read at its Offset as a slot is.
    void leEspaco(funcoes::ArquivoIso& imagem, std::int32_t offset, std::int32_t tamanho,
                  std::string& bytes) const;

private:
    bool ativo_ = false;
    std::vector<Bloco> blocos_;
    // In the order of their slots and positions, as the catalogue lists them: one allocation,
    // found by a binary search.
    std::vector<ponteiros::Registro> ponteiros_;
    std::vector<std::vector<Texto>> textos_;  // by block, as blocos_ has them; none: empty
    std::optional<std::int64_t> soBloco_;
};

// Where the game finds the text of the slot at `offset` (of `bloco`, if any) now: where the first
// of its `ponteiros` points; its Offset without one, or when that pointer cannot be read.
std::int64_t enderecoAtual(const funcoes::ArquivoIso& imagem,
                           std::span<const ponteiros::Registro> ponteiros, std::int64_t offset,
                           const Bloco* bloco);
// Whether the open `imagem` holds `bytes` and then the block's terminator at raw `posicao`.
bool temTextoEm(funcoes::ArquivoIso& imagem, std::int64_t posicao, const std::string& bytes,
                const Bloco& bloco);

// Where file `arquivo` of the open `imagem` is loaded in memory (the address of its byte 0), as
// the disc or the catalogue tell: its header, for a PS-X EXE; otherwise the base of the stored
// `ponteiros` that hold memory addresses of its slots (`mapa` says which file holds a slot).
// Nothing when neither tells. Raises funcoes::Erro when the pointers give it several bases.
std::optional<std::int64_t> baseDeCarga(const funcoes::ArquivoIso& imagem, const disco::Mapa& mapa,
                                        const disco::Arquivo& arquivo,
                                        const std::vector<ponteiros::Registro>& ponteiros);

// The area of `tamanho` bytes from byte `deslocamento` of the file at `caminho` (any case, with or
// without the version), given to `bloco`: its raw position, and, in another file than the
// block's own, the address its first byte is loaded at, from that file's base (`base`, given by
// the user, or baseDeCarga). Raises funcoes::Erro, the message ending "nada foi alterado", when
// the volume has no such file, the area passes the file's end, the file's base is unknown or
// contradicts the one given, or the area's addresses fall on those of the block's own file.
Area areaNoArquivo(const funcoes::ArquivoIso& imagem, const disco::Mapa& mapa, const Bloco& bloco,
                   std::string_view caminho, std::int64_t deslocamento, std::int64_t tamanho,
                   std::optional<std::int64_t> base,
                   const std::vector<ponteiros::Registro>& ponteiros);

// The room of block `numero` in words: "bloco 2: 37 bytes livres para todo o bloco", or the bytes
// its texts are over.
std::string folga(std::int64_t numero, std::int64_t livres);

// The texts of each of `blocos` as the catalogue's table `tabela` has them (NULL translations as
// their original bytes), by block number.
std::map<std::int64_t, std::vector<Texto>> textosDoCatalogo(const std::string& catalogo,
                                                            const char* tabela,
                                                            const funcoes::TabelasDoCodec& tabelas,
                                                            const std::vector<Bloco>& blocos);

// The bytes `bloco` leaves for the text of its slot at `offset` and its terminator, its other
// `textos` as they are (the room of its areas taken as one, down to the alignment).
std::int64_t livresPara(const Bloco& bloco, const std::vector<Texto>& textos, std::int64_t offset);

// The room of every block, as the catalogue's table `tabela` would be written now (NULL
// translations as their original bytes, padding 0x00): by block number.
std::map<std::int64_t, Disposicao> dispoeDoCatalogo(const std::string& catalogo, const char* tabela,
                                                    const funcoes::TabelasDoCodec& tabelas);

}  // namespace blocos
