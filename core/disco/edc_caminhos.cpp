#include "disco/edc_caminhos.h"

#include <immintrin.h>

#include <array>
#include <cstring>

namespace edc::caminhos {
namespace {

// The EDC's CRC: polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, least significant
// bit first, eight bytes a step ("slicing by 8": table k gives the effect of a byte k places on).
constexpr std::array<std::array<std::uint32_t, 256>, 8> kTabelasEdc = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int k = 0; k < 8; ++k)
            r = (r >> 1) ^ ((r & 1) ? 0xD8018001u : 0);
        t[0][i] = r;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}();

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint32_t crcEscalar(const unsigned char* dados, std::size_t n) {
    const auto& t = kTabelasEdc;
    std::uint32_t r = 0;
    for (; n >= 8; dados += 8, n -= 8) {
        const std::uint32_t baixo = r ^ le32(dados);
        const std::uint32_t alto = le32(dados + 4);
        r = t[7][baixo & 0xFF] ^ t[6][(baixo >> 8) & 0xFF] ^ t[5][(baixo >> 16) & 0xFF] ^
            t[4][baixo >> 24] ^ t[3][alto & 0xFF] ^ t[2][(alto >> 8) & 0xFF] ^
            t[1][(alto >> 16) & 0xFF] ^ t[0][alto >> 24];
    }
    for (; n > 0; ++dados, --n)
        r = (r >> 8) ^ t[0][(r ^ *dados) & 0xFF];
    return r;
}

// GF(2^8) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1: multiplication by alpha,
// and the inverse of multiplying by 1 + alpha.
constexpr unsigned char vezesAlfa(unsigned char x) {
    return static_cast<unsigned char>((x << 1) ^ ((x >> 7) * 0x1D));
}
constexpr std::array<unsigned char, 256> kDivide = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned i = 0; i < 256; ++i)
        t[i ^ vezesAlfa(static_cast<unsigned char>(i))] = static_cast<unsigned char>(i);
    return t;
}();

// The product code works on the 2340 bytes from the header on as 1170 two-byte words. P has
// 86 vectors of 24 words, one every 43 words, so at step k the 86 vectors read the 86 bytes
// from 86k on, side by side; Q has 52 vectors of 43 words along the diagonals (a step of 44
// words, wrapping at 1118 words), whose places at each step come from a table.
constexpr std::size_t kVetoresP = 86, kPassosP = 24, kVetoresQ = 52, kPassosQ = 43;
constexpr auto kIndicesQ = [] {
    std::array<std::array<std::uint16_t, kVetoresQ>, kPassosQ> t{};
    for (std::size_t m = 0; m < kVetoresQ; ++m) {
        std::size_t i = (m >> 1) * 86 + (m & 1);
        for (std::size_t k = 0; k < kPassosQ; ++k) {
            t[k][m] = static_cast<std::uint16_t>(i);
            i = (i + 88) % (kVetoresQ * kPassosQ);
        }
    }
    return t;
}();

// The 26 rows of 86 bytes (43 words) that the parity reads, where they are: the data's 24 (the
// first of them, with the header, copied when the header is taken as zero), then P's two. P's
// step k is row k; Q reads all 26.
constexpr std::size_t kBytesLinha = kVetoresP, kLinhas = kPassosP + 2;
class Linhas {
public:
    Linhas(const unsigned char* dados, bool cabecalhoZero, const unsigned char* p) {
        for (std::size_t r = 0; r < kPassosP; ++r)
            linha_[r] = dados + kBytesLinha * r;
        linha_[kPassosP] = p;
        linha_[kPassosP + 1] = p + kBytesLinha;
        if (cabecalhoZero) {
            std::memcpy(primeira_, dados, kBytesLinha);
            std::memset(primeira_, 0, 4);
            linha_[0] = primeira_;
        }
    }
    Linhas(const Linhas&) = delete;
    Linhas& operator=(const Linhas&) = delete;
    const unsigned char* operator[](std::size_t r) const { return linha_[r]; }

private:
    std::array<const unsigned char*, kLinhas> linha_;
    unsigned char primeira_[kBytesLinha];
};

