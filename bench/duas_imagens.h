// Two 700 MB images for the patch benchmarks: the original of varied bytes, and the translated
// one, the same with a few thousand short runs changed; made once, shared by every benchmark.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "disco/somas.h"

namespace bancada {

inline constexpr std::int64_t kTamanho = 700LL * 1024 * 1024;
inline constexpr int kMudancas = 3000;

// The original of varied bytes, and the translated one: the same with short runs changed.
struct DuasImagens {
    std::filesystem::path pasta = std::filesystem::temp_directory_path();
    std::filesystem::path original = pasta / "remendo-bench-a.bin";
    std::filesystem::path modificada = pasta / "remendo-bench-b.bin";
    std::filesystem::path remendo = pasta / "remendo-bench.ppf";

    DuasImagens() {
        std::vector<char> bloco(1 << 20);
        std::uint64_t estado = 0x9E3779B97F4A7C15ULL;
        const int a = ::open(original.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        const int b = ::open(modificada.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        for (std::int64_t p = 0; p < kTamanho; p += static_cast<std::int64_t>(bloco.size())) {
            for (std::size_t k = 0; k < bloco.size(); k += 8) {  // xorshift64
                estado ^= estado << 13, estado ^= estado >> 7, estado ^= estado << 17;
                std::memcpy(bloco.data() + k, &estado, 8);
            }
            if (::pwrite(a, bloco.data(), bloco.size(), p) < 0 ||
                ::pwrite(b, bloco.data(), bloco.size(), p) < 0)
                std::abort();
        }
        const std::vector<std::int64_t> onde = posicoesDasMudancas();
        for (int k = 0; k < kMudancas; ++k) {
            const std::string texto = mudanca(k);
            if (::pwrite(b, texto.data(), texto.size(), onde[static_cast<std::size_t>(k)]) < 0)
                std::abort();
        }
        // Settled on the disk before anything is timed: the patch's own sync would otherwise
        // wait for the writeback of 1.4 GB.
        if (::fsync(a) != 0 || ::fsync(b) != 0) std::abort();
        ::close(a);
        ::close(b);
    }
    // Where the translated image differs from the original, and the bytes of each change.
    static std::vector<std::int64_t> posicoesDasMudancas() {
        std::mt19937_64 onde(3);
        std::vector<std::int64_t> posicoes;
        for (int k = 0; k < kMudancas; ++k)
            posicoes.push_back(static_cast<std::int64_t>(onde() % (kTamanho - 64)));
        return posicoes;
    }
    static std::string mudanca(int k) { return "TRADUZIDO " + std::to_string(k); }
    ~DuasImagens() {
        for (const auto& f : {original, modificada, remendo})
            std::filesystem::remove(f);
    }
};

// Both files read through, in blocks as large as the patch maker's; with their CRC32s when
// asked (a BPS patch holds them).
inline void leAsDuas(const DuasImagens& d, bool comCrc = false) {
    std::vector<char> bloco(1 << 20);
    for (const auto& caminho : {d.original, d.modificada}) {
        const int fd = ::open(caminho.c_str(), O_RDONLY);
        std::uint32_t crc = 0;
        for (std::int64_t p = 0; p < kTamanho; p += static_cast<std::int64_t>(bloco.size())) {
            benchmark::DoNotOptimize(::pread(fd, bloco.data(), bloco.size(), p));
            if (comCrc) crc = somas::crc32(crc, bloco.data(), bloco.size());
        }
        benchmark::DoNotOptimize(crc);
        ::close(fd);
    }
}

// The images, made when first asked for.
inline const DuasImagens& duasImagens() {
    static const DuasImagens d;
    return d;
}

}  // namespace bancada
