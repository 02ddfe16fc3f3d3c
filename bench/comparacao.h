// Measures a piece of work against its floor in the same run: each iteration times one pass
// of the floor and one pass of the work, alternately, so that both see the same machine.
// Reports the mean seconds of each and their ratio `razao` (work / floor) as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bancada {

template <typename Funcao>
double segundos(Funcao&& passagem) {
    const auto inicio = std::chrono::steady_clock::now();
    passagem();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

template <typename Chao, typename Trabalho>
void compara(benchmark::State& state, Chao&& chao, Trabalho&& trabalho) {
    double totalChao = 0;
    double totalTrabalho = 0;
    for (auto _ : state) {
        totalChao += segundos(chao);
        totalTrabalho += segundos(trabalho);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["chao_s"] = totalChao / n;
    state.counters["trabalho_s"] = totalTrabalho / n;
    state.counters["razao"] = totalTrabalho / totalChao;
}

}  // namespace bancada