// Q's bytes of every step side by side, gathered a word (the two bytes of a vector pair) at a
// time: summing each step's bytes straight after gathering them stalls the loads on the byte
// stores just made.
using LinhasQ = std::array<std::array<unsigned char, kVetoresQ>, kPassosQ>;
void juntaQ(const Linhas& linhas, LinhasQ& passos) {
    for (std::size_t k = 0; k < kPassosQ; ++k)
        for (std::size_t m = 0; m < kVetoresQ; m += 2) {
            const std::size_t i = kIndicesQ[k][m];
            std::memcpy(&passos[k][m], linhas[i / kBytesLinha] + i % kBytesLinha, 2);
        }
}

// The same gathering 8 words by 8, for the vector paths: the rows of 43 words (86 bytes)
// transposed, so that column k holds step k's words. Vector pair j reads row (j + k) mod 26 of
// it, so step k is column k rotated by k rows: each column is laid twice, one copy after the
// other, and step k read from the first copy's word k mod 26 on.
constexpr std::size_t kLinhasQ = kLinhas, kPalavrasQ = kBytesLinha / 2;
// A column's two copies, and room after them for the 16-row transpose's last store (below).
using ColunasQ = std::array<std::array<unsigned char, 2 * kVetoresQ + 24>, kPalavrasQ>;

// One tile: `Altura` rows from r0, `Colunas` words from c0. A tile narrower than 8 words, the
// last of its rows, is read from 16 bytes before the row's end, so as not to read past it.
template <std::size_t Altura, std::size_t Colunas>
__attribute__((target("sse2"))) inline void transpoe(const Linhas& linhas, ColunasQ& colunas,
                                                     std::size_t r0, std::size_t c0) {
    constexpr int kRecuo = 2 * (8 - static_cast<int>(Colunas));
    __m128i r[8], t[8], u[8], c[8];
    for (std::size_t i = 0; i < 8; ++i) {
        if (i >= Altura) {
            r[i] = _mm_setzero_si128();
            continue;
        }
        r[i] = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(linhas[r0 + i] + 2 * c0 - kRecuo));
        if constexpr (kRecuo > 0) r[i] = _mm_srli_si128(r[i], kRecuo);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        t[2 * i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        u[4 * i] = _mm_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        c[2 * i] = _mm_unpacklo_epi64(u[i], u[i + 4]);
        c[2 * i + 1] = _mm_unpackhi_epi64(u[i], u[i + 4]);
    }
    for (std::size_t i = 0; i < Colunas; ++i) {
        unsigned char* coluna = colunas[c0 + i].data() + 2 * r0;
        if constexpr (Altura == 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(coluna), c[i]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(coluna + kVetoresQ), c[i]);
        } else {
            std::memcpy(coluna, &c[i], 2 * Altura);
            std::memcpy(coluna + kVetoresQ, &c[i], 2 * Altura);
        }
    }
}

template <std::size_t Altura>
__attribute__((target("sse2"))) inline void transpoeLinhas(const Linhas& linhas,
                                                           ColunasQ& colunas, std::size_t r0) {
    for (std::size_t c0 = 0; c0 + 8 <= kPalavrasQ; c0 += 8)
        transpoe<Altura, 8>(linhas, colunas, r0, c0);
    transpoe<Altura, kPalavrasQ % 8>(linhas, colunas, r0, kPalavrasQ / 8 * 8);
}

__attribute__((target("sse2"))) void transpoeQ(const Linhas& linhas, ColunasQ& colunas) {
    for (std::size_t r0 = 0; r0 + 8 <= kLinhasQ; r0 += 8)
        transpoeLinhas<8>(linhas, colunas, r0);
    transpoeLinhas<kLinhasQ % 8>(linhas, colunas, kLinhasQ / 8 * 8);
}

// The same 16 rows at a time with 256-bit registers (AVX2): a register holds rows r0..r0+7 of a
// tile in one half and r0+8..r0+15 in the other, so that the same unpacking leaves each
// column's 16 words side by side, stored at once. Rows 0..15 go to each copy's start, rows
// 16..25 after them (their store runs 12 bytes on, into the next copy's start, so it comes
// first, and the rows 0..15 over it; past the second copy, into the room kept for it).
template <std::size_t Altura, std::size_t Colunas>
__attribute__((target("avx2"))) inline void transpoe16(const Linhas& linhas, ColunasQ& colunas,
                                                       std::size_t r0, std::size_t c0) {
    constexpr int kRecuo = 2 * (8 - static_cast<int>(Colunas));
    const auto linha = [&](std::size_t i) {
        if (i >= Altura) return _mm_setzero_si128();
        const __m128i x =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(linhas[r0 + i] + 2 * c0 - kRecuo));
        if constexpr (kRecuo > 0) return _mm_srli_si128(x, kRecuo);
        return x;
    };
    __m256i r[8], t[8], u[8], c[8];
    for (std::size_t i = 0; i < 8; ++i)
        r[i] = _mm256_set_m128i(linha(i + 8), linha(i));
    for (std::size_t i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        u[4 * i] = _mm256_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm256_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm256_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm256_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        c[2 * i] = _mm256_unpacklo_epi64(u[i], u[i + 4]);
        c[2 * i + 1] = _mm256_unpackhi_epi64(u[i], u[i + 4]);
    }
    for (std::size_t i = 0; i < Colunas; ++i) {
        unsigned char* coluna = colunas[c0 + i].data() + 2 * r0;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coluna), c[i]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coluna + kVetoresQ), c[i]);
    }
}

