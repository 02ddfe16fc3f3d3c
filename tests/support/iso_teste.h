// Raw disc images with an ISO 9660 volume, for tests: the folder's files put in a volume by
// genisoimage, each 2048-byte sector then framed as a raw Mode 2 Form 1 sector with its
// error correction.
#pragma once

#include <filesystem>
#include <string>

namespace teste {

// Makes `imagem` from the files below `pasta`.
void criaImagemComVolume(const std::filesystem::path& pasta, const std::filesystem::path& imagem);

}  // namespace teste
