// Writes waiting for their pass come back as they were given, in order and in batches, whether
// they stayed in memory or went on in the temporary file.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "trabalho/gravacoes_em_espera.h"

namespace {

// The bytes of the k-th write: its length, and bytes that tell it from its neighbours.
std::string bytesDa(std::size_t k, std::size_t tamanho) {
    std::string bytes(tamanho, '\0');
    for (std::size_t i = 0; i < tamanho; ++i)
        bytes[i] = static_cast<char>((k * 31 + i * 7) & 0xFF);
    return bytes;
}

struct Caso {
    const char* nome;
    std::size_t quantas;
    std::size_t porLote;
    std::size_t (*tamanho)(std::size_t k);
};

const Caso kCasos[] = {
    {"none", 0, 4, [](std::size_t) -> std::size_t { return 10; }},
    {"a few, in memory", 9, 4, [](std::size_t k) -> std::size_t { return k % 3 * 5; }},
    {"many small ones, in the file", 40000, 16384,
     [](std::size_t k) -> std::size_t { return 8 + k % 113; }},
    {"one larger than a piece read, among small ones", 50, 7,
     [](std::size_t k) -> std::size_t { return k == 20 ? 600 * 1024 : 1 + k % 4; }},
    {"batches of one", 3000, 1, [](std::size_t k) -> std::size_t { return 100 + k % 2; }},
};

TEST(GravacoesEmEsperaTest, ComeBackInOrderInBatches) {
    for (const Caso& caso : kCasos) {
        operacoes::GravacoesEmEspera espera;
        for (std::size_t k = 0; k < caso.quantas; ++k)
            espera.acrescenta(static_cast<std::int32_t>(k * 3 + 24), bytesDa(k, caso.tamanho(k)));
        EXPECT_EQ(espera.quantas(), caso.quantas) << caso.nome;
        std::size_t vistas = 0;
        std::vector<std::size_t> lotes;
        espera.emLotes(caso.porLote, [&](const operacoes::GravacoesEmEspera::Lote& lote) {
            lotes.push_back(lote.size());
            for (const auto& g : lote) {
                ASSERT_LT(vistas, caso.quantas) << caso.nome;
                ASSERT_EQ(g.inicio, static_cast<std::int32_t>(vistas * 3 + 24)) << caso.nome;
                ASSERT_EQ(g.bytes, bytesDa(vistas, caso.tamanho(vistas)))
                    << caso.nome << ", write " << vistas;
                ++vistas;
            }
        });
        EXPECT_EQ(vistas, caso.quantas) << caso.nome;
        // Full batches, the last one with what is left.
        for (std::size_t l = 0; l < lotes.size(); ++l)
            EXPECT_EQ(lotes[l],
                      l + 1 < lotes.size() ? caso.porLote : caso.quantas - l * caso.porLote)
                << caso.nome << ", batch " << l;
    }
}

}  // namespace
