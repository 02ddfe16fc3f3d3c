// Measures a piece of work against its floor in the same run and holds it to its target: both
// are run once untimed to warm up, then each iteration times one pass of each, the order
// alternating, so that both see the same machine. Reports the mean seconds of each and the
// median of the iterations' ratios `razao` (work / floor) as counters; a benchmark that misses
// its target is marked as an error, and `executaComMetas` lists every miss at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bancada {

// Marks the benchmark as an error when its counter `contador` is above `limite`.
void exigeNoMaximo(benchmark::State& state, const char* contador, double limite);

// Runs the benchmarks that the command line chose, then prints to stderr every one that
// missed its target or failed; 1 when there was any, 0 otherwise.
int executaComMetas(int& argc, char** argv);

template <typename Funcao>
double segundos(Funcao&& passagem) {
    const auto inicio = std::chrono::steady_clock::now();
    passagem();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// What the work must keep to: at most `razaoMaxima` times its floor, for each of the
// `vezesPorPassagem` times that one pass of the work does what one pass of the floor does.
struct Meta {
    double razaoMaxima;
    double vezesPorPassagem = 1;
};

template <typename Chao, typename Trabalho>
void compara(benchmark::State& state, Meta meta, Chao&& chao, Trabalho&& trabalho) {
    // Both sides once first, untimed, so that neither alone pays for a cold page cache.
    chao();
    trabalho();
    double totalChao = 0;
    double totalTrabalho = 0;
    std::vector<double> razoes;
    for (auto _ : state) {
        // Which side goes first alternates, so that neither always follows the other.
        const bool chaoPrimeiro = razoes.size() % 2 == 0;
        const double a = segundos([&] { chaoPrimeiro ? chao() : trabalho(); });
        const double b = segundos([&] { chaoPrimeiro ? trabalho() : chao(); });
        const double doChao = chaoPrimeiro ? a : b;
        const double doTrabalho = chaoPrimeiro ? b : a;
        totalChao += doChao;
        totalTrabalho += doTrabalho;
        razoes.push_back(doTrabalho / doChao);
    }
    // A side that failed in the warm-up has ended the benchmark with its error: nothing ran.
    if (razoes.empty()) return;
    const auto n = static_cast<double>(state.iterations());
    state.counters["chao_s"] = totalChao / n;
    state.counters["trabalho_s"] = totalTrabalho / n;
    std::sort(razoes.begin(), razoes.end());
    const std::size_t meio = razoes.size() / 2;
    const double mediana = razoes.size() % 2 ? razoes[meio] : (razoes[meio - 1] + razoes[meio]) / 2;
    state.counters["razao"] = mediana / meta.vezesPorPassagem;
    exigeNoMaximo(state, "razao", meta.razaoMaxima);
}

}  // namespace bancada
