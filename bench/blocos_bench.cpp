// Write all over 100,000 slots in blocks of 50 (their texts moved and their pointers rewritten)
// against the same pass over the same catalogue without blocks, in the same run. Target: at
// most 1.5 times it.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "area_grande.h"
#include "base/hex.h"
#include "catalogo/blocos.h"
#include "catalogo/criacao.h"
#include "catalogo/ponteiros.h"
#include "comparacao.h"
#include "disco/imagem.h"
#include "disco/setores.h"

namespace {

constexpr int kEspacos = 100'000;
constexpr int kPorBloco = 50;
constexpr std::int64_t kTamanho = 32;
constexpr std::int64_t kInicioDosTextos = 16 * funcoes::kTamanhoDados;  // data bytes
// Also counted in data bytes: 32,768 + 3,200,000 + 4,096 = 3,236,864, which puts the pointers
// 4,096 bytes past the last text.
constexpr std::int64_t kInicioDosPonteiros = kInicioDosTextos + kEspacos * kTamanho + 4096;
constexpr std::uint32_t kBase = 0x80010000;

// The image (sparse), and two catalogues of the same slots, translations and pointers: one with
// every run of 50 slots made a block, one without the table of blocks.
struct AreaDeBlocos {
    std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                  ("remendo-bench-blocos-" + std::to_string(::getpid()));
    std::filesystem::path imagem = pasta / "jogo.bin";
    std::filesystem::path comBlocos = pasta / "com.dat";
    std::filesystem::path semBlocos = pasta / "sem.dat";

    AreaDeBlocos() {
        std::filesystem::create_directories(pasta);
        // A whole sector beyond the end of the pointer table keeps the last pointer's sector
        // inside the image.
        const std::int64_t fim =
            funcoes::posicaoDoDado(kInicioDosPonteiros + 4 * kEspacos) + funcoes::kTamanhoSetor;
        const int fd = ::open(imagem.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::ftruncate(fd, fim) != 0) std::abort();
        ::close(fd);
        std::string original("Memory card not found.");
        original.resize(kTamanho, '\0');
        const std::string hexOriginal = funcoes::hexDosBytes(original);
        std::vector<ponteiros::Registro> registros;
        std::vector<blocos::Bloco> novos;
        // Both catalogues get the same rows and settings, so that the blocks are the one
        // difference the benchmark measures.
        for (const auto& caminho : {comBlocos, semBlocos}) {
            catalogo::CatalogoNovo novo{arquivo::Destino(caminho.string())};
            for (int k = 0; k < kEspacos; ++k) {
                const auto offset = static_cast<std::int32_t>(
                    funcoes::posicaoDoDado(kInicioDosTextos + k * kTamanho));
                // The text takes 16 to 20 bytes, which leaves room to spare in a slot of 32.
                novo.entrada("port", offset, "0", kTamanho,
                             "Cart\xE3o ausente " + std::to_string(k));
                novo.entrada("Orig", offset, "0", kTamanho, hexOriginal);
            }
            catalogo::ConfiguracoesEmMemoria configuracoes;
            configuracoes.defineIdioma(0);
            configuracoes.definePreencheZeros(true);
            novo.config(configuracoes);
            novo.conclui();
        }
        for (int k = 0; k < kEspacos; ++k) {
            const std::int64_t offset = funcoes::posicaoDoDado(kInicioDosTextos + k * kTamanho);
            // A pointer's value is kBase plus the data position of its text, not the raw offset.
            // For k = 0 that is 0x80010000 + 0x8000 = 0x80018000, stored low byte first as 00 80
            // 01 80; the next text's is 0x80018020.
            const std::uint32_t valor =
                kBase + static_cast<std::uint32_t>(kInicioDosTextos + k * kTamanho);
            std::string bytes(4, '\0');
            for (int b = 0; b < 4; ++b)
                bytes[static_cast<std::size_t>(b)] = static_cast<char>(valor >> (8 * b));
            registros.push_back({offset, funcoes::posicaoDoDado(kInicioDosPonteiros + 4 * k),
                                 "le32", kBase, funcoes::hexDosBytes(bytes)});
            // Slots 0, 50, 100 and so on each open a block of 50 * 32 = 1,600 bytes, which makes
            // 2,000 blocks in all.
            if (k % kPorBloco == 0) novos.push_back({0, {{offset, kPorBloco * kTamanho}}, 4, 0});
        }
        for (const auto& caminho : {comBlocos, semBlocos})
            ponteiros::grava(caminho.string(), registros);
        // Blocks go to this catalogue alone; the pointers above went to both, as they would
        // otherwise count as part of the difference.
        blocos::cria(comBlocos.string(), novos);
    }
    ~AreaDeBlocos() { std::filesystem::remove_all(pasta); }
};

// Built on first use and shared by both sessions; the folder is removed when the program exits
// normally.
AreaDeBlocos& area() {
    static AreaDeBlocos a;
    return a;
}

struct Sessao {
    explicit Sessao(const std::filesystem::path& arquivo)
        : catalogo(arquivo.string()), operacoes(catalogo, configuracoes, janela) {
        catalogo.abreTextos();
        // The same settings as the constructor of AreaDeBlocos stored.
        configuracoes.defineIdioma(0);
        configuracoes.definePreencheZeros(true);
        catalogo.selecionatabela(0);
    }
    // Members are built in this order, and operacoes is handed the other three, so it must stay
    // last.
    catalogo::Catalogo catalogo;
    catalogo::ConfiguracoesEmMemoria configuracoes;
    bancada::JanelaMuda janela;
    operacoes::Operacoes operacoes;
};

void BM_traduzTudoEmBlocos(benchmark::State& state) {
    Sessao sem(area().semBlocos);
    Sessao com(area().comBlocos);
    // Both sessions write to this one image, through the global arqiso.
    funcoes::arqiso.atribui(area().imagem.string());
    std::size_t gravados = 0;
    bancada::compara(
        state, {1.5}, [&] { sem.operacoes.gravaTodas(); },
        [&] { gravados = com.operacoes.gravaTodas().gravados; });
    // A pass that left slots out would look faster than it is, so the last one with blocks must
    // have written all 100,000.
    if (gravados != static_cast<std::size_t>(kEspacos)) state.SkipWithError("passagem incompleta");
}

}  // namespace

BENCHMARK(BM_traduzTudoEmBlocos)->Unit(benchmark::kMillisecond)->Iterations(5);
