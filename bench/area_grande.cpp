/*
 * Builds the scratch folder that the benchmarks run over, and supplies what they measure with: a
 * plain pass over the catalogue and image, a run of the command line, and readings of peak memory.
 * The AreaGrande constructor lays out the slots once, adding each to espacos and to the
 * catalogue's tables in the same order. percorre depends on that order, since it pairs the nth row
 * of its query with espacos[n] without comparing offsets. The folder is removed with the
 * AreaGrande object, so its paths are of no use afterwards.
 */
#include "area_grande.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <random>

#include "catalogo/criacao.h"
#include "comparacao.h"
#include "disco/setores.h"

namespace bancada {

AreaGrande::AreaGrande(int entradas, std::int64_t tamanhoDaImagem) {
    pasta = std::filesystem::temp_directory_path() /
            ("remendo-bench-" + std::to_string(::getpid()) + "-" + std::to_string(entradas));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    imagem = pasta / "grande.bin";
    catalogo = pasta / "traduz.dat";
    const int fd = ::open(imagem.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, tamanhoDaImagem) != 0) std::abort();
    ::close(fd);

    // Slots one after the other in the data areas, spread evenly over the image.
    const std::int64_t dados =
        (tamanhoDaImagem / funcoes::kTamanhoSetor - 1) * funcoes::kTamanhoDados;
    // Each slot starts passo data bytes after the one before. With 2,352-byte sectors of 2,048
    // data bytes, a 300 MB image and 1,000,000 entries give 273, so sizes run from 8 to 120. As no
    // size exceeds passo, slots cannot overlap; passo must be at least 8, or the distribution's
    // range is empty.
    const std::int64_t passo = dados / entradas;
    std::mt19937 gerador(2072);
    std::uniform_int_distribution<int> tamanho(
        8, static_cast<int>(std::min<std::int64_t>(120, passo)));
    catalogo::CatalogoNovo novo(catalogo.string());
    for (int k = 0; k < entradas; ++k) {
        const std::int64_t d = k * passo;
        Slot s{static_cast<std::int32_t>(funcoes::posicaoDoDado(d)), tamanho(gerador), 0};
        s.fimBruto = funcoes::fimDoTrecho(s.offset, s.tamanho);
        espacos.push_back(s);
        const bool duplo = k % 2 == 0;
        const std::string texto(static_cast<std::size_t>(duplo ? s.tamanho / 2 - 1 : s.tamanho - 2),
                                'T');
        novo.entrada("port", s.offset, duplo ? "1" : "0", s.tamanho, texto);
        novo.entrada("Esp", s.offset, duplo ? "1" : "0", s.tamanho, texto);
        // Two hex digits a byte, all zero, which is what the untouched sparse image reads as.
        novo.entrada("Orig", s.offset, duplo ? "1" : "0", s.tamanho,
                     std::string(2 * static_cast<std::size_t>(s.tamanho), '0'));
    }
    catalogo::ConfiguracoesEmMemoria configuracoes;
    configuracoes.defineIdioma(0);
    novo.config(configuracoes);
    novo.conclui();
}

AreaGrande::~AreaGrande() {
    std::error_code ignorado;
    std::filesystem::remove_all(pasta, ignorado);
}

void percorre(const AreaGrande& a, const char* sql, Toque toque, const Lido& lido) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(a.catalogo.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const int fd = ::open(a.imagem.c_str(), O_RDWR);
    // Wide enough for 120 data bytes and the raw bytes between two data areas when a slot crosses
    // a sector. It is reused for each row, so the view given to lido holds good only during that
    // call.
    static std::string bloco(8192, ' ');
    std::size_t k = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        // The query may return at most espacos.size() rows, in Offset order.
        const Slot& slot = a.espacos[k++];
        const auto n = static_cast<std::size_t>(slot.fimBruto - slot.offset);
        if (toque == Toque::Grava)
            benchmark::DoNotOptimize(::pwrite(fd, bloco.data(), n, slot.offset));
        if (toque == Toque::Le) {
            const ssize_t lidos = ::pread(fd, bloco.data(), n, slot.offset);
            if (lido) lido(k - 1, slot, std::string_view(bloco.data(), lidos > 0 ? lidos : 0));
        }
    }
    // Writes that are to survive a power cut reach the disk before the work is done.
    if (toque == Toque::Grava) ::fdatasync(fd);
    ::close(fd);
    // SQLite refuses to close a connection that still has an unfinalized statement.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

Execucao executaCli(const std::filesystem::path& pasta,
                    const std::vector<std::string>& argumentos) {
    return executaMedindo(pasta, REMENDO_CLI, argumentos);
}

double picoDeMemoriaMB() {
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    // Linux gives ru_maxrss in kilobytes.
    return static_cast<double>(uso.ru_maxrss) / 1024.0;
}

void JanelaMuda::acrescentaLinhas(std::vector<std::u16string> novas) {
    linhas.insert(linhas.end(), std::make_move_iterator(novas.begin()),
                  std::make_move_iterator(novas.end()));
}

void comparaPicos(benchmark::State& state, const std::filesystem::path& pasta,
                  const std::vector<std::string>& grande, const std::vector<std::string>& pequena,
                  double limite) {
    for (auto _ : state) {
        const double doGrande = executaCli(pasta, grande).picoMB;
        const double doPequeno = executaCli(pasta, pequena).picoMB;
        state.counters["pico_MB"] = doGrande;
        state.counters["pico_relativo"] = doGrande / doPequeno;
    }
    // Each round overwrites the counters, so the last one is judged.
    exigeNoMaximo(state, "pico_relativo", limite);
}

}  // namespace bancada
