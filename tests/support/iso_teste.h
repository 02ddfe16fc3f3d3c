// Raw disc images with an ISO 9660 volume, for tests: the folder's files put in a volume by
// genisoimage, each 2048-byte sector then framed as a raw Mode 2 Form 1 sector with its
// error correction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace teste {

// A raw image of the data bytes `dados`, 2048 to a sector (the last one filled with zeros):
// each framed as a Mode 2 sector with its disc address and error correction, Form 1 except the
// sectors listed in `forma2`.
std::string imagemBruta(const std::string& dados, const std::set<std::int64_t>& forma2 = {});

// Makes `imagem` from the files below `pasta`.
void criaImagemComVolume(const std::filesystem::path& pasta, const std::filesystem::path& imagem);

}  // namespace teste
