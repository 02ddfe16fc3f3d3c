// Patches to share a translation: PPF 3.0 (the disc patchers' and emulators' format) and BPS,
// made from two images or applied to one, with the checks that keep a patch off the wrong
// base.
//
// PPF 3.0: a 60-byte header ("PPF30", method 2, a 50-byte description, image type 0 = BIN,
// the block-check flag, the undo flag, a zero byte), then, with the block check, the 1024
// bytes of the base at 0x9320; then records of a little-endian 64-bit offset, a length of
// 1..255 and the new bytes (and as many original bytes with undo data); and optionally a
// FILE_ID.DIZ trailer. BPS ("BPS1"): variable-length numbers for the source size, the target
// size and the metadata, the four actions, then the CRC32s of source, target and patch.
// xdelta (VCDIFF, RFC 3284) is made and applied by Debian's xdelta3 program: without secondary
// compression, so that every applier reads it, and with a source window as large as the image
// (as xdelta3 allows: up to 2 GiB), so that a patch is not as large as the disc.
//
// Guarantees: a patch file is written whole or not at all (arquivo.h). An application checks
// the patch and the base before it writes anything; into a new file it is whole or absent, in
// place it is one pass of funcoes::arqiso (all or nothing, also when killed). On failure:
// funcoes::Erro with a message that says what differs, and nothing written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace remendos {

enum class Formato { Ppf, Bps, Xdelta };

// The format that a patch's file name ends in (.ppf, .bps, .xdelta, .vcdiff), or nothing.
std::optional<Formato> formatoDoNome(const std::string& caminho);
std::string nomeDoFormato(Formato formato);

struct OpcoesDeCriacao {
    Formato formato = Formato::Ppf;
    std::string descricao;  // PPF: the first 50 bytes; BPS: the metadata
    bool desfazer = true;   // PPF: the original bytes too, so that the patch can be taken off
    std::string diz = {};   // PPF: a FILE_ID.DIZ text after the records, when not empty
};

// What a patch holds.
struct Resumo {
    Formato formato = Formato::Ppf;
    std::string descricao;
    std::int64_t registros = 0;  // PPF records; BPS actions
    std::int64_t bytes = 0;      // bytes the patch writes; for xdelta, the patch's own size
    // PPF
    bool verificacaoDeBloco = false;
    bool desfazer = false;
    std::string diz;
    // BPS
    std::int64_t tamanhoOrigem = 0;
    std::int64_t tamanhoDestino = 0;
    std::uint32_t crcOrigem = 0;
    std::uint32_t crcDestino = 0;
};

// The patch from `original` to `modificada` into `saida` (an existing file only when
// `sobrescreve`), each image read once, in order. PPF needs images of one size.
Resumo cria(const std::string& original, const std::string& modificada, const std::string& saida,
            const OpcoesDeCriacao& opcoes, bool sobrescreve = false);

// The PPF patch of what a pass would write (funcoes::ArquivoIso::simulaGravacoes): `setores`,
// by number, each as the pass left it, against `imagem` as it is; only those sectors are read.
Resumo criaDeSetores(const std::string& imagem, const std::map<std::int64_t, std::string>& setores,
                     const std::string& saida, const OpcoesDeCriacao& opcoes,
                     bool sobrescreve = false);

// What `remendo` holds, after checking that it is whole.
Resumo le(const std::string& remendo);

// Applies `remendo` to `imagem`: into the file `saida` (an existing one only when
// `sobrescreve`, and never the image itself), or in place when there is none.
Resumo aplica(const std::string& imagem, const std::string& remendo,
              const std::optional<std::string>& saida, bool sobrescreve = false);

// Takes a PPF patch with undo data back off `imagem`, in place.
Resumo desfaz(const std::string& imagem, const std::string& remendo);

}  // namespace remendos
