#include "edc_conferencia.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace teste {
namespace {

constexpr std::size_t kSetor = 2352;

struct Tabelas {
    std::array<std::uint32_t, 256> crc{};
    std::array<std::uint8_t, 256> dobro{};    // x * 2 in GF(2^8), modulo x^8 + x^4 + x^3 + x^2 + 1
    std::array<std::uint8_t, 256> inverso{};  // y such that y * 3 = x
    Tabelas() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i;
            for (int k = 0; k < 8; ++k)  // x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, reflected
                r = (r >> 1) ^ ((r & 1) ? 0xD8018001u : 0);
            crc[i] = r;
            const std::uint32_t d = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
            dobro[i] = static_cast<std::uint8_t>(d);
            inverso[i ^ d] = static_cast<std::uint8_t>(i);
        }
    }
};
const Tabelas kTabelas;

std::uint32_t edc(const std::uint8_t* bytes, std::size_t n) {
    std::uint32_t r = 0;
    for (std::size_t k = 0; k < n; ++k)
        r = (r >> 8) ^ kTabelas.crc[(r ^ bytes[k]) & 0xFF];
    return r;
}

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// One parity of the Reed-Solomon product code over the 2,064 bytes from the header on, seen as
// 1,032 words of two bytes: `vetores` code vectors of `tamanho` words each, vector `v` starting
// at word (v / 2) * `passoDoVetor` (its low or high bytes), each next word `passo` further, mod
// the block; the parity bytes of all vectors, then their second ones.
void paridade(const std::uint8_t* bloco, std::size_t vetores, std::size_t tamanho,
              std::size_t passoDoVetor, std::size_t passo, std::uint8_t* saida) {
    const std::size_t total = vetores * tamanho;
    for (std::size_t v = 0; v < vetores; ++v) {
        std::size_t i = (v >> 1) * passoDoVetor + (v & 1);
        std::uint8_t a = 0, b = 0;
        for (std::size_t k = 0; k < tamanho; ++k) {
            const std::uint8_t x = bloco[i];
            i += passo;
            if (i >= total) i -= total;
            a ^= x;
            b ^= x;
            a = kTabelas.dobro[a];
        }
        a = kTabelas.inverso[kTabelas.dobro[a] ^ b];
        saida[v] = a;
        saida[v + vetores] = a ^ b;
    }
}

bool correcaoCerta(const std::uint8_t* s) {
    static constexpr std::uint8_t kSincronia[12] = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    if (std::memcmp(s, kSincronia, 12) != 0) return true;  // not a data sector
    std::array<std::uint8_t, kSetor> c{};
    std::memcpy(c.data(), s, kSetor);
    if (s[15] == 1) {
        if (edc(s, 2064) != le32(s + 2064)) return false;
    } else if (s[15] == 2) {
        if (s[18] & 0x20) {  // Form 2
            const std::uint32_t guardado = le32(s + 2348);
            return guardado == 0 || edc(s + 16, 2332) == guardado;
        }
        if (edc(s + 16, 2056) != le32(s + 2072)) return false;
        std::memset(c.data() + 12, 0, 4);  // Mode 2's parity is computed over a zero header
    } else {
        return true;
    }
    std::uint8_t p[172], q[104];
    paridade(c.data() + 12, 86, 24, 2, 86, p);
    std::memcpy(c.data() + 2076, p, sizeof p);
    paridade(c.data() + 12, 52, 43, 86, 88, q);
    return std::memcmp(p, s + 2076, sizeof p) == 0 && std::memcmp(q, s + 2248, sizeof q) == 0;
}

}  // namespace

std::vector<std::size_t> setoresComCorrecaoErrada(std::string_view bruto) {
    std::vector<std::size_t> errados;
    for (std::size_t k = 0; (k + 1) * kSetor <= bruto.size(); ++k)
        if (!correcaoCerta(reinterpret_cast<const std::uint8_t*>(bruto.data()) + k * kSetor))
            errados.push_back(k);
    return errados;
}

}  // namespace teste