template <std::size_t Altura>
__attribute__((target("avx2"))) inline void transpoe16Linhas(const Linhas& linhas,
                                                             ColunasQ& colunas, std::size_t r0) {
    for (std::size_t c0 = 0; c0 + 8 <= kPalavrasQ; c0 += 8)
        transpoe16<Altura, 8>(linhas, colunas, r0, c0);
    transpoe16<Altura, kPalavrasQ % 8>(linhas, colunas, r0, kPalavrasQ / 8 * 8);
}

__attribute__((target("avx2"))) void transpoe16Q(const Linhas& linhas, ColunasQ& colunas) {
    transpoe16Linhas<kLinhasQ - 16>(linhas, colunas, 16);
    transpoe16Linhas<16>(linhas, colunas, 0);
}

const unsigned char* passoQ(const ColunasQ& colunas, std::size_t k) {
    return colunas[k].data() + 2 * (k % kLinhasQ);
}

// The two check bytes of each vector from its running sums: `a` weighted by powers of alpha, `b`
// plain.
template <std::size_t N>
void conclui(const std::array<unsigned char, N>& a, const std::array<unsigned char, N>& b,
             unsigned char* destino) {
    for (std::size_t m = 0; m < N; ++m) {
        const unsigned char c = kDivide[vezesAlfa(a[m]) ^ b[m]];
        destino[m] = c;
        destino[m + N] = c ^ b[m];
    }
}

void paridadesEscalar(const unsigned char* dados, bool cabecalhoZero, unsigned char* p,
                      unsigned char* q) {
    const Linhas linhas(dados, cabecalhoZero, p);
    std::array<unsigned char, kVetoresP> a{}, b{};
    for (std::size_t k = 0; k < kPassosP; ++k) {
        const unsigned char* linha = linhas[k];
        for (std::size_t m = 0; m < kVetoresP; ++m) {
            a[m] = vezesAlfa(a[m] ^ linha[m]);
            b[m] ^= linha[m];
        }
    }
    conclui(a, b, p);

    LinhasQ passos;
    juntaQ(linhas, passos);
    std::array<unsigned char, kVetoresQ> aq{}, bq{};
    for (const auto& passo : passos)
        for (std::size_t m = 0; m < kVetoresQ; ++m) {
            aq[m] = vezesAlfa(aq[m] ^ passo[m]);
            bq[m] ^= passo[m];
        }
    conclui(aq, bq, q);
}

// ---- Carry-less multiplication folding for the CRC.
//
// In the CRC's bit order a 16-byte piece H stands for a polynomial whose highest term is bit 0
// of its first byte. Carrying H forward by D bytes is multiplying it by x^(8D); modulo the
// polynomial that is H's first 8 bytes times (x^(8D+64) mod P) plus its last 8 times
// (x^(8D) mod P), a product of at most 96 bits that goes over the piece D bytes on. A carry-less
// product in this bit order comes out one place higher (times x), so the constants are
// x^(8D+63) and x^(8D-1) modulo P, their bits reversed into 64. What is left at the end, one
// piece and the bytes after it, has the same CRC as the whole, which the tables give.

