// Finding the pointers of 100,000 slots in the files of a 700 MB image, against reading the
// same files over as many threads in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/paralelo.h"
#include "comparacao.h"
#include "disco/alinhado.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "disco/setores.h"
#include "trabalho/ponteiros.h"

namespace {

constexpr int kArquivos = 64;
constexpr std::int64_t kSetoresPorArquivo = 4608;  // 9 MB of data each, 694 MB of sectors in all
constexpr int kTextosPorArquivo = 1563;            // 100,032 slots in all
constexpr std::int64_t kInicioDosTextos = 256 << 10;
constexpr std::int64_t kInicioDaTabela = 512 << 10;
constexpr std::int64_t kTamanhoDoTexto = 32;
constexpr std::uint32_t kBase = 0x80010000;  // where every file is loaded; the disc says nothing

// The files: random words (code and data, as far as the search can tell), a block of texts
// and a table of 32-bit addresses to them, each file one after the other from sector 16 on.
struct ImagemComPonteiros {
    std::filesystem::path caminho =
        std::filesystem::temp_directory_path() / "remendo-bench-ponteiros.bin";
    std::vector<disco::Arquivo> arquivos;
    std::vector<ponteiros::Espaco> espacos;

    ImagemComPonteiros() {
        const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        std::uint64_t estado = 88172645463325252ULL;
        std::string dados(static_cast<std::size_t>(kSetoresPorArquivo * 2048), '\0');
        std::string bruto(static_cast<std::size_t>(kSetoresPorArquivo * funcoes::kTamanhoSetor),
                          '\0');
        for (int k = 0; k < kArquivos; ++k) {
            disco::Arquivo a{"/DADOS/ARQ" + std::to_string(k) + ".BIN",
                             16 + k * kSetoresPorArquivo, kSetoresPorArquivo * 2048, 0, 0, false};
            a.inicio = disco::posicaoBruta(a, 0);
            a.fim = disco::posicaoBruta(a, a.tamanho - 1);
            for (std::size_t d = 0; d < dados.size(); d += 8) {  // xorshift64
                estado ^= estado << 13, estado ^= estado >> 7, estado ^= estado << 17;
                std::memcpy(dados.data() + d, &estado, 8);
            }
            for (int t = 0; t < kTextosPorArquivo; ++t) {
                const std::int64_t o = kInicioDosTextos + t * kTamanhoDoTexto;
                std::memset(dados.data() + o, 0, kTamanhoDoTexto);
                std::memcpy(dados.data() + o, "Memory card not found.", 22);
                const std::uint32_t v = kBase + static_cast<std::uint32_t>(o);
                std::memcpy(dados.data() + kInicioDaTabela + 4 * t, &v, 4);
                espacos.push_back({disco::posicaoBruta(a, o), kTamanhoDoTexto});
            }
            for (std::int64_t s = 0; s < kSetoresPorArquivo; ++s) {
                char* setor = bruto.data() + s * funcoes::kTamanhoSetor;
                std::memset(setor + 1, 0xFF, 10);
                setor[15] = 2;
                setor[18] = setor[22] = 0x08;
                std::memcpy(setor + funcoes::kInicioDados, dados.data() + s * 2048, 2048);
            }
            if (::pwrite(fd, bruto.data(), bruto.size(), a.lba * funcoes::kTamanhoSetor) < 0)
                std::abort();
            arquivos.push_back(std::move(a));
        }
        ::close(fd);
    }
    ~ImagemComPonteiros() { std::filesystem::remove(caminho); }
};

ImagemComPonteiros& imagem() {
    static ImagemComPonteiros i;
    return i;
}

// Every file read, over one thread per core, a file at a time, 64 raw sectors a read into a
// buffer that starts at a page, as the search reads them (it looks at the data areas where
// they lie).
void leArquivos(const ImagemComPonteiros& i) {
    const int fd = ::open(i.caminho.c_str(), O_RDONLY);
    std::atomic<std::size_t> proximo{0};
    std::vector<std::thread> leitores;
    for (std::size_t t = 0; t < paralelo::nucleos(); ++t)
        leitores.emplace_back([&] {
            const funcoes::BufferAlinhado bruto =
                funcoes::bufferAlinhado(64 * funcoes::kTamanhoSetor);
            for (std::size_t k; (k = proximo++) < i.arquivos.size();) {
                const disco::Arquivo& a = i.arquivos[k];
                for (std::int64_t s = 0; s < kSetoresPorArquivo; s += 64) {
                    if (::pread(fd, bruto.get(), 64 * funcoes::kTamanhoSetor,
                                (a.lba + s) * funcoes::kTamanhoSetor) < 0)
                        std::abort();
                    benchmark::DoNotOptimize(bruto.get());
                }
            }
        });
    for (auto& leitor : leitores)
        leitor.join();
    ::close(fd);
}

std::size_t procura(const ImagemComPonteiros& i) {
    funcoes::ArquivoIso iso;
    iso.atribui(i.caminho.string());
    iso.abreParaLer();
    return ponteiros::procura(iso, i.arquivos, i.espacos, {}).size();
}

// Target: at most twice the read's time, as long as every pointer is found.
void BM_ponteiros(benchmark::State& state) {
    const ImagemComPonteiros& i = imagem();
    bancada::compara(
        state, {2}, [&] { leArquivos(i); },
        [&] {
            if (procura(i) < i.espacos.size()) state.SkipWithError("ponteiros não encontrados");
        });
}

BENCHMARK(BM_ponteiros)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
