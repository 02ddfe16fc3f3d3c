// Making catalogues: novo (an empty one) and demo (the demonstration workspace).
#include <iostream>

#include "base/mensagens.h"
#include "catalogo/criacao.h"
#include "comandos.h"
#include "trabalho/demo.h"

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
    std::cout << mensagens::formata(mensagens::kCatalogoCriado, {o.arquivo}) << '\n';
    return kSucesso;
}

int demonstracao(const OpcoesDemo& o, const Geral&) {
    demo::cria(o.pasta);
    std::cout << mensagens::formata(mensagens::kDemoCriada, {o.pasta}) << '\n';
    return kSucesso;
}

}  // namespace

void registraCatalogos(Programa& programa) {
    auto criacao = std::make_shared<OpcoesNovo>();
    opcaoArquivo(
        comando(programa, "novo", mensagens::kAjudaNovo, mensagens::kExemploNovo, criacao, novo),
        "ARQUIVO", criacao->arquivo, mensagens::kAjudaArquivoNovo);

    auto pedida = std::make_shared<OpcoesDemo>();
    opcaoArquivo(comando(programa, "demo", mensagens::kAjudaDemo, mensagens::kExemploDemo, pedida,
                         demonstracao),
                 "PASTA", pedida->pasta, mensagens::kAjudaPastaDemo);
}

}  // namespace cli
