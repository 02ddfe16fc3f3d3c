// Measures a piece of work against its floor in the same run and holds it to its target: both
// are run once untimed to warm up, then each iteration times one pass of each, the order
// alternating, so that both see the same machine, and more alternations follow while the median
// is undecided. Reports the mean seconds of each, the median of the alternations' ratios `razao`
// (work / floor) and their spreads as counters; a benchmark whose median misses its target is
// marked as an error, and `executaComMetas` lists every miss at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <utility>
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

// The processor time of the calling thread over `passagem`: for work on one thread, what a
// loaded machine's preemptions leave out.
template <typename Funcao>
double segundosDeProcessador(Funcao&& passagem) {
    timespec inicio{}, fim{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &inicio);
    passagem();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &fim);
    return static_cast<double>(fim.tv_sec - inicio.tv_sec) +
           static_cast<double>(fim.tv_nsec - inicio.tv_nsec) * 1e-9;
}

// What the work must keep to: at most `razaoMaxima` times its floor, for each of the
// `vezesPorPassagem` times that one pass of the work does what one pass of the floor does.
// `numaThread`: both sides run on the calling thread only, and are timed by its processor time.
struct Meta {
    double razaoMaxima;
    double vezesPorPassagem = 1;
    bool numaThread = false;
    // `prepara` runs before the floor too: both sides change what it puts back.
    bool preparaOsDois = false;
};

// The median of `valores` (not empty), and their spread: (largest - smallest) / median.
double mediana(std::vector<double> valores);
double dispersao(const std::vector<double>& valores);
// The spread of their middle half: (third quartile - first quartile) / median. One alternation
// whose side stalled moves it little, so it narrows as alternations are added.
double dispersaoCentral(std::vector<double> valores);

// Whether the ratios `razoes` (of one pass each, not empty) leave it open whether their median
// keeps to `razaoMaxima`: their middle half is wider than kDispersaoLarga, or their median lies
// within kPertoDaMeta of the target. On a loaded machine one side of an alternation can stall,
// and only the median of many says whether the target holds.
bool indecisa(const std::vector<double>& razoes, double razaoMaxima);
constexpr double kDispersaoLarga = 0.25;
constexpr double kPertoDaMeta = 0.2;

// While the median is undecided, more alternations than the benchmark's iterations, up to
// kAlternacoesExtras of them, and none once those run so far have taken kOrcamentoExtra seconds.
constexpr int kAlternacoesExtras = 12;
constexpr double kOrcamentoExtra = 40;

// `prepara`, when given, runs before each pass of the work, untimed (putting back what the work
// changed); with Meta::preparaOsDois, before each pass of the floor as well.
template <typename Chao, typename Trabalho, typename Prepara>
void compara(benchmark::State& state, Meta meta, Chao&& chao, Trabalho&& trabalho,
             Prepara&& prepara) {
    // Both sides once first, untimed, so that neither alone pays for a cold page cache.
    chao();
    prepara();
    trabalho();
    double totalChao = 0;
    double totalTrabalho = 0;
    std::vector<double> razoes;
    const auto alterna = [&] {
        // Which side goes first alternates, so that neither always follows the other.
        prepara();
        const bool chaoPrimeiro = razoes.size() % 2 == 0;
        const auto mede = [&](auto&& lado) {
            return meta.numaThread ? segundosDeProcessador(lado) : segundos(lado);
        };
        const double a = mede([&] { chaoPrimeiro ? chao() : trabalho(); });
        if (!chaoPrimeiro || meta.preparaOsDois) prepara();
        const double b = mede([&] { chaoPrimeiro ? trabalho() : chao(); });
        const double doChao = chaoPrimeiro ? a : b;
        const double doTrabalho = chaoPrimeiro ? b : a;
        totalChao += doChao;
        totalTrabalho += doTrabalho;
        razoes.push_back(doTrabalho / doChao);
    };
    for (auto _ : state)
        alterna();
    // A side that failed in the warm-up has ended the benchmark with its error: nothing ran.
    if (razoes.empty()) return;
    const auto doisLados = [&] { return totalChao + totalTrabalho; };
    const double antesDosExtras = doisLados();
    for (int extra = 0; extra < kAlternacoesExtras && !state.error_occurred() &&
                        doisLados() - antesDosExtras < kOrcamentoExtra &&
                        indecisa(razoes, meta.razaoMaxima * meta.vezesPorPassagem);
         ++extra)
        alterna();
    const auto n = static_cast<double>(razoes.size());
    state.counters["chao_s"] = totalChao / n;
    state.counters["trabalho_s"] = totalTrabalho / n;
    state.counters["alternacoes"] = n;
    state.counters["dispersao"] = dispersao(razoes);
    state.counters["dispersao_central"] = dispersaoCentral(razoes);
    state.counters["razao"] = mediana(razoes) / meta.vezesPorPassagem;
    exigeNoMaximo(state, "razao", meta.razaoMaxima);
}

template <typename Chao, typename Trabalho>
void compara(benchmark::State& state, Meta meta, Chao&& chao, Trabalho&& trabalho) {
    compara(state, meta, std::forward<Chao>(chao), std::forward<Trabalho>(trabalho), [] {});
}

}  // namespace bancada
