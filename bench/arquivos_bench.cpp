// A 10 MB file of the disc replaced by one a sector larger, which moves it to new sectors at the
// end of the image (headers, subheaders, EDC/ECC, its record, the volume's size, all in one
// pass), against copying its raw sectors to the end of the same image with the syncs that make
// such a change all or nothing.
//
// Target: the move at most 1.5 times its floor.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "comparacao.h"
#include "disco/edc.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "disco/setores.h"
#include "duravel.h"
#include "trabalho/arquivos_do_disco.h"

namespace {

constexpr std::int64_t kTamanhoDoArquivo = 10LL * 1024 * 1024;
constexpr double kRazaoMaxima = 1.5;

unsigned char bcd(std::int64_t n) {
    return static_cast<unsigned char>(n / 10 * 16 + n % 10);
}

// A raw image of Mode 2 Form 1 sectors of an ISO 9660 volume made by genisoimage, whose one
// file holds 10 MB of varied bytes.
struct Disco {
    std::filesystem::path pasta = std::filesystem::temp_directory_path() / "remendo-bench-arquivo";
    std::filesystem::path imagem = pasta / "disco.bin";
    std::int64_t tamanho = 0;
    disco::Arquivo arquivo;
    std::string novo;  // the file's bytes and a sector more
    // The sectors that a replacement changes besides the file's new ones, as they were.
    std::string descritor, diretorio;
    std::int64_t setorDoDiretorio = 0;

    Disco() {
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directories(pasta / "raiz");
        std::mt19937 gerador(10);
        novo.resize(static_cast<std::size_t>(kTamanhoDoArquivo));
        for (char& c : novo)
            c = static_cast<char>(gerador());
        std::ofstream(pasta / "raiz" / "GRANDE.BIN", std::ios::binary) << novo;
        const std::filesystem::path iso = pasta / "disco.iso";
        const std::string comando = "genisoimage -quiet -V REMENDO -o '" + iso.string() + "' '" +
                                    (pasta / "raiz").string() + "'";
        if (std::system(comando.c_str()) != 0) std::abort();
        emQuadros(iso);
        novo += std::string(funcoes::kTamanhoDados, 'n');

        const auto lista = disco::arquivos(imagem.string());
        if (!lista || lista->empty()) std::abort();
        arquivo = lista->front();
        funcoes::ArquivoIso aberta;
        aberta.atribui(imagem.string());
        aberta.abreParaLer();
        tamanho = aberta.tamanho();
        setorDoDiretorio = arquivos_do_disco::planeja(aberta, "/GRANDE.BIN", novo, "").registro /
                           funcoes::kTamanhoSetor;
        descritor = setor(aberta, 16);
        diretorio = setor(aberta, setorDoDiretorio);
    }
    ~Disco() { std::filesystem::remove_all(pasta); }

    static std::string setor(funcoes::ArquivoIso& imagem, std::int64_t n) {
        std::string s(static_cast<std::size_t>(funcoes::kTamanhoSetor), '\0');
        imagem.le(n * funcoes::kTamanhoSetor, s.data(), funcoes::kTamanhoSetor);
        return s;
    }

    // The 2,048-byte sectors of `iso` framed as raw ones, with their EDC/ECC.
    void emQuadros(const std::filesystem::path& iso) {
        std::ifstream entrada(iso, std::ios::binary);
        std::ofstream saida(imagem, std::ios::binary);
        std::string dados(funcoes::kTamanhoDados, '\0');
        std::string s(static_cast<std::size_t>(funcoes::kTamanhoSetor), '\0');
        for (std::int64_t k = 0; entrada.read(dados.data(), funcoes::kTamanhoDados); ++k) {
            std::fill(s.begin(), s.end(), '\0');
            std::fill(s.begin() + 1, s.begin() + 11, '\xFF');
            const std::int64_t e = k + 150;
            s[12] = static_cast<char>(bcd(e / (60 * 75)));
            s[13] = static_cast<char>(bcd(e / 75 % 60));
            s[14] = static_cast<char>(bcd(e % 75));
            s[15] = 2;
            s[18] = s[22] = 0x08;
            s.replace(static_cast<std::size_t>(funcoes::kInicioDados), dados.size(), dados);
            edc::recalcula(reinterpret_cast<unsigned char*>(s.data()));
            saida.write(s.data(), static_cast<std::streamsize>(s.size()));
        }
        std::filesystem::remove(iso);
    }

    // The image as it was before any replacement: its size, its record and its volume's size.
    void volta(int fd) const {
        if (::ftruncate(fd, tamanho) != 0) std::abort();
        reescreveNoLugar(fd);
    }
    // The two sectors that a move rewrites in place, written over with what they held.
    void reescreveNoLugar(int fd) const {
        for (const auto& [n, bytes] :
             {std::pair{std::int64_t{16}, &descritor}, std::pair{setorDoDiretorio, &diretorio}})
            if (::pwrite(fd, bytes->data(), bytes->size(), n * funcoes::kTamanhoSetor) !=
                static_cast<ssize_t>(bytes->size()))
                std::abort();
    }
};

void BM_moverArquivoDe10MB(benchmark::State& state) {
    const Disco d;
    const int fd = ::open(d.imagem.c_str(), O_RDWR);
    const std::int64_t setores =
        (kTamanhoDoArquivo + funcoes::kTamanhoDados - 1) / funcoes::kTamanhoDados;
    std::string copia(static_cast<std::size_t>(setores * funcoes::kTamanhoSetor), '\0');
    bancada::compara(
        state, {kRazaoMaxima},
        [&] {
            // The floor: the file's raw sectors read and written at the end, and the two sectors
            // changed in place written over, with the syncs that make them one change.
            d.volta(fd);
            bancada::comoUmaMudanca(d.imagem, fd, d.descritor + d.diretorio, [&] {
                const auto n = static_cast<std::size_t>(copia.size());
                if (::pread(fd, copia.data(), n, d.arquivo.lba * funcoes::kTamanhoSetor) !=
                        static_cast<ssize_t>(n) ||
                    ::pwrite(fd, copia.data(), n, d.tamanho) != static_cast<ssize_t>(n))
                    std::abort();
                d.reescreveNoLugar(fd);
            });
        },
        [&] {
            d.volta(fd);
            funcoes::ArquivoIso imagem;
            imagem.atribui(d.imagem.string());
            imagem.abre();
            const auto plano = arquivos_do_disco::planeja(imagem, "/GRANDE.BIN", d.novo, "");
            if (!plano.move) std::abort();
            benchmark::DoNotOptimize(
                arquivos_do_disco::substitui(imagem, plano, d.novo, "").setores);
            imagem.fecha();
        });
    ::close(fd);
}
BENCHMARK(BM_moverArquivoDe10MB)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
