// Finding text over a 700 MB image of random data with texts spread through it, against
// reading the same data bytes over as many threads in the same run: on all cores, and on one.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "area_grande.h"
#include "base/paralelo.h"
#include "comparacao.h"
#include "disco/alinhado.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "texto/descoberta.h"

namespace {

constexpr std::int64_t kSetores = 700LL * 1024 * 1024 / funcoes::kTamanhoSetor;
constexpr std::int64_t kSetoresPorBloco = 256;

// Mode 2 Form 1 sectors of random data, with a single-byte and a double-byte text in every
// second sector. Their error correction is left out: the scan does not read it.
std::string setores(std::int64_t primeiro, std::int64_t n, std::uint64_t& estado) {
    static const std::string kSimples = std::string("Memory card not found.") + '\0';
    static const std::string kDuplo =
        "\x82\xA0\x83\x41\x81\x48\x0A\x82\x60\x20\x81\x49" + std::string(2, '\0');
    std::string bloco(static_cast<std::size_t>(n * funcoes::kTamanhoSetor), '\0');
    for (std::int64_t k = 0; k < n; ++k) {
        char* s = bloco.data() + k * funcoes::kTamanhoSetor;
        std::memset(s + 1, 0xFF, 10);
        s[15] = 2;
        s[18] = s[22] = 0x08;
        for (int d = 0; d < 2048; d += 8) {  // xorshift64
            estado ^= estado << 13, estado ^= estado >> 7, estado ^= estado << 17;
            std::memcpy(s + 24 + d, &estado, 8);
        }
        if ((primeiro + k) % 2 == 0) {
            std::memcpy(s + 24 + 100 + (primeiro + k) % 1000, kSimples.data(), kSimples.size());
            std::memcpy(s + 24 + 1200 + (primeiro + k) % 800, kDuplo.data(), kDuplo.size());
        }
    }
    return bloco;
}

// The name of a temporary file of this run alone: two runs of the benchmarks at once share none.
std::string nomeDaCorrida(const std::string& nome) {
    return "remendo-bench-" + std::to_string(::getpid()) + "-" + nome;
}

struct ImagemComTextos {
    std::filesystem::path caminho =
        std::filesystem::temp_directory_path() / nomeDaCorrida("descoberta.bin");
    ImagemComTextos() {
        const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        std::uint64_t estado = 88172645463325252ULL;
        for (std::int64_t primeiro = 0; primeiro < kSetores; primeiro += kSetoresPorBloco) {
            const std::int64_t n = std::min(kSetoresPorBloco, kSetores - primeiro);
            const std::string bloco = setores(primeiro, n, estado);
            if (::pwrite(fd, bloco.data(), bloco.size(), primeiro * funcoes::kTamanhoSetor) < 0)
                std::abort();
        }
        ::close(fd);
    }
    ~ImagemComTextos() { std::filesystem::remove(caminho); }
};

ImagemComTextos& imagem() {
    static ImagemComTextos i;
    return i;
}

// Every data byte of the image read, over one thread per core, in blocks as large as the
// scan's, each data area copied out as the scan does before it looks at it.
void leDados(const std::filesystem::path& caminho) {
    const int fd = ::open(caminho.c_str(), O_RDONLY);
    const auto partes = static_cast<std::int64_t>(paralelo::nucleos());
    std::vector<std::thread> leitores;
    for (std::int64_t parte = 0; parte < partes; ++parte)
        leitores.emplace_back([&, parte] {
            // Page-aligned, as the scan's own buffer is: the kernel copies faster into it.
            const funcoes::BufferAlinhado bruto =
                funcoes::bufferAlinhado(1024 * funcoes::kTamanhoSetor);
            std::vector<char> dados(1024 * 2048);
            const std::int64_t fim = (parte + 1) * kSetores / partes;
            for (std::int64_t s = parte * kSetores / partes; s < fim; s += 1024) {
                const std::int64_t n = std::min<std::int64_t>(1024, fim - s);
                if (::pread(fd, bruto.get(), n * funcoes::kTamanhoSetor,
                            s * funcoes::kTamanhoSetor) < 0)
                    std::abort();
                for (std::int64_t k = 0; k < n; ++k)
                    std::memcpy(dados.data() + k * 2048,
                                bruto.get() + k * funcoes::kTamanhoSetor + 24, 2048);
                benchmark::DoNotOptimize(dados.data());
            }
        });
    for (auto& leitor : leitores)
        leitor.join();
    ::close(fd);
}

std::size_t descobre(const std::filesystem::path& caminho) {
    funcoes::ArquivoIso iso;
    iso.atribui(caminho.string());
    iso.abreParaLer();
    std::size_t achados = 0;
    descoberta::procura(iso, std::nullopt, {}, [&](const descoberta::Achado&) { ++achados; });
    return achados;
}

// The scan against the read, as long as the texts put there are all found.
void comparaDescoberta(benchmark::State& state, double razaoMaxima) {
    const auto& caminho = imagem().caminho;
    bancada::compara(
        state, {razaoMaxima}, [&] { leDados(caminho); },
        [&] {
            if (descobre(caminho) < static_cast<std::size_t>(kSetores))
                state.SkipWithError("textos não encontrados");
        });
}

// Target: at most twice the read's time.
void BM_descobrir(benchmark::State& state) {
    comparaDescoberta(state, 2);
}

// The same on one core: the process's threads held to one CPU, both sides. Reported only.
void BM_descobrirNumNucleo(benchmark::State& state) {
    cpu_set_t antes, um;
    sched_getaffinity(0, sizeof antes, &antes);
    CPU_ZERO(&um);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &antes)) {
            CPU_SET(cpu, &um);
            break;
        }
    sched_setaffinity(0, sizeof um, &um);
    comparaDescoberta(state, std::numeric_limits<double>::infinity());
    sched_setaffinity(0, sizeof antes, &antes);
}

// The peak memory of `remendo-cli descobrir` over the whole image against the same over its
// first 40,000 sectors: enough blocks for every thread and the window of blocks ahead, so that
// both runs hold as many buffers. Target: at most twice as much: it streams.
void BM_memoriaDaDescoberta(benchmark::State& state) {
    constexpr std::int64_t kSetoresDaPequena = 40'000;
    const auto& caminho = imagem().caminho;
    const std::filesystem::path pequena = caminho.string() + ".pequena";
    std::filesystem::copy_file(caminho, pequena, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(pequena, kSetoresDaPequena * funcoes::kTamanhoSetor);
    const auto pasta = std::filesystem::temp_directory_path();
    const std::string semCatalogo = (pasta / nomeDaCorrida("sem-catalogo.dat")).string();
    bancada::comparaPicos(state, pasta, {"--catalogo", semCatalogo, "descobrir", caminho.string()},
                          {"--catalogo", semCatalogo, "descobrir", pequena.string()}, 2);
    std::filesystem::remove(pequena);
}

BENCHMARK(BM_descobrir)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_descobrirNumNucleo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_memoriaDaDescoberta)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
