// The patch readers: any file taken for a patch is read whole, or refused with a message.
#include "base/erro.h"
#include "comum.h"
#include "remendos/remendos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string remendo = fuzz::grava("remendo", dados, tamanho);
    try {
        remendos::le(remendo);
    } catch (const funcoes::Erro&) {
    }
    return 0;
}
