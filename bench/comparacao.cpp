/*
 * Judges measured ratios and reports the misses. The median and the spread of the middle half tell
 * `indecisa` whether more alternations are worth running, and `exigeNoMaximo` turns a counter
 * above its limit into a benchmark error. That error reaches the reporter while the benchmarks
 * run, and `executaComMetas` reads the collected list once they are done to choose the exit code.
 */
#include "comparacao.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bancada {
namespace {

// The console's report, keeping every benchmark that ended in an error.
class RelatorioDeMetas : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& execucoes) override {
        // An error set for another reason, such as a side that failed, is kept here as well as a
        // missed target.
        for (const Run& r : execucoes)
            if (r.error_occurred) perdidas.push_back(r.benchmark_name() + ": " + r.error_message);
        ConsoleReporter::ReportRuns(execucoes);
    }
    std::vector<std::string> perdidas;
};

}  // namespace

double mediana(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    const std::size_t meio = valores.size() / 2;
    // For 1, 2, 4, 10 `meio` is 2, so the result is (2 + 4) / 2 = 3.
    return valores.size() % 2 ? valores[meio] : (valores[meio - 1] + valores[meio]) / 2;
}

double dispersao(const std::vector<double>& valores) {
    const auto [menor, maior] = std::minmax_element(valores.begin(), valores.end());
    return (*maior - *menor) / mediana(valores);
}

double dispersaoCentral(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    // The quartiles between the nearest ranks, so that three values have them too.
    const auto quartil = [&](double q) {
        // For 1, 2, 4 the quartiles fall at positions 0.5 and 1.5, giving 1.5 and 3, so the spread
        // is 1.5 / 2 = 0.75.
        const double posicao = q * static_cast<double>(valores.size() - 1);
        const auto abaixo = static_cast<std::size_t>(posicao);
        // Held to the last index: a single value is its own neighbour, and its spread is 0.
        const std::size_t acima = std::min(abaixo + 1, valores.size() - 1);
        return valores[abaixo] +
               (posicao - static_cast<double>(abaixo)) * (valores[acima] - valores[abaixo]);
    };
    return (quartil(0.75) - quartil(0.25)) / mediana(valores);
}

bool indecisa(const std::vector<double>& razoes, double razaoMaxima) {
    const double doMeio = mediana(razoes);
    // With a target of 2, a median between 1.6 and 2.4 is undecided. An infinite target makes the
    // quotient 0, so only the spread counts.
    return dispersaoCentral(razoes) > kDispersaoLarga ||
           std::abs(doMeio / razaoMaxima - 1) < kPertoDaMeta;
}

void exigeNoMaximo(benchmark::State& state, const char* contador, double limite) {
    const double valor = state.counters[contador];
    if (valor <= limite) return;
    char texto[200];
    const int n = std::snprintf(texto, sizeof texto, "%s = %.3g, acima da meta de %.3g", contador,
                                valor, limite);
    // The spread of the alternations, when there were several: whether the miss is the machine's.
    if (const auto d = state.counters.find("dispersao"); d != state.counters.end() && n > 0)
        std::snprintf(texto + n, sizeof texto - static_cast<std::size_t>(n),
                      " (mediana de %.0f alternações, dispersão %.2f, central %.2f)",
                      state.counters["alternacoes"].value, d->second.value,
                      state.counters["dispersao_central"].value);
    state.SkipWithError(texto);
}

int executaComMetas(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends here with 2, before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RelatorioDeMetas relatorio;
    benchmark::RunSpecifiedBenchmarks(&relatorio);
    benchmark::Shutdown();
    if (relatorio.perdidas.empty()) {
        std::fprintf(stderr, "Todas as metas foram alcançadas.\n");
        return 0;
    }
    std::fprintf(stderr, "Metas não alcançadas:\n");
    for (const std::string& perdida : relatorio.perdidas)
        std::fprintf(stderr, "  %s\n", perdida.c_str());
    return 1;
}

}  // namespace bancada
