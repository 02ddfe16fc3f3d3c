// The journal reader: any file beside an image taken for its journal is read as one, or
// refused. The image's size, device and inode are the ones the header says, when there is a
// header, so that the batches are read and not only the header refused.
#include "base/erro.h"
#include "comum.h"
#include "disco/diario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string imagem = (fuzz::pasta() / "jogo.bin").string();
    fuzz::grava("jogo.bin.remendo-diario", dados, tamanho);
    const auto inteiro = [&](std::size_t de) {
        std::uint64_t valor = 0;
        for (std::size_t b = 0; b < 8 && de + b < tamanho; ++b)
            valor |= std::uint64_t{dados[de + b]} << (8 * b);
        return valor;
    };
    const diario::Identidade doCabecalho{static_cast<std::int64_t>(inteiro(16)), inteiro(24),
                                         inteiro(32)};
    diario::Conteudo conteudo;
    try {
        diario::le(imagem, doCabecalho, conteudo);
    } catch (const funcoes::Erro&) {
    }
    return 0;
}
