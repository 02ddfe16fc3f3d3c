// The error correction's arithmetic against its floor: the same sums done by ISA-L (its
// carry-less-multiply CRC over each sector's EDC range and its GF(2^8) dot products for the two
// parities: 24 rows of 86 bytes into 2, 43 rows of 64 into 2), over sectors in memory, on one
// core (timed by the thread's processor time) and on every core. Target: checking every
// sector at most 1.5 times the floor in both.
// Bytes per second per core are reported beside the ratio, with those of every path this
// processor has (edc_caminhos.h) on one core.
#include <isa-l/crc.h>
#include <isa-l/erasure_code.h>

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "base/paralelo.h"
#include "comparacao.h"
#include "disco/edc.h"
#include "disco/edc_caminhos.h"
#include "disco/setores.h"

namespace {

constexpr std::size_t kSetor = funcoes::kTamanhoSetor;
constexpr std::size_t kSetores = 2048;  // 4.8 MB a core: a working set that the caches hold in part
constexpr double kMeta = 1.5;

// Mode 2 Form 1 sectors with valid EDC and ECC and varied data.
std::vector<unsigned char> setoresValidos() {
    std::vector<unsigned char> bytes(kSetores * kSetor, 0);
    for (std::size_t k = 0; k < kSetores; ++k) {
        unsigned char* s = bytes.data() + k * kSetor;
        std::fill(s + 1, s + 11, 0xFF);
        s[15] = 2;
        s[18] = s[22] = 0x08;
        for (std::size_t d = 0; d < 2048; ++d)
            s[24 + d] = static_cast<unsigned char>(k * 131 + d * 7 + (d >> 5));
        edc::recalcula(s);
    }
    return bytes;
}

// ISA-L's tables for a dot product of `k` rows into 2 (the coefficients do not change its cost).
std::vector<unsigned char> tabelas(int k) {
    std::vector<unsigned char> coeficientes(static_cast<std::size_t>(2 * k));
    for (int i = 0; i < 2 * k; ++i)
        coeficientes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 29 + 3);
    std::vector<unsigned char> t(static_cast<std::size_t>(32 * 2 * k));
    ec_init_tables(k, 2, coeficientes.data(), t.data());
    return t;
}

// The floor's sums over one sector: its CRC, and the two dot products over its rows.
struct Chao {
    std::vector<unsigned char> tabelasP = tabelas(24), tabelasQ = tabelas(43);
    std::uint32_t soma(const unsigned char* s) {
        std::array<unsigned char*, 43> linhas;
        unsigned char saida[2][96];
        unsigned char* destinos[2] = {saida[0], saida[1]};
        for (int k = 0; k < 24; ++k)
            linhas[static_cast<std::size_t>(k)] = const_cast<unsigned char*>(s + 12 + 86 * k);
        ec_encode_data(86, 24, 2, tabelasP.data(), linhas.data(), destinos);
        for (int k = 0; k < 43; ++k)
            linhas[static_cast<std::size_t>(k)] = const_cast<unsigned char*>(s + 12 + 52 * k);
        ec_encode_data(64, 43, 2, tabelasQ.data(), linhas.data(), destinos);
        return crc32_gzip_refl(0, s + 16, 2056) ^ saida[0][0] ^ saida[1][51];
    }
};

void verificaTodos(const std::vector<unsigned char>& setores) {
    for (std::size_t k = 0; k < kSetores; ++k)
        benchmark::DoNotOptimize(edc::verifica(setores.data() + k * kSetor));
}

void somaTodos(Chao& chao, const std::vector<unsigned char>& setores) {
    for (std::size_t k = 0; k < kSetores; ++k)
        benchmark::DoNotOptimize(chao.soma(setores.data() + k * kSetor));
}

void relata(benchmark::State& state, std::size_t nucleos) {
    const double mb = static_cast<double>(kSetores * kSetor) / (1024 * 1024);
    state.counters["chao_MBps_por_nucleo"] = mb / state.counters["chao_s"];
    state.counters["edc_MBps_por_nucleo"] = mb / state.counters["trabalho_s"];
    state.counters["nucleos"] = static_cast<double>(nucleos);
    state.SetLabel(edc::caminhos::atual().nome);
}

// Each path's bytes per second on one core, for the report only.
void relataCaminhos(benchmark::State& state, const std::vector<unsigned char>& setores) {
    const double mb = static_cast<double>(kSetores * kSetor) / (1024 * 1024);
    const edc::caminhos::Caminho melhor = edc::caminhos::atual();
    for (const edc::caminhos::Caminho& caminho : edc::caminhos::disponiveis()) {
        edc::caminhos::usa(caminho);
        state.counters[std::string(caminho.nome) + "_MBps"] =
            mb / bancada::segundosDeProcessador([&] { verificaTodos(setores); });
    }
    edc::caminhos::usa(melhor);
}

void BM_aritmeticaNumNucleo(benchmark::State& state) {
    const std::vector<unsigned char> setores = setoresValidos();
    Chao chao;
    bancada::compara(
        state, {kMeta, 1, true}, [&] { somaTodos(chao, setores); },
        [&] { verificaTodos(setores); });
    relata(state, 1);
    relataCaminhos(state, setores);
}

// Every core on sectors of its own, each side at once on all.
void BM_aritmeticaEmTodosOsNucleos(benchmark::State& state) {
    paralelo::Equipe equipe;
    std::vector<std::vector<unsigned char>> setores(equipe.tamanho());
    std::vector<Chao> chaos(equipe.tamanho());
    equipe.executa([&](std::size_t p) { setores[p] = setoresValidos(); });
    const auto verifica = [&] {
        equipe.executa([&](std::size_t p) { verificaTodos(setores[p]); });
    };
    bancada::compara(
        state, {kMeta},
        [&] { equipe.executa([&](std::size_t p) { somaTodos(chaos[p], setores[p]); }); }, verifica);
    relata(state, equipe.tamanho());
}

BENCHMARK(BM_aritmeticaNumNucleo)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_aritmeticaEmTodosOsNucleos)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
