// The ways the pointer search (ponteiros.h) takes its first look at a file's words: which words
// of a group have a value in one of the ranges where they could point into the file. The plain
// way runs on any processor (the compiler's 16-byte vectors); the others use the processor's
// wider vector units, and the fastest that the processor running the program has is chosen at
// the first use. The build itself asks for nothing beyond the plain instruction set. Every path
// gives the same words as the plain one, so the same pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "trabalho/ponteiros.h"

namespace ponteiros::caminhos {

// The values `v` with `v - inicio <= alem`, counted modulo 2^32 (2^16 for the 16-bit forms):
// a range of values as one unsigned comparison.
struct Faixa {
    std::uint32_t inicio;
    std::uint32_t alem;
};

// The words a first look takes together, and the most ranges it compares them with.
inline constexpr int kPalavrasDoGrupo = 32;
inline constexpr std::size_t kMaisFaixas = 8;

struct Caminho {
    const char* nome;
    // Of the `grupos` groups of kPalavrasDoGrupo words of `forma` one after the other from
    // `bytes`, how many come before the first that has a word with a value in one of the `n`
    // (1 to kMaisFaixas) `faixas`, and in `quais` that group's words in them, a bit for each,
    // the lowest for the first word; `grupos` when none has (`quais` then left as it was).
    std::size_t (*primeiroGrupo)(Forma forma, const unsigned char* bytes, std::size_t grupos,
                                 const Faixa* faixas, std::size_t n, std::uint32_t& quais);
};

const Caminho& escalar();
// Every path this processor can run, the plain one first.
std::vector<Caminho> disponiveis();
// The path the search takes: the fastest of those available, unless `usa` chose another (for
// the tests, which compare them; not while a search runs).
const Caminho& atual();
void usa(const Caminho& caminho);

}  // namespace ponteiros::caminhos
