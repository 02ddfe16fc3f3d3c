// The ways the EDC's CRC and the P and Q parity are computed (edc.h uses them): the plain one,
// which runs on any processor, and those that use the processor's vector units (carry-less
// multiplication for the CRC, 16 or 32 bytes at a time for the parity), chosen once, at the
// first use, by what the processor running the program has. The build itself asks for nothing
// beyond the plain instruction set. Every path gives the same bytes as the plain one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace edc::caminhos {

struct Caminho {
    const char* nome;
    // The EDC's CRC of `n` bytes, from zero.
    std::uint32_t (*crc)(const unsigned char* dados, std::size_t n);
    // The parity of the 2340 bytes from the header on, of which it reads the first 2064
    // (`dados`), with the header's 4 bytes taken as zero when `cabecalhoZero`: P over them,
    // written to `p` (172 bytes), then Q over them and P, written to `q` (104 bytes). `p` and `q`
    // may be the places after them in the same sector, or any others.
    void (*paridades)(const unsigned char* dados, bool cabecalhoZero, unsigned char* p,
                      unsigned char* q);
};

const Caminho& escalar();
// Every path this processor can run, the plain one first.
std::vector<Caminho> disponiveis();
// The path edc.h's functions take: the fastest of those available, unless `usa` chose another
// (for the tests, which compare them; not while other threads use edc.h).
const Caminho& atual();
void usa(const Caminho& caminho);

}  // namespace edc::caminhos
