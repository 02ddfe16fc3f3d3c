// remendo-cli: the program's work from the command line.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "criacao.h"
#include "demo.h"
#include "funcoes.h"

namespace {

constexpr int kErroDeUso = 2;
constexpr int kFalha = 1;

void novo(const std::string& arquivo) {
    catalogo::CatalogoNovo catalogo(arquivo);
    catalogo::ConfiguracoesEmMemoria configuracoes;
    configuracoes.defineIdioma(0);
    catalogo.config(configuracoes);
    catalogo.conclui();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"remendo-cli: põe traduções em imagens de CD de jogos, pela linha de comando."};
    app.require_subcommand(1);
    app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");

    std::string arquivo;
    CLI::App* cmdNovo = app.add_subcommand("novo", "Cria um catálogo vazio a partir do esquema");
    cmdNovo->add_option("ARQUIVO", arquivo, "O catálogo a criar")->required();
    cmdNovo->callback([&] { novo(arquivo); });

    std::string pasta;
    CLI::App* cmdDemo =
        app.add_subcommand("demo", "Cria a área de demonstração (demo.bin e traduz.dat)");
    cmdDemo->add_option("PASTA", pasta, "A pasta onde criá-la")->required();
    cmdDemo->callback([&] { demo::cria(pasta); });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : kErroDeUso;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return kFalha;
    }
    return 0;
}
