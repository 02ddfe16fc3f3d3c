// Verifying and fixing the error correction of every sector of a 700 MB image, against reading
// the same file in the same run. Target: at least 0.3 times the reading's throughput.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "comparacao.h"
#include "edc.h"
#include "funcoes.h"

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

void leTudo(const std::filesystem::path& caminho) {
    const int fd = ::open(caminho.c_str(), O_RDONLY);
    std::vector<char> bloco(1 << 20);
    for (off_t p = 0; ::pread(fd, bloco.data(), bloco.size(), p) > 0;
         p += static_cast<off_t>(bloco.size())) {
    }
    ::close(fd);
}

void BM_verificaECorrigeTudo(benchmark::State& state) {
    ImagemGrande imagem;
    funcoes::ArquivoIso arquivo;
    arquivo.atribui(imagem.caminho.string());
    arquivo.abre();
    std::vector<std::int64_t> todos(kSetores);
    std::iota(todos.begin(), todos.end(), 0);
    bancada::compara(
        state, {1 / kVazaoRelativaMinima}, [&] { leTudo(imagem.caminho); },
        [&] {
            if (!edc::verificaImagem(arquivo).empty()) state.SkipWithError("setor inválido");
            edc::corrigeSetores(arquivo, todos);
        });
    const double mb = static_cast<double>(kSetores * funcoes::kTamanhoSetor) / (1024 * 1024);
    state.counters["leitura_MBps"] = mb / state.counters["chao_s"];
    state.counters["edc_MBps"] = mb / state.counters["trabalho_s"];
    state.counters["vazao_relativa"] = 1.0 / state.counters["razao"];
}

BENCHMARK(BM_verificaECorrigeTudo)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
