#include "trabalho/ponteiros_caminhos.h"

#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "base/caminhos.h"

namespace ponteiros::caminhos {
namespace {

constexpr bool grande(Forma f) {
    return f == Forma::Be32 || f == Forma::Be16;
}
constexpr int larguraDe(Forma f) {
    return f == Forma::Le32 || f == Forma::Be32 ? 4 : 2;
}

// The plain path: the compiler's vector types of 16 bytes (SSE2 on any x86-64, NEON elsewhere).
using Vetor32 = std::int32_t __attribute__((vector_size(16)));
using Vetor16 = std::int16_t __attribute__((vector_size(16)));
using VetorSemSinal32 = std::uint32_t __attribute__((vector_size(16)));
using VetorSemSinal16 = std::uint16_t __attribute__((vector_size(16)));

// Which of the kPalavrasDoGrupo words of form F at `bytes` have a value in one of N ranges
// (or of `n` up to N, when N is kMaisFaixas), a bit for each, the lowest for the first word.
template <Forma F, std::size_t N>
class Comparador {
    static constexpr int kLargura = larguraDe(F);
    using Valor = std::conditional_t<kLargura == 4, std::uint32_t, std::uint16_t>;
    using Sinal = std::make_signed_t<Valor>;
    using Vetor = std::conditional_t<kLargura == 4, Vetor32, Vetor16>;
    using SemSinal = std::conditional_t<kLargura == 4, VetorSemSinal32, VetorSemSinal16>;
    static constexpr int kPorVetor = 16 / kLargura;
    static constexpr int kVetores = kPalavrasDoGrupo / kPorVetor;
    // `v - inicio <= alem` unsigned is `(v - inicio) ^ metade <= alem ^ metade` signed, and
    // the first side is `v - (inicio + metade)`: one subtraction and one comparison.
    static constexpr Valor kMetade = Valor{1} << (8 * kLargura - 1);

public:
    Comparador(const Faixa* faixas, std::size_t n) : n_(N < kMaisFaixas ? N : n) {
        for (std::size_t k = 0; k < n_; ++k) {
            inicios_[k] = SemSinal{} + static_cast<Valor>(faixas[k].inicio + kMetade);
            alens_[k] = Vetor{} + static_cast<Sinal>(static_cast<Valor>(faixas[k].alem ^ kMetade));
        }
    }

    std::uint32_t quais(const unsigned char* bytes) const {
        // All the words first, lane by lane; which ones only when there is any.
        Vetor todas = Vetor{} - 1;
        for (int k = 0; k < kVetores; ++k)
            todas &= fora(bytes + k * 16);
        std::uint64_t metades[2];
        std::memcpy(metades, &todas, sizeof metades);
        if ((metades[0] & metades[1]) == ~std::uint64_t{0}) return 0;
        std::uint32_t quais = 0;
        for (int k = 0; k < kVetores; ++k) {
            const Vetor deste = fora(bytes + k * 16);
            for (int j = 0; j < kPorVetor; ++j)
                if (deste[j] == 0) quais |= std::uint32_t{1} << (k * kPorVetor + j);
        }
        return quais;
    }

private:
    // For each word of the kPorVetor at `bytes`, all ones when its value lies outside every
    // range.
    Vetor fora(const unsigned char* bytes) const {
        SemSinal v;
        std::memcpy(&v, bytes, sizeof v);
        if constexpr (grande(F) != (std::endian::native == std::endian::big)) {
            for (int j = 0; j < kPorVetor; ++j) {
                if constexpr (kLargura == 4)
                    v[j] = __builtin_bswap32(v[j]);
                else
                    v[j] = __builtin_bswap16(v[j]);
            }
        }
        // (The subtraction wraps, unsigned; the comparison is signed.)
        Vetor fora = Vetor{} - 1;
        for (std::size_t j = 0; j < n_; ++j)
            fora &= reinterpret_cast<Vetor>(v - inicios_[j]) > alens_[j];
        return fora;
    }

