// What the fuzz targets share: a folder of their own for the files a reader is given, made once
// for the whole run and removed at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

inline const std::filesystem::path& pasta() {
    static const std::filesystem::path feita = [] {
        const char* base = std::getenv("TMPDIR");
        std::string modelo = std::string(base && *base ? base : "/tmp") + "/remendo-fuzz-XXXXXX";
        if (!::mkdtemp(modelo.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(pasta()); });
        return std::filesystem::path(modelo);
    }();
    return feita;
}

// `dados` as the file `nome` of the folder, over what it held; returns its path.
inline std::string grava(const std::string& nome, const std::uint8_t* dados, std::size_t tamanho) {
    const std::filesystem::path caminho = pasta() / nome;
    std::ofstream(caminho, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(dados), static_cast<std::streamsize>(tamanho));
    return caminho.string();
}

inline std::string grava(const std::string& nome, const std::string& dados) {
    return grava(nome, reinterpret_cast<const std::uint8_t*>(dados.data()), dados.size());
}

}  // namespace fuzz
