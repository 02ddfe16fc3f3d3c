// The disc's volume: the input is the volume's 2048-byte sectors, each framed here as the data of
// a raw Mode 2 Form 1 sector (the error correction left out: nothing that reads the volume checks
// it), and the map of its files is made from that image.
#include "base/erro.h"
#include "comum.h"
#include "disco/iso9660.h"
#include "disco/setores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    std::string bruto;
    for (std::size_t inicio = 0; inicio < tamanho; inicio += 2048) {
        std::string setor(funcoes::kTamanhoSetor, '\0');
        for (int b = 1; b <= 10; ++b)
            setor[static_cast<std::size_t>(b)] = '\xFF';
        setor[15] = 2;
        setor[18] = setor[22] = 0x08;
        setor.replace(funcoes::kInicioDados, std::min<std::size_t>(2048, tamanho - inicio),
                      reinterpret_cast<const char*>(dados + inicio),
                      std::min<std::size_t>(2048, tamanho - inicio));
        bruto += setor;
    }
    const std::string imagem = fuzz::grava("jogo.bin", bruto);
    try {
        if (const auto mapa = disco::mapaDe(imagem, [](const std::string&) {}))
            for (const disco::Arquivo& a : mapa->arquivos())
                mapa->de(a.inicio);
    } catch (const funcoes::Erro&) {
    }
    return 0;
}
