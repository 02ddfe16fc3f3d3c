// The scan's masks by every path that the processor running the tests has, against the plain
// path's: over bytes drawn mostly from what the rules look at (letters of both cases, accented
// letters, spaces, zeros, sentence marks, the double-byte kind's lead and second bytes) and over
// plain random bytes, for minimums on both sides of the widths where the rules change.
#include "texto/descoberta_caminhos.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

namespace caminhos = descoberta::caminhos;

constexpr std::size_t kPalavra = 64;
constexpr std::size_t kFolga = 16;    // the words past the last that the arrays keep
constexpr std::size_t kLegiveis = 3;  // the words past the last that the bytes may be read in

// `palavras` words of bytes, and the words that the paths may read past them, as the scan keeps
// them (bytes that are no text of either kind).
std::string bytesDeTeste(std::uint32_t semente, std::size_t palavras, bool aoAcaso) {
    static const char kFrequentes[] =
        "aeiosnrtAEIOSNRT \x00.,!?:;\xE1\xE7\xE3\xE9\xEA\xF3\xC1\xC7\xC3\xC9\xD7\xF7\xFF"
        "\x81\x82\x83\x40\x7F\xA0\x0A\x0B";
    std::mt19937 g(semente);
    std::string bytes(palavras * kPalavra, '\0');
    for (char& c : bytes)
        c = aoAcaso ? static_cast<char>(g()) : kFrequentes[g() % (sizeof kFrequentes - 1)];
    return bytes + std::string(kLegiveis * kPalavra, '\xFF');
}

struct Mascaras {
    std::vector<std::uint64_t> texto, terminos, marcas, lideres, lideresQueSeguem;
};

Mascaras mascarasPor(const caminhos::Caminho& caminho, const std::string& bytes, std::size_t n,
                     int minimo) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Arrays of other values first: a path must write every word it is asked for.
    Mascaras m{std::vector<std::uint64_t>(n + kFolga, 0x5A5A),
               std::vector<std::uint64_t>(n + kFolga, 0xA5A5),
               std::vector<std::uint64_t>(n / kPalavra + 1, 0x3C3C),
               std::vector<std::uint64_t>(n, 0x6969), std::vector<std::uint64_t>(n, 0x9696)};
    caminho.mascaras(b, m.texto.data(), m.terminos.data(), n);
    caminho.marcas(m.texto.data(), m.terminos.data(), n, minimo, m.marcas.data());
    caminho.lideres(b, m.lideres.data(), n);
    caminho.lideresQueSeguem(b, m.lideresQueSeguem.data(), n);
    return m;
}

TEST(DescobertaCaminhos, EveryPathGivesThePlainPathsMasks) {
    const auto lista = caminhos::disponiveis();
    ASSERT_STREQ(lista.front().nome, caminhos::escalar().nome);
    // Counts of words that end at every place of a batch of eight, and a view of one word.
    for (const std::size_t n :
         {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{63}, std::size_t{64},
          std::size_t{65}, std::size_t{200}, std::size_t{517}})
        for (const bool aoAcaso : {false, true}) {
            const std::string bytes = bytesDeTeste(static_cast<std::uint32_t>(n), n, aoAcaso);
            for (const int minimo : {1, 2, 3, 4, 5, 8, 31, 32, 33, 40}) {
                const Mascaras plano = mascarasPor(caminhos::escalar(), bytes, n, minimo);
                for (const caminhos::Caminho& caminho : lista) {
                    SCOPED_TRACE(std::string(caminho.nome) + ", " + std::to_string(n) +
                                 " palavras, minimo " + std::to_string(minimo) +
                                 (aoAcaso ? ", ao acaso" : ""));
                    const Mascaras m = mascarasPor(caminho, bytes, n, minimo);
                    EXPECT_EQ(m.texto, plano.texto);
                    EXPECT_EQ(m.terminos, plano.terminos);
                    EXPECT_EQ(m.marcas, plano.marcas);
                    EXPECT_EQ(m.lideres, plano.lideres);
                    EXPECT_EQ(m.lideresQueSeguem, plano.lideresQueSeguem);
                }
            }
        }
}

}  // namespace
