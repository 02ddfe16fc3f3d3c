// Making patches: from two 700 MB images with a few thousand scattered changes, against reading
// both files in the same run (target: at most 1.5 times); and from a pass over 100,000 slots,
// against the same pass with --sim (target: at most twice).
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "area_grande.h"
#include "base/erro.h"
#include "comparacao.h"
#include "remendos/remendos.h"

namespace {

constexpr std::int64_t kTamanho = 700LL * 1024 * 1024;
constexpr int kMudancas = 3000;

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
        std::mt19937_64 onde(3);
        for (int k = 0; k < kMudancas; ++k) {
            const std::string texto = "TRADUZIDO " + std::to_string(k);
            if (::pwrite(b, texto.data(), texto.size(),
                         static_cast<off_t>(onde() % (kTamanho - 64))) < 0)
                std::abort();
        }
        // Settled on the disk before anything is timed: the patch's own sync would otherwise
        // wait for the writeback of 1.4 GB.
        if (::fsync(a) != 0 || ::fsync(b) != 0) std::abort();
        ::close(a);
        ::close(b);
    }
    ~DuasImagens() {
        for (const auto& f : {original, modificada, remendo})
            std::filesystem::remove(f);
    }
};

// Both files read through, in blocks as large as the patch maker's.
void leAsDuas(const DuasImagens& d) {
    std::vector<char> bloco(1 << 20);
    for (const auto& caminho : {d.original, d.modificada}) {
        const int fd = ::open(caminho.c_str(), O_RDONLY);
        for (std::int64_t p = 0; p < kTamanho; p += static_cast<std::int64_t>(bloco.size()))
            benchmark::DoNotOptimize(::pread(fd, bloco.data(), bloco.size(), p));
        ::close(fd);
    }
}

void BM_remendoDeDuasImagens(benchmark::State& state) {
    static DuasImagens d;
    const auto formato = static_cast<remendos::Formato>(state.range(0));
    bancada::compara(
        state, {1.5}, [&] { leAsDuas(d); },
        [&] {
            remendos::cria(d.original.string(), d.modificada.string(),
                           arquivo::Destino(d.remendo.string(), true, ""), {formato, "", true});
        });
}

// A pass over 100,000 slots: as a patch, against writing them with --sim.
void BM_remendoDaPassagem(benchmark::State& state) {
    static bancada::AreaGrande area(100'000, 300LL * 1024 * 1024);
    const std::string imagem = area.imagem.string();
    bancada::compara(
        state, {2},
        [&] {
            if (!bancada::executaCli(area, {"gravar", imagem, "--sim"}).sucesso)
                state.SkipWithError("falhou");
        },
        [&] {
            if (!bancada::executaCli(area, {"gravar", imagem, "--remendo", "p.ppf"}).sucesso)
                state.SkipWithError("falhou");
            std::filesystem::remove(area.pasta / "p.ppf");
        });
}

BENCHMARK(BM_remendoDeDuasImagens)
    ->Arg(static_cast<int>(remendos::Formato::Ppf))
    ->Arg(static_cast<int>(remendos::Formato::Bps))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_remendoDaPassagem)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
