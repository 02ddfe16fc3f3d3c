// The command line's commands, each a whole process, against a floor in one process that
// runs the same statements and touches exactly the slot bytes (and, for a listing, writes out
// every entry as it does), at 100,000 and 1,000,000 entries. Targets: each at most 1.5 times its
// floor; a PO export at most 1.5 times a CSV export; an export at 1,000,000 entries in each
// format at most 2 times its two table scans; the peak memory of listar, verificar, a CSV export,
// the imports of each format and the passes gravar and restaurar at 1,000,000 entries at most
// twice their peak at 10,000.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "area_grande.h"
#include "catalogo/catalogue.h"
#include "comparacao.h"

namespace {

constexpr std::int64_t kImagem = 300LL * 1024 * 1024;
constexpr double kMeta = 1.5;
constexpr double kMetaDaExportacao = 2;

bancada::AreaGrande& area(int entradas) {
    static std::map<int, std::unique_ptr<bancada::AreaGrande>> areas;
    auto& a = areas[entradas];
    if (!a) a = std::make_unique<bancada::AreaGrande>(entradas, kImagem);
    return *a;
}

using bancada::Toque;

// A command against its floor, over the area of `state.range(0)` entries.
template <typename Chao>
void comandoContraChao(benchmark::State& state, const std::vector<std::string>& comando,
                       Chao&& chao, double meta = kMeta) {
    const bancada::AreaGrande& a = area(static_cast<int>(state.range(0)));
    std::vector<std::string> argumentos = comando;
    for (std::string& argumento : argumentos)
        if (argumento == "IMAGEM") argumento = a.imagem.string();
    bancada::compara(
        state, {meta}, [&] { chao(a); },
        [&] {
            if (!bancada::executaCli(a, argumentos).sucesso) state.SkipWithError("falhou");
        });
}

// What any listing of every entry as JSON must do besides reading them: a line of each entry's
// fields, its slot's bytes as text (control bytes escaped, the upper half as two-byte UTF-8),
// all written out to where the command's output goes.
class SaidaJson {
public:
    SaidaJson() : destino_(std::fopen("/dev/null", "w")) {}
    ~SaidaJson() {
        despeja();
        std::fclose(destino_);
    }
    void linha(std::size_t k, const bancada::Slot& slot, std::string_view bytes) {
        texto_ += "{\"linha\":";
        numero(static_cast<std::int64_t>(k));
        texto_ += ",\"offset\":";
        numero(slot.offset);
        texto_ += k % 2 == 0 ? ",\"tipo\":\"1\",\"tamanho\":" : ",\"tipo\":\"0\",\"tamanho\":";
        numero(slot.tamanho);
        texto_ += ",\"texto\":\"";
        // The text is the slot's data bytes; its raw span may run on past a sector's end.
        for (const char c : bytes.substr(0, static_cast<std::size_t>(slot.tamanho))) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20) {
                const char escape[] = {'\\', 'u', '0', '0', kHex[u >> 4], kHex[u & 0xF]};
                texto_.append(escape, sizeof escape);
            } else if (c == '"' || c == '\\') {
                texto_ += '\\';
                texto_ += c;
            } else if (u >= 0x80) {
                texto_ += static_cast<char>(0xC0 | u >> 6);
                texto_ += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                texto_ += c;
            }
        }
        texto_ += "\"}\n";
        if (texto_.size() >= 1 << 20) despeja();
    }

private:
    void despeja() {
        std::fwrite(texto_.data(), 1, texto_.size(), destino_);
        texto_.clear();
    }
    void numero(std::int64_t n) {
        char digitos[24];
        texto_.append(digitos, std::to_chars(digitos, std::end(digitos), n).ptr);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::FILE* destino_;
    std::string texto_;
};

void BM_listarJson(benchmark::State& state) {
    comandoContraChao(state, {"listar", "--json", "IMAGEM"}, [](const bancada::AreaGrande& a) {
        SaidaJson saida;
        bancada::percorre(a, catalogo::kSqlPort, Toque::Le,
                          [&](std::size_t k, const bancada::Slot& slot, std::string_view bytes) {
                              saida.linha(k, slot, bytes);
                          });
    });
}

void BM_verificar(benchmark::State& state) {
    comandoContraChao(state, {"verificar", "IMAGEM"}, [](const bancada::AreaGrande& a) {
        bancada::percorre(a, catalogo::kSqlPort, Toque::Le);
        bancada::percorre(a, catalogo::kSqlOrig, Toque::Nada);
    });
}

void BM_gravarSim(benchmark::State& state) {
    comandoContraChao(state, {"gravar", "IMAGEM", "--sim"}, [](const bancada::AreaGrande& a) {
        bancada::percorre(a, catalogo::kSqlPort, Toque::Grava);
    });
}

void BM_restaurarSim(benchmark::State& state) {
    comandoContraChao(state, {"restaurar", "IMAGEM", "--sim"}, [](const bancada::AreaGrande& a) {
        bancada::percorre(a, catalogo::kSqlOrig, Toque::Grava);
    });
}

