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
    bool sobrescreve = false;
};

struct OpcoesDemo {
    std::string pasta;
    bool sobrescreve = false;
};

// Builds the catalogue at the destination, stores a configuration and finishes it with conclui
// before reporting. An exception on the way skips the success message.
int novo(const OpcoesNovo& o, const Geral& geral) {
    catalogo::CatalogoNovo catalogo(destino(geral, o.arquivo, o.sobrescreve));
    catalogo::ConfiguracoesEmMemoria configuracoes;
    // Language 0 is the one idiomaDe gives for every table but esp, so commands without --tabela
    // start there in a new catalogue.
    configuracoes.defineIdioma(0);
    catalogo.config(configuracoes);
    catalogo.conclui();
    std::cout << mensagens::formata(mensagens::kCatalogoCriado, {o.arquivo}) << '\n';
    return kSucesso;
}

int demonstracao(const OpcoesDemo& o, const Geral& geral) {
    // The general catalogue path goes along with the folder and the overwrite choice; demo::cria
    // does all the work, and the message appears only if it returns.
    demo::cria(o.pasta, o.sobrescreve, geral.catalogo);
    std::cout << mensagens::formata(mensagens::kDemoCriada, {o.pasta}) << '\n';
    return kSucesso;
}

}  // namespace

void registraCatalogos(Programa& programa) {
    // Shared, because the parser fills the struct by reference after this function has ended.
    auto criacao = std::make_shared<OpcoesNovo>();
    CLI::App* cNovo =
        comando(programa, "novo", mensagens::kAjudaNovo, mensagens::kExemploNovo, criacao, novo);
    opcaoArquivo(cNovo, "ARQUIVO", criacao->arquivo, mensagens::kAjudaArquivoNovo);
    opcaoSobrescrever(cNovo, criacao->sobrescreve);

    auto pedida = std::make_shared<OpcoesDemo>();
    CLI::App* cDemo = comando(programa, "demo", mensagens::kAjudaDemo, mensagens::kExemploDemo,
                              pedida, demonstracao);
    opcaoArquivo(cDemo, "PASTA", pedida->pasta, mensagens::kAjudaPastaDemo);
    opcaoSobrescrever(cDemo, pedida->sobrescreve);
}

}  // namespace cli
