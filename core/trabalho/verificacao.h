// Checks of a catalogue against an image, without writing: what would keep a pass from
// writing, and what would silently go wrong in the game. Problems are data; `descreve` words
// them for the user.
//
// Needs: `defeitoDoEspaco`, `estadoNaImagem` and `verifica` need the image open in
// funcoes::arqiso (read-only is enough); `verifica` also needs ADOQuery1 open on a text table
// of the catalogue, and reads Orig through a connection of its own. The other functions touch
// neither the image nor the catalogue.
//
// Guarantees: nothing is written to the image or to the catalogue's tables, save that
// `verifica` moves ADOQuery1's cursor (left at the end of the table), which commits a record
// left in editing, as every move does (consulta.h). `verifica` reads only the data bytes of the
// slots that `defeitoDoEspaco` lets through: a slot that starts outside a data area or runs
// past the end is never read. Reads of the image see what simulated writes left (imagem.h) and
// go through its read-ahead (`leEmOrdem`), so these calls are for one thread, with no other use
// of funcoes::arqiso meanwhile. A problem found is data, never an error: the walk goes on to
// the end of the table whatever the entries hold.
//
// On failure: funcoes::Erro, and nothing is returned: for an image that is not open
// (kArquivoFechado), a read of it that fails, ADOQuery1 closed, or a query of Orig that fails
// (each with its own message). `defeitoDoEspaco` asks the image only for its size, and not at
// all for a slot of no bytes or one that starts outside a data area; `estadoNaImagem` reads
// without checking first, so a slot past the end fails there (kLeituraAlemDoFim), and a slot of
// no bytes is not read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogo/blocos.h"
#include "catalogo/catalogue.h"
#include "catalogo/ponteiros.h"
#include "catalogo/tabelas.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "texto/acentos.h"

