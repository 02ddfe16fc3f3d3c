// The journal reader: any file beside an image taken for its journal is read as one, or
// refused. The image's size is the one the header says, when there is a header, so that the
// batches are read and not only the header refused.
#include "base/erro.h"
#include "comum.h"
#include "disco/diario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string imagem = (fuzz::pasta() / "jogo.bin").string();
    fuzz::grava("jogo.bin.remendo-diario", dados, tamanho);
    std::int64_t doCabecalho = 0;
    for (std::size_t b = 0; b < 8 && 16 + b < tamanho; ++b)
        doCabecalho |= std::int64_t{dados[16 + b]} << (8 * b);
    std::vector<diario::Trecho> trechos;
    try {
        diario::le(imagem, doCabecalho, trechos);
    } catch (const funcoes::Erro&) {
    }
    return 0;
}
