// Patches to share a translation, made from two images or applied to one, with the checks that
// keep a patch off the wrong base: the entry points, which pick the format and hand it the work.
// The formats are PPF 3.0 (ppf.cpp), BPS (bps.cpp) and xdelta (xdelta.cpp, through Debian's
// xdelta3 program), each a class of formato.h, all of them in the list of registro.h.
//
// Needs: images and patches that exist; the program xdelta3 for xdelta patches. Guarantees: a patch
// file is written whole or not at all, and only where its arquivo::Destino allows (arquivo.h). An
// application checks the patch and the base before it writes anything; into a new file it is whole
// or absent, in place it is one pass over a file object of its own (all or nothing, also when
// killed; refused while another pass holds the image), and the program's image, funcoes::arqiso, is
// never touched. On failure: funcoes::Erro with a message that says what differs, and nothing
// written.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/progresso.h"
#include "disco/arquivo.h"
#include "disco/somas.h"

namespace remendos {

// A format, by its place in the registry (registro.h). The formats that code names have a name
// here, at their place; one that only the registry's readers reach needs none.
enum class Formato { Ppf, Bps, Xdelta };

// The format whose endings a patch's file name ends in (any case), or nothing.
std::optional<Formato> formatoDoNome(const std::string& caminho);
// Its name in messages: "PPF 3.0", "BPS", "xdelta (VCDIFF)".
std::string nomeDoFormato(Formato formato);

// The bytes of a description that a PPF keeps, in Windows-1252.
inline constexpr std::size_t kDescricaoDoPpf = 50;

// How far a long read has gone: bytes read of the total.
using Progresso = funcoes::Progresso;

struct OpcoesDeCriacao {
    Formato formato = Formato::Ppf;
    std::string descricao;  // in UTF-8. PPF: the first 50 bytes; BPS: the metadata
    bool desfazer = true;   // PPF: the original bytes too, so that the patch can be taken off
    std::string diz = {};   // PPF: a FILE_ID.DIZ text after the records, when not empty
    bool somas = false;     // the sums of both images too, in the same read as the patch
    Progresso progresso = {};  // as the modified image is read, where the format reads it here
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
    // Of a patch made with OpcoesDeCriacao::somas: the sums of the original and the modified
    // image; of an application that asked for them: of the image before and of the result.
    std::optional<somas::Somas> somasDaOriginal;
    std::optional<somas::Somas> somasDaModificada;
};

// The patch from `original` to `modificada` into `saida` (where its rule allows, and never
// over either image), each image read once, in order. PPF needs images of one size.
Resumo cria(const std::string& original, const std::string& modificada,
            const arquivo::Destino& saida, const OpcoesDeCriacao& opcoes);

// The patch of what a pass would write (funcoes::ArquivoIso::simulaGravacoes): `setores`, by
// number, each as the pass left it, against `imagem` as it is; only those sectors are read.
// Only a format that can (FormatoDeRemendo::deSetores, PPF) makes it; the others are refused.
// `saida` is never the image.
Resumo criaDeSetores(const std::string& imagem, const std::map<std::int64_t, std::string>& setores,
                     const arquivo::Destino& saida, const OpcoesDeCriacao& opcoes);

// What `remendo` holds, after checking that it is whole; its format comes from its first bytes,
// as for `aplica` and `desfaz`.
Resumo le(const std::string& remendo);

// Applies `remendo` to `imagem`: into `saida` (where its rule allows, and never over the image
// or the patch), or in place when there is none. With `somas`, the sums of the image before
// (somasDaOriginal) and of the result (somasDaModificada), in the reads it makes anyway where
// it can. `progresso` is told how far the reads of the images have gone, as one count over
// them all.
Resumo aplica(const std::string& imagem, const std::string& remendo,
              const std::optional<arquivo::Destino>& saida, bool somas = false,
              const Progresso& progresso = {});

// Takes a patch with undo data (PPF's) back off `imagem`, in place; `somas` and `progresso` as
// for aplica.
Resumo desfaz(const std::string& imagem, const std::string& remendo, bool somas = false,
              const Progresso& progresso = {});

}  // namespace remendos
