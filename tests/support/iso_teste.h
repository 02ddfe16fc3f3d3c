// Raw disc images with an ISO 9660 volume, for tests: the folder's files put in a volume by
// genisoimage, each 2048-byte sector then framed as a raw Mode 2 Form 1 sector with its
// error correction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace teste {

// A raw image of the data bytes `dados`, 2048 to a sector (the last one filled with zeros):
// each framed as a Mode 2 sector with its disc address and error correction, Form 1 except the
// sectors listed in `forma2`.
std::string imagemBruta(const std::string& dados, const std::set<std::int64_t>& forma2 = {});

// Makes `imagem` from the files below `pasta`; `opcoes` are more options of genisoimage ("-D"
// for folders deeper than 8 levels).
void criaImagemComVolume(const std::filesystem::path& pasta, const std::filesystem::path& imagem,
                         const std::string& opcoes = "");

// The directory record of a file or folder in a raw image's volume, found by walking the tree
// from the volume descriptor: "/" is the root's own record there, "/A/B" the record of B in A.
struct Registro {
    std::size_t posicao;  // of the record's first byte in the raw image
    std::uint32_t lba;    // its extent
    std::uint32_t tamanho;
    bool pasta;
};
// Throws std::runtime_error when there is no such record.
Registro registroDe(const std::string& bruto, const std::string& caminho);
// Rewrites the record at `registro.posicao` with the extent, size and kind of `registro`, and
// the error correction of its sector.
void mudaRegistro(std::string& bruto, const Registro& registro);

}  // namespace teste
