// Making catalogues: novo (an empty one) and demo (the demonstration workspace).
#include "comandos.h"
#include "criacao.h"
#include "demo.h"
#include "mensagens.h"

namespace cli {
namespace {

struct OpcoesNovo {
    std::string arquivo;
};

struct OpcoesDemo {
    std::string pasta;
};

int novo(const OpcoesNovo& o, const Geral&) {
    catalogo::CatalogoNovo catalogo(o.arquivo);
    catalogo::ConfiguracoesEmMemoria configuracoes;
    configuracoes.defineIdioma(0);
    catalogo.config(configuracoes);
    catalogo.conclui();
    return kSucesso;
}

int demonstracao(const OpcoesDemo& o, const Geral&) {
    demo::cria(o.pasta);
    return kSucesso;
}

}  // namespace

void registraCatalogos(Programa& programa) {
    auto criacao = std::make_shared<OpcoesNovo>();
    comando(programa, "novo", mensagens::kAjudaNovo, criacao, novo)
        ->add_option("ARQUIVO", criacao->arquivo, std::string(mensagens::kAjudaArquivoNovo))
        ->required();

    auto demonstracaoPedida = std::make_shared<OpcoesDemo>();
    comando(programa, "demo", mensagens::kAjudaDemo, demonstracaoPedida, demonstracao)
        ->add_option("PASTA", demonstracaoPedida->pasta, std::string(mensagens::kAjudaPastaDemo))
        ->required();
}

}  // namespace cli
