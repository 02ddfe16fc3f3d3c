// Checking and recomputing the error correction of every sector of a 700 MB image, each
// against reading the same file over as many threads in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "area_grande.h"
#include "comparacao.h"
#include "disco/edc.h"
#include "disco/imagem.h"
#include "disco/setores.h"

namespace {

constexpr std::int64_t kSetores = 700LL * 1024 * 1024 / funcoes::kTamanhoSetor;
constexpr double kVazaoRelativaMinima = 0.3;

// An image of Mode 2 Form 1 sectors with valid EDC and ECC and varied data.
struct ImagemGrande {
    std::filesystem::path caminho =
        std::filesystem::temp_directory_path() / "remendo-bench-edc.bin";
    ImagemGrande() {
        const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        std::vector<unsigned char> bloco(256 * funcoes::kTamanhoSetor);
        for (std::int64_t primeiro = 0; primeiro < kSetores; primeiro += 256) {
            const std::int64_t n = std::min<std::int64_t>(256, kSetores - primeiro);
            for (std::int64_t k = 0; k < n; ++k) {
                unsigned char* s = bloco.data() + k * funcoes::kTamanhoSetor;
                std::fill(s, s + funcoes::kTamanhoSetor, 0);
                std::fill(s + 1, s + 11, 0xFF);
                s[15] = 2;
                s[18] = s[22] = 0x08;
                for (int d = 0; d < 2048; ++d)
                    s[24 + d] = static_cast<unsigned char>((primeiro + k) * 31 + d);
                edc::recalcula(s);
            }
            if (::pwrite(fd, bloco.data(), n * funcoes::kTamanhoSetor,
                         primeiro * funcoes::kTamanhoSetor) < 0)
                std::abort();
        }
        ::close(fd);
    }
    ~ImagemGrande() { std::filesystem::remove(caminho); }
};

// The whole file read in 1 MB blocks over as many threads as the error correction uses.
void leTudo(const std::filesystem::path& caminho) {
    const int fd = ::open(caminho.c_str(), O_RDONLY);
    const auto tamanho = static_cast<std::int64_t>(std::filesystem::file_size(caminho));
    const std::int64_t partes = std::max<std::int64_t>(1, std::thread::hardware_concurrency());
    std::vector<std::thread> leitores;
    for (std::int64_t parte = 0; parte < partes; ++parte)
        leitores.emplace_back([&, parte] {
            std::vector<char> bloco(1 << 20);
            const std::int64_t fim = (parte + 1) * tamanho / partes;
            for (std::int64_t p = parte * tamanho / partes; p < fim;
                 p += static_cast<std::int64_t>(bloco.size()))
                benchmark::DoNotOptimize(::pread(fd, bloco.data(), bloco.size(), p));
        });
    for (auto& leitor : leitores)
        leitor.join();
    ::close(fd);
}

struct Cenario {
    ImagemGrande imagem;
    funcoes::ArquivoIso arquivo;
    std::vector<std::int64_t> todos = std::vector<std::int64_t>(kSetores);
    Cenario() {
        arquivo.atribui(imagem.caminho.string());
        arquivo.abre();
        std::iota(todos.begin(), todos.end(), 0);
    }
};

Cenario& cenario() {
    static Cenario c;
    return c;
}

void relataVazao(benchmark::State& state) {
    const double mb = static_cast<double>(kSetores * funcoes::kTamanhoSetor) / (1024 * 1024);
    state.counters["leitura_MBps"] = mb / state.counters["chao_s"];
    state.counters["edc_MBps"] = mb / state.counters["trabalho_s"];
}

// Every sector checked. Target: at least 0.3 times the read's throughput.
void BM_verificaTudo(benchmark::State& state) {
    Cenario& c = cenario();
    bancada::compara(
        state, {1 / kVazaoRelativaMinima}, [&] { leTudo(c.imagem.caminho); },
        [&] {
            if (!edc::verificaImagem(c.arquivo).empty()) state.SkipWithError("setor inválido");
        });
    relataVazao(state);
}

// Every sector recomputed (all valid already, so nothing is written). Target: at least 0.3
// times the read's throughput.
void BM_corrigeTudo(benchmark::State& state) {
    Cenario& c = cenario();
    bancada::compara(
        state, {1 / kVazaoRelativaMinima}, [&] { leTudo(c.imagem.caminho); },
        [&] {
            if (edc::corrigeSetores(c.arquivo, c.todos) != 0) state.SkipWithError("setor inválido");
        });
    relataVazao(state);
}

// The peak memory of `remendo-cli edc --corrigir` over the whole 700 MB image against the same
// over its first 10,000 sectors (enough for every core to work). Target: at most twice as
// much: it works a block at a time.
void BM_memoriaDaCorrecao(benchmark::State& state) {
    constexpr std::size_t kSetoresDaPequena = 10'000;
    Cenario& c = cenario();
    const std::filesystem::path pequena = c.imagem.caminho.string() + ".pequena";
    {
        const std::string inicio = [&] {
            std::string bytes(kSetoresDaPequena * funcoes::kTamanhoSetor, '\0');
            c.arquivo.le(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
            return bytes;
        }();
        const int fd = ::open(pequena.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, inicio.data(), inicio.size()) < 0) std::abort();
        ::close(fd);
    }
    const auto pasta = std::filesystem::temp_directory_path();
    bancada::comparaPicos(state, pasta, {"edc", c.imagem.caminho.string(), "--corrigir", "--sim"},
                          {"edc", pequena.string(), "--corrigir", "--sim"}, 2);
    std::filesystem::remove(pequena);
}

// `remendo-cli edc IMAGEM --corrigir` over the whole 700 MB image, the program run, against a
// copy of the image into a new file in 1 MB blocks. Every sector is valid, as in an image whose
// touched sectors were recomputed when they were written, so the pass rewrites nothing.
// Target: at most 1.5 times the copy.
void BM_corrigirContraCopia(benchmark::State& state) {
    Cenario& c = cenario();
    const std::filesystem::path copia = c.imagem.caminho.string() + ".copia";
    bancada::compara(
        state, {1.5},
        [&] {
            const int de = ::open(c.imagem.caminho.c_str(), O_RDONLY);
            const int para = ::open(copia.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::vector<char> bloco(1 << 20);
            for (ssize_t n; (n = ::read(de, bloco.data(), bloco.size())) > 0;)
                benchmark::DoNotOptimize(::write(para, bloco.data(), static_cast<std::size_t>(n)));
            ::close(para);
            ::close(de);
        },
        [&] {
            if (!bancada::executaCli(c.imagem.caminho.parent_path(),
                                     {"edc", c.imagem.caminho.string(), "--corrigir", "--sim"})
                     .sucesso)
                state.SkipWithError("falhou");
        });
    std::filesystem::remove(copia);
}

// `remendo-cli edc IMAGEM --corrigir` over a 700 MB image whose every sector needs it (a data
// byte changed after its EDC and ECC were computed), against a durable copy of the image (a
// copy in 1 MB blocks, synced), as the correction's pass must leave it durable too. The image is
// put back before each run, untimed. Target: at most twice the copy.
void BM_corrigirTudoVencido(benchmark::State& state) {
    Cenario& c = cenario();
    const std::filesystem::path vencida = c.imagem.caminho.string() + ".vencida";
    const std::filesystem::path trabalho = c.imagem.caminho.string() + ".corrigida";
    const std::filesystem::path copia = c.imagem.caminho.string() + ".copia";
    {
        const int de = ::open(c.imagem.caminho.c_str(), O_RDONLY);
        const int para = ::open(vencida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> bloco(256 * funcoes::kTamanhoSetor);
        for (ssize_t n; (n = ::read(de, bloco.data(), bloco.size())) > 0;) {
            for (ssize_t k = 0; k + 100 < n; k += funcoes::kTamanhoSetor)
                bloco[static_cast<std::size_t>(k) + 100] ^= 0x5A;
            if (::write(para, bloco.data(), static_cast<std::size_t>(n)) != n) std::abort();
        }
        ::close(para);
        ::close(de);
    }
    const auto copiaDuravel = [](const std::filesystem::path& de_,
                                 const std::filesystem::path& para_, bool sincroniza) {
        const int de = ::open(de_.c_str(), O_RDONLY);
        const int para = ::open(para_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char> bloco(1 << 20);
        for (ssize_t n; (n = ::read(de, bloco.data(), bloco.size())) > 0;)
            benchmark::DoNotOptimize(::write(para, bloco.data(), static_cast<std::size_t>(n)));
        if (sincroniza) ::fdatasync(para);
        ::close(para);
        ::close(de);
    };
    bancada::compara(
        state, {2}, [&] { copiaDuravel(vencida, copia, true); },
        [&] {
            if (!bancada::executaCli(c.imagem.caminho.parent_path(),
                                     {"edc", trabalho.string(), "--corrigir", "--sim"})
                     .sucesso)
                state.SkipWithError("falhou");
        },
        [&] { copiaDuravel(vencida, trabalho, true); });
    for (const auto& caminho : {vencida, trabalho, copia})
        std::filesystem::remove(caminho);
}

BENCHMARK(BM_verificaTudo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_corrigeTudo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_corrigirContraCopia)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_corrigirTudoVencido)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_memoriaDaCorrecao)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