// A PO export against a CSV export of the same table, both whole processes.
void BM_exportarPo(benchmark::State& state) {
    const bancada::AreaGrande& a = area(100'000);
    const auto exporta = [&](const char* formato) {
        if (!bancada::executaCli(a, {"exportar", "--formato", formato, std::string("t.") + formato,
                                     "--sobrescrever"})
                 .sucesso)
            state.SkipWithError("falhou");
    };
    bancada::compara(
        state, {kMeta}, [&] { exporta("csv"); }, [&] { exporta("po"); });
}

// An export of the whole table in each format against the two scans it must make, of the
// translations' table and of Orig, each row read whole. Target: at most 2 times the scans.
void BM_exportar(benchmark::State& state, const char* formato) {
    const std::string arquivo = std::string("e.") + formato;
    comandoContraChao(
        state, {"exportar", "--formato", formato, arquivo, "--sobrescrever"},
        [](const bancada::AreaGrande& a) {
            bancada::percorre(a, catalogo::kSqlPort, Toque::Nada);
            bancada::percorre(a, catalogo::kSqlOrig, Toque::Nada);
        },
        kMetaDaExportacao);
}

// The file of an import that stores every entry: written by one export of the area's table,
// after which the catalogue and the export's record are set to another text, so that each entry
// is a change made in the file only. `poeDeVolta` sets the catalogue so again, after an import.
std::string arquivoDeImportacao(benchmark::State& state, const bancada::AreaGrande& a,
                                const std::string& formato) {
    const std::string arquivo = "i." + formato;
    if (!bancada::executaCli(a, {"exportar", arquivo, "--sobrescrever"}).sucesso)
        state.SkipWithError("a exportação falhou");
    return arquivo;
}
bool poeDeVolta(const bancada::AreaGrande& a) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(a.catalogo.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const bool feito =
        sqlite3_exec(db, "update port set Texto = 'antes'; update exportadas set Texto = 'antes'",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return feito;
}

// An import of a PO or XLIFF file against the import of a CSV file of the same entries, both
// whole processes that store every entry (the catalogue put back before each). Target: at most
// 2 times the CSV import.
void BM_importarFormato(benchmark::State& state, const char* formato) {
    const bancada::AreaGrande& a = area(100'000);
    const auto executa = [&](const std::vector<std::string>& argumentos) {
        if (!bancada::executaCli(a, argumentos).sucesso) state.SkipWithError("falhou");
    };
    const std::string csv = arquivoDeImportacao(state, a, "csv");
    const std::string arquivo = arquivoDeImportacao(state, a, formato);
    bancada::compara(
        state, {.razaoMaxima = 2, .preparaOsDois = true},
        [&] {
            executa({"importar", csv});
        },
        [&] {
            executa({"importar", arquivo});
        },
        [&] {
            if (!poeDeVolta(a)) state.SkipWithError("o catálogo não foi posto de volta");
        });
}

// The peak memory of the commands at 1,000,000 entries against 10,000: the reading ones, the
// imports of each format (every entry stored) and the passes that write every slot.
void BM_memoria(benchmark::State& state) {
    const std::pair<const char*, std::vector<std::string>> comandos[] = {
        {"listar", {"listar", "--json", "IMAGEM"}},
        {"verificar", {"verificar", "IMAGEM"}},
        {"exportar_csv", {"exportar", "--formato", "csv", "t.csv", "--sobrescrever"}},
        {"importar_csv", {"importar", "IMPORTACAO:csv"}},
        {"importar_po", {"importar", "IMPORTACAO:po"}},
        {"importar_xliff", {"importar", "IMPORTACAO:xliff"}},
        {"gravar", {"gravar", "IMAGEM", "--sim"}},
        {"restaurar", {"restaurar", "IMAGEM", "--sim"}},
    };
    std::string figuras, perdidas;
    for (auto _ : state) {
        for (const auto& [nome, comando] : comandos) {
            double pico[2] = {0, 0};
            int k = 0;
            for (const int entradas : {10'000, 1'000'000}) {
                const bancada::AreaGrande& a = area(entradas);
                std::vector<std::string> argumentos = comando;
                for (std::string& argumento : argumentos) {
                    if (argumento == "IMAGEM") argumento = a.imagem.string();
                    if (argumento.starts_with("IMPORTACAO:")) {
                        argumento = arquivoDeImportacao(state, a, argumento.substr(11));
                        if (!poeDeVolta(a))
                            state.SkipWithError("o catálogo não foi posto de volta");
                    }
                }
                const bancada::Execucao execucao = bancada::executaCli(a, argumentos);
                if (!execucao.sucesso) state.SkipWithError((std::string(nome) + " falhou").c_str());
                pico[k++] = execucao.picoMB;
            }
            const double razao = pico[1] / pico[0];
            state.counters[std::string("pico_") + nome] = razao;
            // Every command's figure, and all that miss, in the one message of a miss.
            char figura[160];
            std::snprintf(figura, sizeof figura, "%s%s %.1f -> %.1f MB (%.2f)",
                          figuras.empty() ? "" : "; ", nome, pico[0], pico[1], razao);
            figuras += figura;
            if (razao > 2) perdidas += std::string(perdidas.empty() ? "" : ", ") + nome;
        }
    }
    if (!perdidas.empty() && !state.error_occurred())
        state.SkipWithError(("pico acima de 2 vezes: " + perdidas + " [" + figuras + "]").c_str());
}

BENCHMARK(BM_listarJson)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_verificar)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_gravarSim)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_restaurarSim)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_importarFormato, po, "po")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_importarFormato, xliff, "xliff")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_exportarPo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_exportar, csv, "csv")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_exportar, po, "po")->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_exportar, xliff, "xliff")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_memoria)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
