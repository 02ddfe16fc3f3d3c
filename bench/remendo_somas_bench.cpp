// remendo criar as the command line runs it, its patch and the sums of both images (CRC32, MD5,
// SHA-1) from two 700 MB images, against its floor in the same run: one read of each image,
// with the slowest of the hashes, MD5, over one image on a thread of its own meanwhile (a
// correct program must read both and hash both; each hash can have its own thread). Target:
// at most 1.3 times. The same for a PPF applied in place and taken off again, with the sums
// before and after each: against one read of the image and an MD5 of it, and its changes written
// in place with the syncs of a pass that survives a crash, per application.
#include <fcntl.h>
#include <nettle/md5.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "comparacao.h"
#include "duas_imagens.h"
#include "duravel.h"
#include "remendos/remendos.h"

namespace {

void md5DoArquivo(const std::filesystem::path& caminho) {
    std::vector<char> bloco(1 << 20);
    md5_ctx md5;
    md5_init(&md5);
    const int fd = ::open(caminho.c_str(), O_RDONLY);
    for (ssize_t n; (n = ::read(fd, bloco.data(), bloco.size())) > 0;)
        md5_update(&md5, static_cast<std::size_t>(n),
                   reinterpret_cast<std::uint8_t*>(bloco.data()));
    ::close(fd);
    std::uint8_t soma[MD5_DIGEST_SIZE];
    md5_digest(&md5, sizeof soma, soma);
    benchmark::DoNotOptimize(soma);
}

void BM_remendoComSomas(benchmark::State& state) {
    const bancada::DuasImagens& d = bancada::duasImagens();
    const auto formato = static_cast<remendos::Formato>(state.range(0));
    bancada::compara(
        state, {1.3},
        [&] {
            std::thread hash([&] { md5DoArquivo(d.original); });
            bancada::leAsDuas(d, formato == remendos::Formato::Bps);
            hash.join();
        },
        [&] {
            remendos::OpcoesDeCriacao opcoes{formato, "", true};
            opcoes.somas = true;
            const remendos::Resumo r =
                remendos::cria(d.original.string(), d.modificada.string(),
                               arquivo::Destino(d.remendo.string(), true, ""), opcoes);
            if (!r.somasDaOriginal || !r.somasDaModificada) state.SkipWithError("sem somas");
        });
}

void BM_remendoAplicadoComSomas(benchmark::State& state) {
    const bancada::DuasImagens& d = bancada::duasImagens();
    const std::filesystem::path copia = d.pasta / "remendo-bench-copia.bin";
    std::filesystem::copy_file(d.original, copia,
                               std::filesystem::copy_options::overwrite_existing);
    remendos::cria(d.original.string(), d.modificada.string(),
                   arquivo::Destino(d.remendo.string(), true, ""),
                   {remendos::Formato::Ppf, "", true});
    const std::vector<std::int64_t> mudancas = bancada::DuasImagens::posicoesDasMudancas();
    bancada::compara(
        state, {1.3, 2},
        [&] {
            std::thread hash([&] { md5DoArquivo(copia); });
            const int fd = ::open(copia.c_str(), O_RDWR);
            std::vector<char> bloco(1 << 20);
            while (::read(fd, bloco.data(), bloco.size()) > 0) {
            }
            hash.join();
            // The changes written in place (the bytes they have now, again), with the syncs of
            // a pass that survives a crash.
            std::string guardados;
            for (int k = 0; k < bancada::kMudancas; ++k) {
                std::string agora(bancada::DuasImagens::mudanca(k).size(), '\0');
                if (::pread(fd, agora.data(), agora.size(),
                            mudancas[static_cast<std::size_t>(k)]) !=
                    static_cast<ssize_t>(agora.size()))
                    std::abort();
                guardados += agora;
            }
            bancada::comoUmaMudanca(copia, fd, guardados, [&] {
                std::size_t de = 0;
                for (int k = 0; k < bancada::kMudancas; ++k) {
                    const std::size_t n = bancada::DuasImagens::mudanca(k).size();
                    if (::pwrite(fd, guardados.data() + de, n,
                                 mudancas[static_cast<std::size_t>(k)]) != static_cast<ssize_t>(n))
                        std::abort();
                    de += n;
                }
            });
            ::close(fd);
        },
        [&] {
            const auto aplicado =
                remendos::aplica(copia.string(), d.remendo.string(), std::nullopt, true);
            const auto desfeito = remendos::desfaz(copia.string(), d.remendo.string(), true);
            if (!aplicado.somasDaModificada || !desfeito.somasDaModificada)
                state.SkipWithError("sem somas");
        });
    std::filesystem::remove(copia);
}

BENCHMARK(BM_remendoAplicadoComSomas)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_remendoComSomas)
    ->Arg(static_cast<int>(remendos::Formato::Ppf))
    ->Arg(static_cast<int>(remendos::Formato::Bps))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
