// The pointer search's first look by every path that the processor running the tests has,
// against the words' values worked out one by one: for each form, counts of ranges on both sides
// of those the paths lay out apart, ranges at both ends of the values and over all of them, and
// words at the ranges' edges.
#include "trabalho/ponteiros_caminhos.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

namespace caminhos = ponteiros::caminhos;
using caminhos::Faixa;
using ponteiros::Forma;

constexpr std::size_t kGrupos = 24;

struct Achado {
    std::size_t antes;  // groups with no word in a range
    std::uint32_t quais;
    bool operator==(const Achado&) const = default;
};

// What the first look must give, word by word.
Achado esperado(Forma forma, const std::string& bytes, std::size_t grupos,
                const std::vector<Faixa>& faixas) {
    const int largura = ponteiros::largura(forma);
    const std::uint32_t mascara = largura == 4 ? 0xFFFFFFFF : 0xFFFF;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t g = 0; g < grupos; ++g) {
        std::uint32_t quais = 0;
        for (int k = 0; k < caminhos::kPalavrasDoGrupo; ++k) {
            const std::uint32_t v =
                ponteiros::valor(forma, b + (g * caminhos::kPalavrasDoGrupo + k) * largura);
            for (const Faixa& fx : faixas)
                if (((v - fx.inicio) & mascara) <= fx.alem) quais |= std::uint32_t{1} << k;
        }
        if (quais != 0) return {g, quais};
    }
    return {grupos, 0xDEADBEEF};
}

// Groups of words, most of them outside every range, a few in the groups that `cheios` marks
// (by one in `emCheios`), at the edges of the ranges or inside them, the others just outside.
std::string palavras(std::mt19937& g, Forma forma, const std::vector<Faixa>& faixas,
                     std::uint32_t cheios, int emCheios) {
    const int largura = ponteiros::largura(forma);
    const bool grande = forma == Forma::Be32 || forma == Forma::Be16;
    const std::uint32_t mascara = largura == 4 ? 0xFFFFFFFF : 0xFFFF;
    const auto dentro = [&](std::uint32_t v) {
        for (const Faixa& fx : faixas)
            if (((v - fx.inicio) & mascara) <= fx.alem) return true;
        return false;
    };
    // A value outside every range: one past an end of a range, or any, tried until one is (when
    // there is one).
    const auto fora = [&] {
        for (int tentativa = 0; tentativa < 64; ++tentativa) {
            std::uint32_t v = g();
            if (!faixas.empty() && g() % 2) {
                const Faixa& fx = faixas[g() % faixas.size()];
                v = g() % 2 ? fx.inicio - 1 : fx.inicio + fx.alem + 1;
            }
            v &= mascara;
            if (!dentro(v)) return v;
        }
        return static_cast<std::uint32_t>(g()) & mascara;  // ranges over every value
    };
    std::string bytes(kGrupos * caminhos::kPalavrasDoGrupo * static_cast<std::size_t>(largura),
                      '\0');
    for (std::size_t k = 0; k < bytes.size() / static_cast<std::size_t>(largura); ++k) {
        const std::size_t grupo = k / caminhos::kPalavrasDoGrupo;
        std::uint32_t v = fora();
        if (grupo < 32 && (cheios >> grupo & 1) && !faixas.empty() &&
            static_cast<int>(g() % caminhos::kPalavrasDoGrupo) < emCheios) {
            const Faixa& fx = faixas[g() % faixas.size()];
            const std::uint32_t onde[] = {0, fx.alem,
                                            static_cast<std::uint32_t>(fx.alem == 0 ? 0 : g() % fx.alem)};
            v = (fx.inicio + onde[g() % 3]) & mascara;
        }
        for (int j = 0; j < largura; ++j)
            bytes[k * static_cast<std::size_t>(largura) +
                  static_cast<std::size_t>(grande ? largura - 1 - j : j)] =
                static_cast<char>(v >> (8 * j));
    }
    return bytes;
}

TEST(PonteirosCaminhos, EveryPathFindsTheWordsInTheRanges) {
    const auto lista = caminhos::disponiveis();
    ASSERT_STREQ(lista.front().nome, caminhos::escalar().nome);
    const struct {
        const char* caso;
        std::vector<Faixa> faixas;
    } casos[] = {
        {"nenhuma", {}},
        {"uma no meio", {{0x1000, 0x7FF}}},
        {"uma de um valor", {{0x1234, 0}}},
        {"do zero e do maior", {{0, 0x1F}, {0xFFFFFFE0, 0x1F}}},
        {"do alto da metade", {{0x7FFFFFF0, 0x20}, {0x8000, 0x100}, {0xFFF0, 0x0F}}},
        {"todos os valores", {{0, 0xFFFFFFFF}}},
        {"quatro", {{0x10, 0x10}, {0x8000, 0x8000}, {0x80010000, 0x1FFFF}, {0x7F00, 0xFF}}},
        {"oito",
         {{0x10, 0x10}, {0x100, 0x10}, {0x1000, 0x10}, {0x8000, 0x40}, {0xFF00, 0xFF},
          {0x80000000, 0x200000}, {0x00400000, 0x1000}, {0xFFFFFF00, 0xFF}}},
    };
    std::mt19937 g(28);
    for (const Forma forma : ponteiros::kFormas)
        for (const auto& c : casos) {
            const std::uint32_t mascara = ponteiros::largura(forma) == 4 ? 0xFFFFFFFF : 0xFFFF;
            std::vector<Faixa> faixas;
            for (const Faixa& fx : c.faixas)  // as a 16-bit form's ranges are
                faixas.push_back({fx.inicio & mascara, std::min(fx.alem, mascara)});
            // No word in range; the first and the last group; words spread or one alone.
            for (const std::uint32_t cheios : {0u, 1u, 1u << (kGrupos - 1), 0x00A400u, 0x800010u})
                for (const int emCheios : {1, 4, 32}) {
                    const std::string bytes = palavras(g, forma, faixas, cheios, emCheios);
                    // At an address of no alignment: the paths read as the sectors lie.
                    const std::string desalinhados = "x" + bytes;
                    const auto* b = reinterpret_cast<const unsigned char*>(desalinhados.data()) + 1;
                    for (const std::size_t grupos : {std::size_t{1}, std::size_t{5}, kGrupos}) {
                        const Achado certo = esperado(forma, bytes, grupos, faixas);
                        for (const caminhos::Caminho& caminho : lista) {
                            SCOPED_TRACE(std::string(caminho.nome) + ", " +
                                         std::string(ponteiros::nome(forma)) + ", " + c.caso +
                                         ", grupos " + std::to_string(grupos) + ", cheios " +
                                         std::to_string(cheios));
                            Achado achado{0, 0xDEADBEEF};
                            achado.antes = caminho.primeiroGrupo(forma, b, grupos, faixas.data(),
                                                                 faixas.size(), achado.quais);
                            EXPECT_EQ(achado, certo);
                        }
                    }
                }
        }
}

}  // namespace
