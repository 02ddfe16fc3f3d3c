// The set of ranges a pass has kept, against a plain model (a flag for each unit), under runs
// added in the ways the passes add them.
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "disco/faixas.h"

namespace {

using Pecas = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Length of the model in flags; runs and questions are cut to it, so no index passes the last
// flag.
constexpr std::int64_t kUnidades = 6000;

// The pieces of [de, ate) whose units are not set, each as long as it can be.
Pecas foraDoModelo(const std::vector<bool>& modelo, std::int64_t de, std::int64_t ate) {
    Pecas pecas;
    for (std::int64_t u = de; u < ate; ++u) {
        if (modelo[static_cast<std::size_t>(u)]) continue;
        // The second of a pair is an exclusive end, so it equals u just when the unit before was
        // unset too. With only unit 3 set, [1, 6) gives {1, 3} and {4, 6}.
        if (!pecas.empty() && pecas.back().second == u)
            ++pecas.back().second;
        else
            pecas.emplace_back(u, u + 1);
    }
    return pecas;
}

struct Caso {
    const char* nome;
    std::int64_t unidade;  // bytes in a unit of the model: large ones make large numbers
    // The next run to add, in units, from the last one's end.
    std::function<std::pair<std::int64_t, std::int64_t>(std::mt19937&, std::int64_t, int)> proxima;
};

// Both ends can be drawn, so a lower bound of 0 allows touching or empty runs.
std::int64_t sorteia(std::mt19937& g, std::int64_t de, std::int64_t ate) {
    return std::uniform_int_distribution<std::int64_t>(de, ate)(g);
}

const Caso kCasos[] = {
    {"in order, apart", 1,
     [](std::mt19937& g, std::int64_t fim, int) {
         const std::int64_t de = fim + sorteia(g, 1, 30);
         return std::pair(de, de + sorteia(g, 1, 40));
     }},
    {"in order, most touching the last", 1,
     [](std::mt19937& g, std::int64_t fim, int) {
         // One draw in four leaves a gap of a single unit; the others start exactly at fim.
         const std::int64_t de = fim + (sorteia(g, 0, 3) == 0 ? 1 : 0);
         return std::pair(de, de + sorteia(g, 1, 20));
     }},
    {"in any order, some empty", 1,
     [](std::mt19937& g, std::int64_t, int) {
         // A start of at most 5940 and a length of at most 50 end by 5990, so these runs are never
         // cut.
         const std::int64_t de = sorteia(g, 0, kUnidades - 60);
         return std::pair(de, de + sorteia(g, 0, 50));
     }},
    {"in order, then anywhere", 1,
     [](std::mt19937& g, std::int64_t fim, int k) {
         const std::int64_t de = k < 300 ? fim + sorteia(g, 0, 12) : sorteia(g, 0, kUnidades - 60);
         return std::pair(de, de + sorteia(g, 1, 40));
     }},
    {"in order with some behind the last", 1,
     [](std::mt19937& g, std::int64_t fim, int k) {
         const std::int64_t de = k % 7 == 6 ? std::max<std::int64_t>(0, fim - sorteia(g, 1, 200))
                                            : fim + sorteia(g, 0, 9);
         return std::pair(de, de + sorteia(g, 1, 30));
     }},
    {"far apart and long, in order", std::int64_t{1} << 30,
     [](std::mt19937& g, std::int64_t fim, int) {
         const std::int64_t de = fim + sorteia(g, 0, 25);
         return std::pair(de, de + sorteia(g, 1, 30));
     }},
};

// After each run, the set and the model answer the same questions, so a mismatch shows at the run
// that caused it.
TEST(FaixasTest, KnowsEveryByteAddedAndNoOther) {
    for (const Caso& caso : kCasos) {
        std::mt19937 gerador(5);
        funcoes::Faixas faixas;
        std::vector<bool> modelo(kUnidades, false);
        const std::int64_t u = caso.unidade;
        std::int64_t fim = 0;
        for (int k = 0; k < 400; ++k) {
            auto [de, ate] = caso.proxima(gerador, fim, k);
            ate = std::min(ate, kUnidades);
            // An empty run below the limit still goes in, and must change nothing; only a start at
            // or past the limit ends the case.
            if (de >= ate && de >= kUnidades) break;
            faixas.acrescenta(de * u, ate * u);
            for (std::int64_t x = de; x < ate; ++x)
                modelo[static_cast<std::size_t>(x)] = true;
            // A run placed behind the others must not pull fim back: it is the greatest end so
            // far.
            fim = std::max(fim, ate);

            // The whole span, and a few pieces of it.
            std::vector<std::pair<std::int64_t, std::int64_t>> perguntas = {{0, kUnidades}};
            for (int q = 0; q < 6; ++q) {
                // Once fim is 6000, a can be 6005 with b cut to 6000. Such a question has no
                // units, so no piece is expected and cobrem must be true.
                const std::int64_t a = sorteia(gerador, 0, fim + 5);
                perguntas.emplace_back(a, std::min(kUnidades, a + sorteia(gerador, 0, 80)));
            }
            perguntas.emplace_back(de, ate);
            for (const auto& [a, b] : perguntas) {
                Pecas vistas;
                faixas.foraDelas(a * u, b * u, [&](std::int64_t p, std::int64_t q) {
                    vistas.emplace_back(p, q);
                });
                Pecas esperadas = foraDoModelo(modelo, a, b);
                // Runs and questions begin and end on whole units, so scaling the ends is enough.
                // At 2^30 bytes a unit, the limit is 6,442,450,944,000, well past 32 bits.
                for (auto& [p, q] : esperadas)
                    p *= u, q *= u;
                // Equality also demands ascending order and pieces joined where they touch.
                ASSERT_EQ(vistas, esperadas)
                    << caso.nome << ", run " << k << ", [" << a << ", " << b << ")";
                EXPECT_EQ(faixas.cobrem(a * u, b * u), esperadas.empty()) << caso.nome;
            }
        }
        EXPECT_FALSE(faixas.vazia()) << caso.nome;
        faixas.limpa();
        EXPECT_TRUE(faixas.vazia()) << caso.nome;
        EXPECT_FALSE(faixas.cobrem(0, 1)) << caso.nome;
    }
}

}  // namespace
