// Byte runs over a large image against the bare system calls over the same bytes.
//
// Targets: leiso at most 1.3 times its floor (pread), gravaiso at most 1.5 times (pwrite).
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "comparacao.h"
#include "disco/imagem.h"
#include "disco/setores.h"

namespace {

constexpr std::int64_t kTamanhoImagem = 300LL * 1024 * 1024;
constexpr int kSlots = 100'000;

struct Slot {
    std::int32_t inicio;
    std::int32_t tamanho;
    std::int64_t fimBruto;  // one past the last raw byte the run touches
};

// A sparse 300 MB image and 100,000 slots of 8..120 bytes at data-area positions.
struct Cenario {
    std::filesystem::path caminho;
    std::vector<Slot> slots;
    std::vector<std::string> hex;

    Cenario() {
        caminho = std::filesystem::temp_directory_path() / "remendo-bench-imagem.bin";
        const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::ftruncate(fd, kTamanhoImagem) != 0) std::abort();
        ::close(fd);
        // A fixed seed makes one build draw the same slots on every run, so its timings stay
        // comparable.
        std::mt19937 gerador(2352);
        // Drops the partial sector at the end and then the last whole one, so a run that crosses
        // into the next sector still ends inside the file. With 2352-byte sectors the image holds
        // 133,746 whole ones, and starts fall in sectors 0 to 133,744.
        const std::int64_t setores = kTamanhoImagem / funcoes::kTamanhoSetor - 1;
        std::uniform_int_distribution<std::int64_t> setor(0, setores - 1);
        std::uniform_int_distribution<int> dentro(funcoes::kInicioDados, funcoes::kFimDados - 1);
        std::uniform_int_distribution<int> tamanho(8, 120);
        for (int k = 0; k < kSlots; ++k) {
            Slot s{static_cast<std::int32_t>(setor(gerador) * funcoes::kTamanhoSetor +
                                             dentro(gerador)),
                   tamanho(gerador), 0};
            // A run that crosses a sector boundary also spans the raw bytes between two data
            // areas. With 2048 data bytes from byte 24 on, 100 bytes starting 10 before the end of
            // an area span 10 + 304 + 90 = 404 raw bytes.
            s.fimBruto = funcoes::fimDoTrecho(s.inicio, s.tamanho);
            slots.push_back(s);
            hex.push_back(std::string(2 * s.tamanho, 'A'));
        }
    }
    ~Cenario() { std::filesystem::remove(caminho); }
};

Cenario& cenario() {
    // Built on the first call, which both benchmarks make before they time anything, and destroyed
    // at exit, which removes the image.
    static Cenario c;
    return c;
}

// The floor: one positioned system call per slot over its raw span.
void chao(int fd, bool gravando) {
    // Holds the longest span with room to spare: 120 data bytes and one 304-byte gap make 424.
    static std::string bloco(8192, 'A');
    for (const Slot& s : cenario().slots) {
        const auto n = static_cast<std::size_t>(s.fimBruto - s.inicio);
        const ssize_t r = gravando ? ::pwrite(fd, bloco.data(), n, s.inicio)
                                   : ::pread(fd, bloco.data(), n, s.inicio);
        benchmark::DoNotOptimize(r);
    }
}

void BM_leiso(benchmark::State& state) {
    const Cenario& c = cenario();
    // leiso takes no file argument: it works on the shared arqiso, which must be open before the
    // timed calls. The floor has its own descriptor on the same image.
    funcoes::arqiso.atribui(c.caminho.string());
    funcoes::arqiso.abre();
    const int fd = ::open(c.caminho.c_str(), O_RDWR);
    std::string bytes;
    bancada::compara(
        state, {1.3}, [&] { chao(fd, false); },
        [&] {
            for (const Slot& s : c.slots)
                funcoes::leiso(s.inicio, s.tamanho, bytes);
        });
    ::close(fd);
    funcoes::arqiso.fecha();
}

void BM_gravaiso(benchmark::State& state) {
    const Cenario& c = cenario();
    funcoes::arqiso.atribui(c.caminho.string());
    funcoes::arqiso.abre();
    const int fd = ::open(c.caminho.c_str(), O_RDWR);
    bancada::compara(
        state, {1.5}, [&] { chao(fd, true); },
        [&] {
            // hex[k] pairs with slots[k] because one loop fills both; its 2 * tamanho digits stand
            // for tamanho bytes.
            for (std::size_t k = 0; k < c.slots.size(); ++k)
                funcoes::gravaiso(c.slots[k].inicio, c.hex[k]);
        });
    ::close(fd);
    funcoes::arqiso.fecha();
}

BENCHMARK(BM_leiso)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_gravaiso)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