constexpr std::uint64_t xElevadoModP(unsigned expoente) {
    std::uint64_t r = 1;
    for (unsigned k = 0; k < expoente; ++k) {
        r <<= 1;
        if (r & (1ull << 32)) r ^= 0x18001801Bull;
    }
    return r;
}
constexpr std::uint64_t invertido64(std::uint64_t polinomio) {
    std::uint64_t r = 0;
    for (unsigned d = 0; d < 32; ++d)
        if (polinomio >> d & 1) r |= 1ull << (63 - d);
    return r;
}
struct Dobra {
    std::uint64_t primeiros, ultimos;
};
constexpr Dobra dobraPor(unsigned bytes) {
    return {invertido64(xElevadoModP(8 * bytes + 63)), invertido64(xElevadoModP(8 * bytes - 1))};
}
constexpr Dobra kDobra16 = dobraPor(16), kDobra64 = dobraPor(64);

__attribute__((target("pclmul,sse2"))) inline __m128i dobra(__m128i h, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(h, k, 0x00), _mm_clmulepi64_si128(h, k, 0x11));
}

__attribute__((target("pclmul,sse2"))) std::uint32_t crcPclmul(const unsigned char* dados,
                                                               std::size_t n) {
    if (n < 64) return crcEscalar(dados, n);
    const auto carrega = [](const unsigned char* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i k64 = _mm_set_epi64x(static_cast<long long>(kDobra64.ultimos),
                                       static_cast<long long>(kDobra64.primeiros));
    const __m128i k16 = _mm_set_epi64x(static_cast<long long>(kDobra16.ultimos),
                                       static_cast<long long>(kDobra16.primeiros));
    __m128i x0 = carrega(dados), x1 = carrega(dados + 16), x2 = carrega(dados + 32),
            x3 = carrega(dados + 48);
    std::size_t p = 64;
    for (; p + 64 <= n; p += 64) {
        x0 = _mm_xor_si128(dobra(x0, k64), carrega(dados + p));
        x1 = _mm_xor_si128(dobra(x1, k64), carrega(dados + p + 16));
        x2 = _mm_xor_si128(dobra(x2, k64), carrega(dados + p + 32));
        x3 = _mm_xor_si128(dobra(x3, k64), carrega(dados + p + 48));
    }
    x1 = _mm_xor_si128(dobra(x0, k16), x1);
    x2 = _mm_xor_si128(dobra(x1, k16), x2);
    x3 = _mm_xor_si128(dobra(x2, k16), x3);
    for (; p + 16 <= n; p += 16)
        x3 = _mm_xor_si128(dobra(x3, k16), carrega(dados + p));
    unsigned char resto[32];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(resto), x3);
    std::memcpy(resto + 16, dados + p, n - p);
    return crcEscalar(resto, 16 + (n - p));
}

// The same with 256-bit carry-less products (VPCLMULQDQ): eight pieces carried 128 bytes at a
// time, then folded into one.
constexpr Dobra kDobra128 = dobraPor(128);
// Piece i of the eight carried over the 7 - i pieces after it.
constexpr auto kDobrasAoUltimo = [] {
    std::array<Dobra, 7> d{};
    for (unsigned i = 0; i < 7; ++i)
        d[i] = dobraPor(16 * (7 - i));
    return d;
}();

__attribute__((target("vpclmulqdq,avx2"))) inline __m256i dobra256(__m256i h, __m256i k) {
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(h, k, 0x00),
                            _mm256_clmulepi64_epi128(h, k, 0x11));
}

__attribute__((target("avx2"))) inline __m256i carrega32(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("vpclmulqdq,avx2,pclmul"))) std::uint32_t crcVpclmul(
    const unsigned char* dados, std::size_t n) {
    if (n < 256) return crcPclmul(dados, n);
    const __m256i k128 = _mm256_set_epi64x(
        static_cast<long long>(kDobra128.ultimos), static_cast<long long>(kDobra128.primeiros),
        static_cast<long long>(kDobra128.ultimos), static_cast<long long>(kDobra128.primeiros));
    __m256i x[4] = {carrega32(dados), carrega32(dados + 32), carrega32(dados + 64),
                    carrega32(dados + 96)};
    std::size_t p = 128;
    for (; p + 128 <= n; p += 128)
        for (std::size_t i = 0; i < 4; ++i)
            x[i] = _mm256_xor_si256(dobra256(x[i], k128), carrega32(dados + p + 32 * i));
    // The eight pieces into the last at once, each carried by its own distance.
    __m256i junto = _mm256_setzero_si256();
    for (std::size_t i = 0; i < 3; ++i) {
        const Dobra& primeira = kDobrasAoUltimo[2 * i];
        const Dobra& segunda = kDobrasAoUltimo[2 * i + 1];
        const __m256i k = _mm256_set_epi64x(
            static_cast<long long>(segunda.ultimos), static_cast<long long>(segunda.primeiros),
            static_cast<long long>(primeira.ultimos), static_cast<long long>(primeira.primeiros));
        junto = _mm256_xor_si256(junto, dobra256(x[i], k));
    }
    const __m128i k16 = _mm_set_epi64x(static_cast<long long>(kDobra16.ultimos),
                                       static_cast<long long>(kDobra16.primeiros));
    __m128i resto = _mm_xor_si128(
        _mm_xor_si128(_mm256_castsi256_si128(junto), _mm256_extracti128_si256(junto, 1)),
        _mm_xor_si128(dobra(_mm256_castsi256_si128(x[3]), k16), _mm256_extracti128_si256(x[3], 1)));
    for (; p + 16 <= n; p += 16)
        resto = _mm_xor_si128(dobra(resto, k16),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(dados + p)));
    unsigned char fim[32];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fim), resto);
    std::memcpy(fim + 16, dados + p, n - p);
    return crcEscalar(fim, 16 + (n - p));
}