    const std::size_t n_;
    SemSinal inicios_[N];
    Vetor alens_[N];
};

struct Plano {
    template <Forma F, std::size_t N>
    static std::size_t primeiro(const unsigned char* bytes, std::size_t grupos, const Faixa* faixas,
                                std::size_t n, std::uint32_t& quais) {
        const Comparador<F, N> comparador(faixas, n);
        for (std::size_t g = 0; g < grupos; ++g, bytes += kPalavrasDoGrupo * larguraDe(F))
            if (const std::uint32_t q = comparador.quais(bytes)) {
                quais = q;
                return g;
            }
        return grupos;
    }
};

// A path's kernel `Nucleo::primeiro<F, N>` for each form and the usual counts of ranges (1, 2
// or 3, laid out by the compiler), any other count up to kMaisFaixas going through the last.
template <typename Nucleo, Forma F>
std::size_t porFaixas(const unsigned char* bytes, std::size_t grupos, const Faixa* faixas,
                      std::size_t n, std::uint32_t& quais) {
    switch (n) {
        case 1:
            return Nucleo::template primeiro<F, 1>(bytes, grupos, faixas, n, quais);
        case 2:
            return Nucleo::template primeiro<F, 2>(bytes, grupos, faixas, n, quais);
        case 3:
            return Nucleo::template primeiro<F, 3>(bytes, grupos, faixas, n, quais);
        default:
            return Nucleo::template primeiro<F, kMaisFaixas>(bytes, grupos, faixas, n, quais);
    }
}
template <typename Nucleo>
std::size_t primeiroGrupo(Forma forma, const unsigned char* bytes, std::size_t grupos,
                          const Faixa* faixas, std::size_t n, std::uint32_t& quais) {
    switch (forma) {
        case Forma::Le32:
            return porFaixas<Nucleo, Forma::Le32>(bytes, grupos, faixas, n, quais);
        case Forma::Le16:
            return porFaixas<Nucleo, Forma::Le16>(bytes, grupos, faixas, n, quais);
        case Forma::Be32:
            return porFaixas<Nucleo, Forma::Be32>(bytes, grupos, faixas, n, quais);
        case Forma::Be16:
            return porFaixas<Nucleo, Forma::Be16>(bytes, grupos, faixas, n, quais);
    }
    return grupos;
}

#if defined(__SSE2__)
// 32-bit words 32 bytes at a time, on processors that have AVX2 (the 16-bit forms go the plain
// way: AVX2 has no mask of 16-bit lanes, and they are seldom looked at in groups).
#define REMENDO_AVX2 __attribute__((target("avx2")))
struct Avx2 {
    template <Forma F, std::size_t N>
    REMENDO_AVX2 static std::size_t primeiro(const unsigned char* bytes, std::size_t grupos,
                                             const Faixa* faixas, std::size_t n,
                                             std::uint32_t& quais) {
        if constexpr (larguraDe(F) == 2) {
            return Plano::primeiro<F, N>(bytes, grupos, faixas, n, quais);
        } else {
            // The signed form of the unsigned comparison, as Comparador's.
            constexpr std::uint32_t kMetade = 0x80000000;
            const std::size_t m = N < kMaisFaixas ? N : n;
            __m256i inicios[N], alens[N];
            for (std::size_t r = 0; r < m; ++r) {
                inicios[r] = _mm256_set1_epi32(static_cast<int>(faixas[r].inicio + kMetade));
                alens[r] = _mm256_set1_epi32(static_cast<int>(faixas[r].alem ^ kMetade));
            }
            const __m256i troca = _mm256_broadcastsi128_si256(
                _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3));
            const __m256i uns = _mm256_set1_epi32(-1);
            for (std::size_t g = 0; g < grupos; ++g, bytes += 128) {
                __m256i fora[4];
                for (int k = 0; k < 4; ++k) {
                    __m256i v =
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * k));
                    if constexpr (grande(F)) v = _mm256_shuffle_epi8(v, troca);
                    fora[k] = uns;
                    for (std::size_t r = 0; r < m; ++r)
                        fora[k] = _mm256_and_si256(
                            fora[k], _mm256_cmpgt_epi32(_mm256_sub_epi32(v, inicios[r]), alens[r]));
                }
                const __m256i todas = _mm256_and_si256(_mm256_and_si256(fora[0], fora[1]),
                                                       _mm256_and_si256(fora[2], fora[3]));
                if (_mm256_testc_si256(todas, uns)) continue;
                std::uint32_t q = 0;
                for (int k = 0; k < 4; ++k)
                    q |= static_cast<std::uint32_t>(
                             ~_mm256_movemask_ps(_mm256_castsi256_ps(fora[k])) & 0xFF)
                         << (8 * k);
                quais = q;
                return g;
            }
            return grupos;
        }
    }
};

