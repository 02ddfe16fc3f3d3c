/*
 * Computes a file's CRC-32, MD5 and SHA-1 in a single read, and derives the CRC-32 of a changed
 * copy from the first one's sum and the bytes that differ. The reader fills blocks of a ring while
 * two threads hash them, one doing MD5 and the other SHA-1 and CRC-32. Each block is obtained with
 * `bloco`, filled, then handed over with `entrega`; `conclui` waits for both threads before taking
 * the digests.
 */
#include "disco/somas.h"

#include <isa-l/crc.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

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

// Eight upper-case digits with leading zeros, so 0x1A2B gives "00001A2B"; the ninth char holds the
// terminator.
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
    // Combining with a second CRC of 0 leaves just the effect of moving the register on by `n`
    // bytes.
    return static_cast<std::uint32_t>(crc32_combine64(bruta, 0, n));
}

}  // namespace

// `diferenca` is the XOR of the two versions' bytes at `posicao`, and positions must come in
// increasing order. Adjacent bytes gather in `pendentes_`; a gap flushes them and is then crossed
// as zeros: with `fim_` at 5, position 9 adds four. A full 65536-byte run is flushed too, with a
// gap of zero.
void Crc32DaDiferenca::difere(std::int64_t posicao, unsigned char diferenca) {
    if (posicao != fim_ || pendentes_.size() >= (1u << 16)) {
        soma();
        bruta_ = sobreZeros(bruta_, posicao - fim_);
    }
    pendentes_ += static_cast<char>(diferenca);
    fim_ = posicao + 1;
}

// CRC is linear over XOR, so the plain CRC of the differences, carried to the end of the file,
// turns one sum into the other. Both versions must be `tamanho` bytes long, as the inversions
// cancel only then.
std::uint32_t Crc32DaDiferenca::daSegunda(std::uint32_t daPrimeira, std::int64_t tamanho) {
    soma();
    return daPrimeira ^ sobreZeros(bruta_, tamanho - fim_);
}

void Crc32DaDiferenca::soma() {
    // The conditioned CRC inverts the register before and after: undone here, for the plain one.
    bruta_ = ~crc32(~bruta_, pendentes_.data(), pendentes_.size());
    pendentes_.clear();
}

// Block number i lives in slot i % kBlocos. The mutex guards the counters, sizes and `fim`, while
// each hash context belongs to one thread until the join.
struct SomasEmParalelo::Estado {
    static constexpr std::size_t kBlocos = 8;
    std::vector<funcoes::BufferAlinhado> blocos;
    std::size_t tamanhos[kBlocos] = {};
    std::mutex mutex;
    std::condition_variable mudou;
    std::uint64_t entregues = 0;
    std::uint64_t feitos[2] = {};  // by each hash
    bool fim = false;
    std::uint32_t crc = 0;
    md5_ctx md5;
    sha1_ctx sha1;
    std::thread hashes[2];

    // Hash `k` over every block handed over, in order, until the end is said.
    void soma(int k) {
        for (;;) {
            std::unique_lock trava(mutex);
            mudou.wait(trava, [&] { return feitos[k] < entregues || fim; });
            // Tested on the count, not on `fim`, so blocks already handed over are still hashed
            // after the end is said.
            if (feitos[k] == entregues) return;
            const std::size_t lugar = feitos[k] % kBlocos;
            const auto* bytes = blocos[lugar].get();
            const std::size_t n = tamanhos[lugar];
            // Hashing runs unlocked so both threads work at once; the slot stays untouched because
            // `feitos[k]` rises only afterwards.
            trava.unlock();
            if (k == 0) {
                md5_update(&md5, n, bytes);
            } else {
                sha1_update(&sha1, n, bytes);
                crc = crc32(crc, reinterpret_cast<const char*>(bytes), n);
            }
            trava.lock();
            ++feitos[k];
            // The reader and both threads wait on the same condition, so waking just one could
            // pick the wrong waiter.
            mudou.notify_all();
        }
    }
    void para() {
        {
            std::lock_guard trava(mutex);
            fim = true;
        }
        mudou.notify_all();
        // The joinable test lets the destructor call this again after `conclui`.
        for (std::thread& t : hashes)
            if (t.joinable()) t.join();
    }
};

SomasEmParalelo::SomasEmParalelo() : estado_(std::make_unique<Estado>()) {
    for (std::size_t k = 0; k < Estado::kBlocos; ++k)
        estado_->blocos.push_back(funcoes::bufferAlinhado(kTamanhoDoBloco));
    md5_init(&estado_->md5);
    sha1_init(&estado_->sha1);
    // Started last, since the threads use the blocks and contexts at once.
    for (int k = 0; k < 2; ++k)
        estado_->hashes[k] = std::thread([this, k] { estado_->soma(k); });
}

SomasEmParalelo::~SomasEmParalelo() {
    estado_->para();
}

char* SomasEmParalelo::bloco() {
    Estado& e = *estado_;
    std::unique_lock trava(e.mutex);
    // Waits for the slower hash: with 10 handed over and 3 and 2 done, slot 2 still holds the
    // block that one needs.
    e.mudou.wait(
        trava, [&] { return e.entregues - std::min(e.feitos[0], e.feitos[1]) < Estado::kBlocos; });
    return reinterpret_cast<char*>(e.blocos[e.entregues % Estado::kBlocos].get());
}

void SomasEmParalelo::entrega(std::size_t n) {
    Estado& e = *estado_;
    {
        std::lock_guard trava(e.mutex);
        e.tamanhos[e.entregues % Estado::kBlocos] = n;
        ++e.entregues;
    }
    e.mudou.notify_all();
}

Somas SomasEmParalelo::conclui() {
    Estado& e = *estado_;
    e.para();
    std::uint8_t md5[MD5_DIGEST_SIZE], sha1[SHA1_DIGEST_SIZE];
    md5_digest(&e.md5, sizeof md5, md5);
    sha1_digest(&e.sha1, sizeof sha1, sha1);
    return {e.crc, hex(md5, sizeof md5), hex(sha1, sizeof sha1)};
}

Somas doArquivo(const std::string& caminho) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {caminho}));
    SomasEmParalelo somas;
    for (;;) {
        char* bloco = somas.bloco();
        ssize_t n;
        // A read interrupted by a signal is tried again; a short one is simply handed over as a
        // smaller block.
        while ((n = ::read(fd, bloco, SomasEmParalelo::kTamanhoDoBloco)) < 0 && errno == EINTR) {
        }
        if (n < 0) {
            ::close(fd);
            throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {caminho}));
        }
        if (n == 0) break;
        somas.entrega(static_cast<std::size_t>(n));
    }
    ::close(fd);
    return somas.conclui();
}

}  // namespace somas
