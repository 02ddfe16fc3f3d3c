#include "disco/somas.h"

#include <isa-l/crc.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/alinhado.h"

namespace somas {
namespace {

std::string hex(const std::uint8_t* bytes, std::size_t n) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    std::string s;
    for (std::size_t k = 0; k < n; ++k)
        s += kDigitos[bytes[k] >> 4], s += kDigitos[bytes[k] & 0xF];
    return s;
}

}  // namespace

std::string hex32(std::uint32_t crc) {
    char texto[9];
    std::snprintf(texto, sizeof texto, "%08X", crc);
    return texto;
}

std::uint32_t crc32(std::uint32_t anterior, const char* bytes, std::size_t n) {
    // ISA-L's folding CRC (carry-less multiplication), several times zlib's speed: a whole
    // image's sum costs little more than reading it.
    return crc32_gzip_refl(anterior, reinterpret_cast<const unsigned char*>(bytes), n);
}

namespace {

// The plain CRC register `bruta` after `n` more zero bytes.
std::uint32_t sobreZeros(std::uint32_t bruta, std::int64_t n) {
    return static_cast<std::uint32_t>(crc32_combine64(bruta, 0, n));
}

}  // namespace

void Crc32DaDiferenca::difere(std::int64_t posicao, unsigned char diferenca) {
    if (posicao != fim_ || pendentes_.size() >= (1u << 16)) {
        soma();
        bruta_ = sobreZeros(bruta_, posicao - fim_);
    }
    pendentes_ += static_cast<char>(diferenca);
    fim_ = posicao + 1;
}

std::uint32_t Crc32DaDiferenca::daSegunda(std::uint32_t daPrimeira, std::int64_t tamanho) {
    soma();
    return daPrimeira ^ sobreZeros(bruta_, tamanho - fim_);
}

void Crc32DaDiferenca::soma() {
    // The conditioned CRC inverts the register before and after: undone here, for the plain one.
    bruta_ = ~crc32(~bruta_, pendentes_.data(), pendentes_.size());
    pendentes_.clear();
}

struct Somador::Estado {
    std::uint32_t crc = 0;
    md5_ctx md5;
    sha1_ctx sha1;
};

Somador::Somador() : estado_(std::make_unique<Estado>()) {
    md5_init(&estado_->md5);
    sha1_init(&estado_->sha1);
}

Somador::~Somador() = default;

void Somador::acrescenta(const char* bytes, std::size_t n) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes);
    estado_->crc = crc32(estado_->crc, bytes, n);
    md5_update(&estado_->md5, n, b);
    sha1_update(&estado_->sha1, n, b);
}

Somas Somador::conclui() {
    std::uint8_t md5[MD5_DIGEST_SIZE], sha1[SHA1_DIGEST_SIZE];
    md5_digest(&estado_->md5, sizeof md5, md5);
    sha1_digest(&estado_->sha1, sizeof sha1, sha1);
    return {estado_->crc, hex(md5, sizeof md5), hex(sha1, sizeof sha1)};
}

Somas doArquivo(const std::string& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {caminho}));
    Somador somador;
    constexpr std::size_t kBloco = 1 << 20;
    const funcoes::BufferAlinhado bloco = funcoes::bufferAlinhado(kBloco);
    auto* bytes = reinterpret_cast<char*>(bloco.get());
    while (entrada) {
        entrada.read(bytes, static_cast<std::streamsize>(kBloco));
        somador.acrescenta(bytes, static_cast<std::size_t>(entrada.gcount()));
    }
    if (entrada.bad())
        throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {caminho}));
    return somador.conclui();
}

}  // namespace somas
