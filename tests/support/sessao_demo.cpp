/*
 * Prepares a demo workspace in a temporary folder and opens its catalogue and settings, so that a
 * test starts with operations ready to run against a scripted window.
 */
#include "sessao_demo.h"

#include "catalogo_teste.h"
#include "trabalho/demo.h"

namespace teste {
namespace {

std::string criaDemo(const PastaTemporaria& pasta) {
    demo::cria(pasta.caminho());
    return (pasta / "traduz.dat").string();
}

}  // namespace

// The demo files must exist before the catalogue is given their path. This relies on `pasta` being
// declared before `catalogo`, and `operacoes` after the members handed to it.
SessaoDemo::SessaoDemo() : catalogo(criaDemo(pasta)), operacoes(catalogo, configuracoes, janela) {
    catalogo.abreTextos();
    catalogo.abreConfig();
    bool primeiraAtivacao = true;
    catalogo.carregaconfig(configuracoes, primeiraAtivacao);
}

std::string SessaoDemo::bytesDaImagem() const {
    return leArquivo(imagem());
}

void SessaoDemo::executaSql(const std::string& sql) const {
    BancoDeTeste(arquivoCatalogo(), false).executa(sql);
}

void SessaoDemo::abreIso() {
    janela.arquivos.push_back(imagem().string());
    operacoes.abreIso();
}

}  // namespace teste