// Every form 64 bytes at a time into masks, on processors that have AVX-512 for bytes and words
// (its comparisons are unsigned).
#define REMENDO_AVX512 __attribute__((target("avx512f,avx512bw")))
struct Avx512 {
    // 64 bytes from `b`, in the order of the machine's words (`troca` reverses them).
    template <Forma F>
    REMENDO_AVX512 static __m512i carrega(const unsigned char* b, __m512i troca) {
        const __m512i v = _mm512_loadu_si512(b);
        if constexpr (grande(F))
            return _mm512_shuffle_epi8(v, troca);
        else
            return v;
    }

    template <Forma F, std::size_t N>
    REMENDO_AVX512 static std::size_t primeiro(const unsigned char* bytes, std::size_t grupos,
                                               const Faixa* faixas, std::size_t n,
                                               std::uint32_t& quais) {
        constexpr bool k32 = larguraDe(F) == 4;
        const std::size_t m = N < kMaisFaixas ? N : n;
        __m512i inicios[N], alens[N];
        for (std::size_t r = 0; r < m; ++r) {
            if constexpr (k32) {
                inicios[r] = _mm512_set1_epi32(static_cast<int>(faixas[r].inicio));
                alens[r] = _mm512_set1_epi32(static_cast<int>(faixas[r].alem));
            } else {
                inicios[r] = _mm512_set1_epi16(static_cast<short>(faixas[r].inicio));
                alens[r] = _mm512_set1_epi16(static_cast<short>(faixas[r].alem));
            }
        }
        // The bytes of each word in reverse order, as shuffle_epi8 takes them in each lane.
        const __m512i troca = k32 ? _mm512_set4_epi32(0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203)
                                  : _mm512_set4_epi32(0x0E0F0C0D, 0x0A0B0809, 0x06070405, 0x02030001);
        for (std::size_t g = 0; g < grupos; ++g) {
            std::uint32_t q = 0;
            if constexpr (k32) {
                const __m512i a = carrega<F>(bytes, troca), b = carrega<F>(bytes + 64, troca);
                __mmask16 qa = 0, qb = 0;
                for (std::size_t r = 0; r < m; ++r) {
                    qa |= _mm512_cmple_epu32_mask(_mm512_sub_epi32(a, inicios[r]), alens[r]);
                    qb |= _mm512_cmple_epu32_mask(_mm512_sub_epi32(b, inicios[r]), alens[r]);
                }
                q = std::uint32_t{qa} | std::uint32_t{qb} << 16;
                bytes += 128;
            } else {
                const __m512i a = carrega<F>(bytes, troca);
                __mmask32 qa = 0;
                for (std::size_t r = 0; r < m; ++r)
                    qa |= _mm512_cmple_epu16_mask(_mm512_sub_epi16(a, inicios[r]), alens[r]);
                q = qa;
                bytes += 64;
            }
            if (q != 0) {
                quais = q;
                return g;
            }
        }
        return grupos;
    }
};
#endif

const Caminho kEscalar{"escalar", primeiroGrupo<Plano>};

// The paths this processor can run, the plain one first and the widest vectors last.
std::vector<Caminho> doProcessador() {
    std::vector<Caminho> lista{kEscalar};
#if defined(__SSE2__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) lista.push_back({"avx2", primeiroGrupo<Avx2>});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        lista.push_back({"avx512", primeiroGrupo<Avx512>});
#endif
    return lista;
}

escolha::Caminhos<Caminho>& daqui() {
    static escolha::Caminhos<Caminho> caminhos(doProcessador());
    return caminhos;
}

}  // namespace

const Caminho& escalar() {
    return kEscalar;
}
std::vector<Caminho> disponiveis() {
    return daqui().disponiveis();
}
const Caminho& atual() {
    return daqui().atual();
}
void usa(const Caminho& caminho) {
    daqui().usa(caminho);
}

}  // namespace ponteiros::caminhos