namespace verificacao {

struct Problema {
    enum class Tipo {
        CampoInvalido,          // Offset or Tamanho is not an integer its field can hold
        TipoDesconhecido,       // Tipo is neither "0" nor "1"
        TraducaoLonga,          // the translation counts more bytes than the slot holds
        CaracteresDescartados,  // characters that the double-byte kind drops
        ForaDosDados,           // the slot starts outside the data area of a sector
        AlemDoFimDaIso,         // the slot runs past the end of the image
        SemOriginal,            // Orig has no entry at the slot's Offset
        DigitosImpares,         // the original's hex text has an odd number of digits
        ParNaoHexadecimal,      // the original's hex text holds a pair that is not hex
        OriginalLongo,          // the original holds more bytes than the slot
        JaAlterado,             // the image's bytes differ from the original
        Sobreposto,             // the slot overlaps an earlier one
        TextoInvalido,          // the stored translation is not well-formed UTF-8
        // Warnings, when the image has a file system:
        ForaDosArquivos,  // the slot starts in no file (system area, directories, path tables)
        PassaDoArquivo,   // the slot runs past the end of its file (`valor`)
        // A warning, with the catalogue's control codes: the translation lacks a code that its
        // original has, or has one the original lacks (`valor`); their order may differ.
        CodigosDiferentes,
        // With the catalogue's pointers (`valor`: the pointer's position): it no longer holds
        // its original value, or it lies outside the image's data areas.
        PonteiroAlterado,
        PonteiroForaDosDados,
        // With the catalogue's blocks: the texts of block `valor` pass its `tamanho` bytes by
        // `bytes`; a pointer (`valor`: its position) points at neither the original nor the
        // translated text of its slot.
        BlocoExcede,
        PonteiroApontaOutro,
    };
    Tipo tipo = Tipo::CampoInvalido;
    std::size_t entrada = 0;             // the entry's place in the table's order, from 0
    std::optional<std::int64_t> offset;  // the entry's Offset, when it can be read
    // CampoInvalido, TipoDesconhecido: the field and its stored value, worded as every
    // command words a broken entry (tabelas::descreve).
    std::optional<tabelas::Defeito> defeito;
    std::string valor;         // UTF-8: the characters dropped, the pair that is not hex, or
                               // the file a slot runs past the end of
    std::int64_t bytes = 0;    // TraducaoLonga, OriginalLongo: the bytes counted;
                               // AlemDoFimDaIso: the last raw byte the slot reaches
    std::int64_t tamanho = 0;  // TraducaoLonga, OriginalLongo: the bytes the slot holds;
                               // AlemDoFimDaIso: the image's size
    std::int64_t outroOffset = 0;  // Sobreposto: the Offset of the slot it overlaps
};

// What is wrong, in the user's words ("o espaço vai até o byte 70023, fora da imagem (70.560
// bytes)").
std::string oque(const Problema& problema);
// Where and what: "Offset 70000: o espaço vai até o byte 70023, fora da imagem (70.560 bytes)"
// ("Linha 2: ..." when the Offset cannot be read), as tabelas::onde places an entry.
std::string descreve(const Problema& problema);

// The slot at raw position `offset` of `tamanho` bytes, which runs past the end of an image of
// `tamanhoDaImagem` bytes: the problem that names the last byte it would reach and the size.
Problema alemDoFim(std::int64_t offset, std::int64_t tamanho, std::int64_t tamanhoDaImagem);

// The characters of a Windows-1252 translation that the double-byte kind drops, each once, in
// the order they first appear; with a catalogue's `tabelas`, those they do not write either.
[[nodiscard]] std::string caracteresDescartados(
    const std::string& texto, const funcoes::TabelasDoCodec& tabelas = funcoes::TabelasDoCodec::nenhuma());

// Why a slot of `tamanho` bytes at `offset` cannot be written into the open `imagem`, if it
// cannot.
[[nodiscard]] std::optional<Problema> defeitoDoEspaco(const funcoes::ArquivoIso& imagem,
                                                      std::int32_t offset, std::int32_t tamanho);
// Why a stored translation cannot be written as it stands, if it cannot: malformed UTF-8
// would reach the image as '?'.
[[nodiscard]] std::optional<Problema> defeitoDoTexto(const catalogo::Campo& texto);
// Why a hex byte string of an original text cannot be written, if it cannot.
[[nodiscard]] std::optional<Problema> defeitoDoHex(const std::string& hex);

// The warning for a translation of kind `tipo` whose control codes (the catalogue's `tabelas`)
// are not those of the game's own bytes `original` for its slot (their padding left out): the
// codes it lacks and those it has more of, in any order. Nothing when they agree.
[[nodiscard]] std::optional<Problema> codigosDiferentes(const std::string& traducao,
                                                        const std::string& original,
                                                        std::uint8_t tipo,
                                                        const funcoes::TabelasDoCodec& tabelas);

// What a slot of the open `imagem` holds now: the game's bytes (`doJogo`, when known), the
// translation `hex` as a pass writes it (padded with spaces or with zeros; no `hex` for a slot
// not translated yet), something else, or nothing that can be told (no original known, not
// translated).
enum class Estado { Original, Traduzido, Alterado, Desconhecido };
Estado estadoNaImagem(funcoes::ArquivoIso& imagem, std::int32_t offset, std::int32_t tamanho,
                      const std::optional<std::string>& hex,
                      const std::optional<std::string>& doJogo);
// The same for a slot of a block, whose text moves with the block: read where the first of its
// `ponteiros` points, its original text (`original`: the bytes without their terminators), its
// translation's bytes (`traducao`), each followed by the block's terminator, or something else.
Estado estadoNoBloco(funcoes::ArquivoIso& imagem, const blocos::Bloco& bloco,
                     std::span<const ponteiros::Registro> ponteiros, std::int64_t offset,
                     const std::optional<std::string>& traducao,
                     const std::optional<std::string>& original);

struct Relatorio {
    std::vector<Problema> problemas;
    std::vector<Problema> avisos;  // what may be meant, but is worth a look
    std::size_t entradas = 0;      // entries checked
    // The slots by what the image holds now: the game's original bytes; the entry's translation
    // as a pass writes it (padded with spaces or with zeros); something else (a problem). A
    // slot that cannot be read, or whose original is unknown and is not translated, is in none.
    std::size_t originais = 0;
    std::size_t traduzidos = 0;
    std::size_t alterados = 0;
    // The entries by their translation: not translated yet (Texto NULL), and erased on purpose
    // (an empty Texto, which a pass writes as padding).
    std::size_t semTraducao = 0;
    std::size_t apagados = 0;
    // With the other language's table: the slots that hold its translation, as a pass of that
    // language leaves them; not counted as changed, nor as a problem.
    std::size_t daOutraLingua = 0;
};

// Every problem of the entries of the table that ADOQuery1 shows (in Offset order), in the
// table's order, and then the overlaps, with what each slot holds; with the image's files
// (`arquivos`), the slots that lie in none or run past the end of theirs, as warnings. It walks
// the table and Orig once, forward, and holds neither: ADOQuery1 may be a forward reading.
// Translations are encoded with the catalogue's tables. Needs `imagem` open. With `outraLingua`
// (0 port, 1 Esp), a slot that holds that table's translation is told apart from one changed by
// something else.
Relatorio verifica(catalogo::Catalogo& catalogo, funcoes::ArquivoIso& imagem,
                   const disco::Mapa* arquivos = nullptr,
                   std::optional<int> outraLingua = std::nullopt);

}  // namespace verificacao
