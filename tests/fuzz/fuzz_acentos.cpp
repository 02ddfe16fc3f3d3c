// The reader of .tbl files of accents: any file is imported whole into a catalogue, or refused.
// Each input goes into a copy of one empty catalogue, made once, so that none depends on the
// ones before it.
#include <filesystem>

#include "base/erro.h"
#include "catalogo/acentos.h"
#include "catalogo/criacao.h"
#include "comum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const std::filesystem::path vazio = [] {
        const std::filesystem::path caminho = fuzz::pasta() / "vazio.dat";
        catalogo::CatalogoNovo novo(caminho.string());
        novo.conclui();
        return caminho;
    }();
    const std::filesystem::path catalogo = fuzz::pasta() / "traduz.dat";
    std::filesystem::copy_file(vazio, catalogo, std::filesystem::copy_options::overwrite_existing);
    const std::string tbl = fuzz::grava("acentos.tbl", dados, tamanho);
    try {
        acentos::importa(catalogo.string(), tbl);
    } catch (const funcoes::Erro&) {
    }
    return 0;
}
