// The disc's own file system: the ISO 9660 volume of a raw image (2352-byte sectors, the
// program's "ISO"), read with libiso9660. A file's bytes lie in the data areas of its sectors:
// 2048 a sector for Mode 2 Form 1 files, 2324 for Form 2 (XA) ones.
//
// On failure: an image without an ISO 9660 volume gives nothing (not an error: the other
// commands work on it without file names); an image that cannot be read raises funcoes::Erro.
// A volume whose tree of folders cannot be walked (a folder that is its own ancestor, or
// another's copy, folders too deep, more entries than a disc holds) is refused by `arquivos`
// with the kArvoreInvalida message, and is no volume for `mapaDe`, which says why to the
// warning it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mensagens.h"

namespace disco {

struct Arquivo {
    std::string caminho;   // from the root, "/DADOS/TEXTOS.BIN"
    std::int64_t lba;      // its first sector
    std::int64_t tamanho;  // in bytes
    std::int64_t inicio;   // the raw position of its first byte
    std::int64_t fim;      // the raw position of its last byte (inicio - 1 for an empty file)
    bool form2;            // a Mode 2 Form 2 (XA) file
};

// Every file of the image's volume, in the order of their first sectors; nothing for an image
// without one where a raw image of Mode 2 sectors holds it. A tree that cannot be walked raises
// funcoes::Erro.
std::optional<std::vector<Arquivo>> arquivos(const std::string& imagem);

// The raw position of byte `deslocamento` of `arquivo`.
std::int64_t posicaoBruta(const Arquivo& arquivo, std::int64_t deslocamento);

// Where raw positions lie among the files, built once for a whole listing or check.
class Mapa {
public:
    explicit Mapa(std::vector<Arquivo> arquivos);

    struct Lugar {
        const Arquivo* arquivo;     // null when the position is in no file
        std::int64_t deslocamento;  // of the position inside it
    };
    // The file that holds raw position `posicao` (a data-area byte), and where in it.
    Lugar de(std::int64_t posicao) const;
    // The same for the first byte of a slot at `offset`, moved into a data area as a run of
    // bytes there is moved.
    Lugar doEspaco(std::int64_t offset) const;
    const std::vector<Arquivo>& arquivos() const { return arquivos_; }

private:
    std::vector<Arquivo> arquivos_;  // in the order of their first bytes
};

// What a command is told when it goes on without the files' names: the message, in UTF-8.
using Aviso = std::function<void(const std::string&)>;

// The files of the image's volume as a map, or nothing for an image without one; also nothing
// for a tree that cannot be walked, after handing `aviso` (when there is one) the reason,
// worded by `modelo` ("%s" the reason; by default, what a command says).
std::optional<Mapa> mapaDe(const std::string& imagem, const Aviso& aviso = {},
                           std::string_view modelo = mensagens::kSemNomesDosArquivos);

}  // namespace disco
