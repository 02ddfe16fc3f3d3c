// The codec: any bytes of a slot decode, and any Windows-1252 text encodes and is counted, in
// both kinds; the first byte of the input chooses the kind. An encoding is whole bytes of hex,
// and no count is negative.
#include <cstdlib>

#include "texto/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) return 0;
    const std::uint8_t tipo = dados[0] & 1;
    const std::string bytes(reinterpret_cast<const char*>(dados + 1), tamanho - 1);
    std::u16string texto;
    funcoes::decodifica(bytes, tipo, texto);
    std::string hex;
    funcoes::codifica(bytes, tipo, hex);
    if (hex.size() % 2 != 0) std::abort();
    if (funcoes::contabytes(bytes, tipo ? "1" : "0") < 0) std::abort();
    return 0;
}
