// The po reader of translation files: any file is read whole, or refused with a message.
#include "base/erro.h"
#include "comum.h"
#include "trabalho/arquivos_de_traducao.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const arquivos_de_traducao::Formato& formato =
        arquivos_de_traducao::formatoChamado("po");
    const std::string arquivo = fuzz::grava("traducao.po", dados, tamanho);
    try {
        formato.le(arquivo, "");
    } catch (const funcoes::Erro&) {
    }
    return 0;
}
