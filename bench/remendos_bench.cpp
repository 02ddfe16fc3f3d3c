// Making patches: from two 700 MB images with a few thousand scattered changes, against reading
// both files in the same run (target: at most 1.5 times); and from a pass over 100,000 slots,
// against the same pass with --sim (target: at most twice).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "area_grande.h"
#include "base/erro.h"
#include "comparacao.h"
#include "duas_imagens.h"
#include "remendos/remendos.h"

namespace {

// The floor of BPS sums both images as well: its patch holds their CRC32s.
void BM_remendoDeDuasImagens(benchmark::State& state) {
    const bancada::DuasImagens& d = bancada::duasImagens();
    const auto formato = static_cast<remendos::Formato>(state.range(0));
    bancada::compara(
        state, {1.5}, [&] { bancada::leAsDuas(d, formato == remendos::Formato::Bps); },
        [&] {
            remendos::cria(d.original.string(), d.modificada.string(),
                           arquivo::Destino(d.remendo.string(), true, ""), {formato, "", true});
        });
}

// A pass over 100,000 slots: as a patch, against writing them with --sim.
void BM_remendoDaPassagem(benchmark::State& state) {
    static bancada::AreaGrande area(100'000, 300LL * 1024 * 1024);
    const std::string imagem = area.imagem.string();
    bancada::compara(
        state, {2},
        [&] {
            if (!bancada::executaCli(area, {"gravar", imagem, "--sim"}).sucesso)
                state.SkipWithError("falhou");
        },
        [&] {
            if (!bancada::executaCli(area, {"gravar", imagem, "--remendo", "p.ppf"}).sucesso)
                state.SkipWithError("falhou");
            std::filesystem::remove(area.pasta / "p.ppf");
        });
}

BENCHMARK(BM_remendoDeDuasImagens)
    ->Arg(static_cast<int>(remendos::Formato::Ppf))
    ->Arg(static_cast<int>(remendos::Formato::Bps))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_remendoDaPassagem)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
