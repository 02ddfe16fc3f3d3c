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

// The three sums over bytes handed in pieces.
class Somador {
public:
    Somador();
    ~Somador();
    Somador(const Somador&) = delete;
    Somador& operator=(const Somador&) = delete;

    void acrescenta(const char* bytes, std::size_t n);
    Somas conclui();

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// The sums of a whole file. On failure: funcoes::Erro naming it.
Somas doArquivo(const std::string& caminho);

// A CRC32 as patch pages write it: eight capital hex digits.
std::string hex32(std::uint32_t crc);

// The CRC32 of some bytes (gzip's and zlib's), continuing from `anterior`.
std::uint32_t crc32(std::uint32_t anterior, const char* bytes, std::size_t n);

}  // namespace somas
