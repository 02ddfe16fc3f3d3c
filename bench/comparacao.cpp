#include "comparacao.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bancada {
namespace {

// The console's report, keeping every benchmark that ended in an error.
class RelatorioDeMetas : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& execucoes) override {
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
    return valores.size() % 2 ? valores[meio] : (valores[meio - 1] + valores[meio]) / 2;
}

double dispersao(const std::vector<double>& valores) {
    const auto [menor, maior] = std::minmax_element(valores.begin(), valores.end());
    return (*maior - *menor) / mediana(valores);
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
                      " (mediana de %.0f alternações, dispersão %.2f)",
                      state.counters["alternacoes"].value, d->second.value);
    state.SkipWithError(texto);
}

int executaComMetas(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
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
