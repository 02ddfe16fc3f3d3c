// Measures a piece of work against its floor in the same run and holds it to its target: each
// iteration times one pass of the floor and one pass of the work, alternately, so that both
// see the same machine. Reports the mean seconds of each and their ratio `razao` (work / floor)
// as counters; a benchmark that misses its target is marked as an error, and `executaComMetas`
// lists every miss at the end of the run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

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
    double totalChao = 0;
    double totalTrabalho = 0;
    for (auto _ : state) {
        totalChao += segundos(chao);
        totalTrabalho += segundos(trabalho);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["chao_s"] = totalChao / n;
    state.counters["trabalho_s"] = totalTrabalho / n;
    state.counters["razao"] = totalTrabalho / totalChao / meta.vezesPorPassagem;
    exigeNoMaximo(state, "razao", meta.razaoMaxima);
}

}  // namespace bancada
