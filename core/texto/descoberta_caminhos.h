// The ways the scan of descoberta.h works out the masks of the bytes it reads, 64 bytes (a
// word) at a time: which bytes are single-byte text, which words such a text may start in, and
// where the lead bytes of the double-byte kind are. The plain way runs on any processor; the
// others use the processor's vector units, and the fastest that the processor running the
// program has is chosen at the first use. The build itself asks for nothing beyond the plain
// instruction set. Every path gives the same masks as the plain one, so the same finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace descoberta::caminhos {

struct Caminho {
    const char* nome;
    // The single-byte text bits of `n` words from `bytes` (which are readable 3 words past
    // them) and, in `terminos`, the bytes that padding would end a run at; each array holds
    // `n` + 16 words, the last 16 left zero.
    void (*mascaras)(const unsigned char* bytes, std::uint64_t* mascaras, std::uint64_t* terminos,
                     std::size_t n);
    // A bit for each of the `n` words (bit k % 64 of marcas[k / 64]): those that a text of
    // `minimo` characters or more may start in.
    void (*marcas)(const std::uint64_t* mascaras, const std::uint64_t* terminos, std::size_t n,
                   int minimo, std::uint64_t* marcas);
    // The double-byte kind's leads in each of `n` words from `bytes`: all of them, or only
    // those that a byte that may end a pair and a unit follow.
    void (*lideres)(const unsigned char* bytes, std::uint64_t* mascaras, std::size_t n);
    void (*lideresQueSeguem)(const unsigned char* bytes, std::uint64_t* mascaras, std::size_t n);
};

const Caminho& escalar();
// Every path this processor can run, the plain one first.
std::vector<Caminho> disponiveis();
// The path the scan takes: the fastest of those available, unless `usa` chose another (for the
// tests, which compare them; not while a scan runs).
const Caminho& atual();
void usa(const Caminho& caminho);

}  // namespace descoberta::caminhos
