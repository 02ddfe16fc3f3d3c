// Buffers for large reads and writes of a file, aligned to a page: the kernel copies into and out
// of a buffer that starts at a page several times faster than one that starts just past it
// (as a std::vector's or std::string's bytes usually do).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace funcoes {

inline constexpr std::size_t kAlinhamento = 4096;

struct LiberaAlinhado {
    void operator()(unsigned char* p) const { std::free(p); }
};
using BufferAlinhado = std::unique_ptr<unsigned char[], LiberaAlinhado>;

// `n` bytes, not cleared, from the start of a page.
inline BufferAlinhado bufferAlinhado(std::size_t n) {
    const std::size_t inteiro = (n + kAlinhamento - 1) / kAlinhamento * kAlinhamento;
    void* p = std::aligned_alloc(kAlinhamento, inteiro ? inteiro : kAlinhamento);
    if (!p) throw std::bad_alloc();
    return BufferAlinhado(static_cast<unsigned char*>(p));
}

}  // namespace funcoes
