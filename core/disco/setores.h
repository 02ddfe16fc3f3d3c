// The sectors of a raw image and the position mapping of a run of bytes.
//
// The image is a file of raw 2352-byte CD sectors. Only the 2048 data bytes of each sector
// (in-sector bytes 24..2071) are ever addressed; a run of bytes that reaches the end of one
// data area goes on at the first data byte of the next sector, stepping over the 304 bytes of
// error correction, sync and header in between.
#pragma once

#include <cstdint>

namespace funcoes {

// Sector geometry of a raw image.
inline constexpr std::int64_t kTamanhoSetor = 2352;  // bytes per raw sector
inline constexpr std::int64_t kInicioDados = 24;     // first data byte within a sector
inline constexpr std::int64_t kTamanhoDados = 2048;  // data bytes per sector
inline constexpr std::int64_t kFimDados = kInicioDados + kTamanhoDados;  // 2072: first byte after
inline constexpr std::int64_t kLacuna = kTamanhoSetor - kTamanhoDados;  // 304: the gap stepped over

// True for a raw position that lies in some sector's data area.
[[nodiscard]] constexpr bool posicaoDeDados(std::int64_t p) {
    return p >= 0 && p % kTamanhoSetor >= kInicioDados && p % kTamanhoSetor < kFimDados;
}

// The place of a slot's start in the sequence of all data bytes, after the mapping: slots
// overlap when these ranges do.
[[nodiscard]] constexpr std::int64_t posicaoNosDados(std::int64_t p) {
    if (p < kInicioDados) p = kInicioDados;
    if (p % kTamanhoSetor == kFimDados) p += kLacuna;
    return p / kTamanhoSetor * kTamanhoDados + (p % kTamanhoSetor - kInicioDados);
}

// The other way: the raw position of data byte `d` of the sequence of all data bytes.
[[nodiscard]] constexpr std::int64_t posicaoDoDado(std::int64_t d) {
    return d / kTamanhoDados * kTamanhoSetor + kInicioDados + d % kTamanhoDados;
}

// Calls parte(posicao, tamanho) for each contiguous piece of the file that a run of
// `quantidade` bytes starting at raw position `inicio` touches, in order. This is the exact
// position mapping of a run: a position below 24 becomes 24, and a position at in-sector byte
// 2072 becomes in-sector byte 24 of the next sector. A start that is not a data-area position
// is taken unchanged, so its first piece runs on up to the next data area's end.
template <typename Funcao>
void paraCadaTrecho(std::int64_t inicio, std::int64_t quantidade, Funcao&& parte) {
    std::int64_t p = inicio < kInicioDados ? kInicioDados : inicio;
    while (quantidade > 0) {
        std::int64_t r = p % kTamanhoSetor;
        if (r == kFimDados) {
            p += kLacuna;
            r = kInicioDados;
        }
        const std::int64_t ateFim = r < kFimDados ? kFimDados - r : kTamanhoSetor - r + kFimDados;
        const std::int64_t n = quantidade < ateFim ? quantidade : ateFim;
        parte(p, n);
        p += n;
        quantidade -= n;
    }
}

// The raw position just past the last byte that such a run touches (0 for an empty run).
inline std::int64_t fimDoTrecho(std::int64_t inicio, std::int64_t quantidade) {
    std::int64_t fim = 0;
    paraCadaTrecho(inicio, quantidade, [&](std::int64_t p, std::int64_t n) { fim = p + n; });
    return fim;
}

}  // namespace funcoes