// ---- The parity 16 bytes at a time (SSSE3): alpha's multiplication as a shift and a masked
// xor, the division by 1 + alpha as two lookups of 16 entries, one per nibble.

__attribute__((target("ssse3"))) inline __m128i vezesAlfa16(__m128i x) {
    const __m128i alto = _mm_cmpgt_epi8(_mm_setzero_si128(), x);
    return _mm_xor_si128(_mm_add_epi8(x, x), _mm_and_si128(alto, _mm_set1_epi8(0x1D)));
}

// The products by 1 / (1 + alpha) of the 16 low nibbles and of the 16 high ones.
alignas(16) constexpr auto kDivideNibbles = [] {
    std::array<std::array<unsigned char, 16>, 2> t{};
    for (unsigned n = 0; n < 16; ++n) {
        t[0][n] = kDivide[n];
        t[1][n] = kDivide[n << 4];
    }
    return t;
}();

__attribute__((target("ssse3"))) inline __m128i divide16(__m128i t) {
    const __m128i baixa =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kDivideNibbles[0].data()));
    const __m128i alta = _mm_load_si128(reinterpret_cast<const __m128i*>(kDivideNibbles[1].data()));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    return _mm_xor_si128(_mm_shuffle_epi8(baixa, _mm_and_si128(t, nibble)),
                         _mm_shuffle_epi8(alta, _mm_and_si128(_mm_srli_epi16(t, 4), nibble)));
}

// Column g's first of the W side by side that a vector holds, of N: the last overlaps those
// before when N is not a multiple of W (the same sums, written twice).
template <std::size_t N, std::size_t W>
constexpr std::size_t colunaDoGrupo(std::size_t g) {
    return std::min(g * W, N - W);
}

// N vectors of `passos` steps, step k's bytes from passo(k) on; the check bytes to `destino`
// (N, then N more). All the columns go forward together, step by step, so that the sums of
// one do not wait for one another.
template <std::size_t N, typename Passo>
__attribute__((target("ssse3"))) void paridade16(Passo&& passo, std::size_t passos,
                                                 unsigned char* destino) {
    constexpr std::size_t kGrupos = (N + 15) / 16;
    __m128i a[kGrupos], b[kGrupos];
    for (std::size_t g = 0; g < kGrupos; ++g)
        a[g] = b[g] = _mm_setzero_si128();
    for (std::size_t k = 0; k < passos; ++k) {
        const unsigned char* linha = passo(k);
        for (std::size_t g = 0; g < kGrupos; ++g) {
            const __m128i x = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(linha + colunaDoGrupo<N, 16>(g)));
            a[g] = vezesAlfa16(_mm_xor_si128(a[g], x));
            b[g] = _mm_xor_si128(b[g], x);
        }
    }
    for (std::size_t g = 0; g < kGrupos; ++g) {
        const std::size_t coluna = colunaDoGrupo<N, 16>(g);
        const __m128i v = divide16(_mm_xor_si128(vezesAlfa16(a[g]), b[g]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destino + coluna), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destino + N + coluna),
                         _mm_xor_si128(v, b[g]));
    }
}

__attribute__((target("ssse3"))) void paridadesSsse3(const unsigned char* dados,
                                                     bool cabecalhoZero, unsigned char* p,
                                                     unsigned char* q) {
    const Linhas linhas(dados, cabecalhoZero, p);
    paridade16<kVetoresP>([&](std::size_t k) { return linhas[k]; }, kPassosP, p);
    ColunasQ colunas;
    transpoeQ(linhas, colunas);
    paridade16<kVetoresQ>([&](std::size_t k) { return passoQ(colunas, k); }, kPassosQ, q);
}

