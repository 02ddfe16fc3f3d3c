// The checksums that players and patch pages quote for an image: CRC32, MD5 and SHA-1, taken
// in one pass over the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace somas {

struct Somas {
    std::uint32_t crc32 = 0;
    std::string md5;   // hex, small letters
    std::string sha1;  // hex, small letters
};

// The three sums over bytes read in blocks, each hash on a thread of its own (MD5 on one,
// SHA-1 and the CRC32 on the other): a hash of a whole image costs more than its read. The
// caller reads into the block that bloco() gives and hands it over with entrega(); the hashes
// take the blocks in order, the reader at most a few blocks ahead of the slower one.
class SomasEmParalelo {
public:
    static constexpr std::size_t kTamanhoDoBloco = std::size_t{1} << 20;

    SomasEmParalelo();
    ~SomasEmParalelo();  // the threads stopped, also when the sums were never taken
    SomasEmParalelo(const SomasEmParalelo&) = delete;
    SomasEmParalelo& operator=(const SomasEmParalelo&) = delete;

    // The next block to read into, kTamanhoDoBloco bytes from the start of a page: waits while
    // the hashes are behind. It is the caller's until entrega().
    char* bloco();
    // The first `n` bytes of that block are the next ones to sum.
    void entrega(std::size_t n);
    Somas conclui();

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// The sums of a whole file, each hash on a thread of its own. On failure: funcoes::Erro
// naming it.
Somas doArquivo(const std::string& caminho);

// A CRC32 as patch pages write it: eight capital hex digits.
std::string hex32(std::uint32_t crc);

// The CRC32 of some bytes (gzip's and zlib's), continuing from `anterior`.
std::uint32_t crc32(std::uint32_t anterior, const char* bytes, std::size_t n);

// The CRC32 of the second of two byte strings of one length, from the first's and the places
// where they differ. A CRC is linear: the second's is the first's plus the plain sum of their
// difference, which is zero but where they differ, so this costs only the bytes that differ.
class Crc32DaDiferenca {
public:
    // The bytes differ at `posicao` by `diferenca` (one XOR the other); in order of position.
    void difere(std::int64_t posicao, unsigned char diferenca);
    std::uint32_t daSegunda(std::uint32_t daPrimeira, std::int64_t tamanho);

private:
    void soma();

    std::uint32_t bruta_ = 0;  // the plain sum of the difference before the bytes pending
    std::int64_t fim_ = 0;     // where the bytes pending end
    std::string pendentes_;    // differences just before fim_, one after the other
};

}  // namespace somas