// ---- The same 32 bytes at a time (AVX2).

__attribute__((target("avx2"))) inline __m256i vezesAlfa32(__m256i x) {
    const __m256i alto = _mm256_cmpgt_epi8(_mm256_setzero_si256(), x);
    return _mm256_xor_si256(_mm256_add_epi8(x, x), _mm256_and_si256(alto, _mm256_set1_epi8(0x1D)));
}

__attribute__((target("avx2"))) inline __m256i divide32(__m256i t) {
    const __m256i baixa = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kDivideNibbles[0].data())));
    const __m256i alta = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kDivideNibbles[1].data())));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_xor_si256(
        _mm256_shuffle_epi8(baixa, _mm256_and_si256(t, nibble)),
        _mm256_shuffle_epi8(alta, _mm256_and_si256(_mm256_srli_epi16(t, 4), nibble)));
}

template <std::size_t N, typename Passo>
__attribute__((target("avx2"))) void paridade32(Passo&& passo, std::size_t passos,
                                                unsigned char* destino) {
    constexpr std::size_t kGrupos = (N + 31) / 32;
    __m256i a[kGrupos], b[kGrupos];
    for (std::size_t g = 0; g < kGrupos; ++g)
        a[g] = b[g] = _mm256_setzero_si256();
    for (std::size_t k = 0; k < passos; ++k) {
        const unsigned char* linha = passo(k);
        for (std::size_t g = 0; g < kGrupos; ++g) {
            const __m256i x = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(linha + colunaDoGrupo<N, 32>(g)));
            a[g] = vezesAlfa32(_mm256_xor_si256(a[g], x));
            b[g] = _mm256_xor_si256(b[g], x);
        }
    }
    for (std::size_t g = 0; g < kGrupos; ++g) {
        const std::size_t coluna = colunaDoGrupo<N, 32>(g);
        const __m256i v = divide32(_mm256_xor_si256(vezesAlfa32(a[g]), b[g]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destino + coluna), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destino + N + coluna),
                            _mm256_xor_si256(v, b[g]));
    }
}

__attribute__((target("avx2"))) void paridadesAvx2(const unsigned char* dados,
                                                   bool cabecalhoZero, unsigned char* p,
                                                   unsigned char* q) {
    const Linhas linhas(dados, cabecalhoZero, p);
    paridade32<kVetoresP>([&](std::size_t k) { return linhas[k]; }, kPassosP, p);
    ColunasQ colunas;
    transpoe16Q(linhas, colunas);
    paridade32<kVetoresQ>([&](std::size_t k) { return passoQ(colunas, k); }, kPassosQ, q);
}

const Caminho kEscalar{"escalar", crcEscalar, paridadesEscalar};

const Caminho* escolhido = nullptr;

}  // namespace

const Caminho& escalar() {
    return kEscalar;
}

std::vector<Caminho> disponiveis() {
    std::vector<Caminho> caminhos{kEscalar};
    __builtin_cpu_init();
    const bool pclmul = __builtin_cpu_supports("pclmul");
    const auto crc = pclmul ? crcPclmul : crcEscalar;
    if (pclmul) caminhos.push_back({"pclmul", crcPclmul, paridadesEscalar});
    if (__builtin_cpu_supports("ssse3"))
        caminhos.push_back({pclmul ? "pclmul+ssse3" : "ssse3", crc, paridadesSsse3});
    if (__builtin_cpu_supports("avx2")) {
        caminhos.push_back({pclmul ? "pclmul+avx2" : "avx2", crc, paridadesAvx2});
        const bool vpclmul = pclmul && __builtin_cpu_supports("vpclmulqdq");
        if (vpclmul) caminhos.push_back({"vpclmulqdq+avx2", crcVpclmul, paridadesAvx2});
    }
    return caminhos;
}

const Caminho& atual() {
    // The last available is the fastest; chosen at the first call (from any thread).
    static const Caminho melhor = disponiveis().back();
    return escolhido ? *escolhido : melhor;
}

void usa(const Caminho& caminho) {
    static Caminho guardado;
    guardado = caminho;
    escolhido = &guardado;
}

}  // namespace edc::caminhos
