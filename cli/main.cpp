// remendo-cli: the program's work from the command line, on the same core as the window.
// This file only puts the program together; each command group lives in its own file.
#include <exception>
#include <iostream>

#include "ajuda.h"
#include "base/mensagens.h"
#include "comandos.h"
#include "disco/arquivo.h"
#include "saida.h"
#include "uso.h"
#include "versao.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Named as it is installed, whatever path started it: the help and its manual pages say so.
    CLI::App app{std::string(mensagens::kAjudaPrograma), "remendo-cli"};
    app.option_defaults()->group(std::string(mensagens::kGrupoOpcoes));
    app.set_help_flag("-h,--help", std::string(mensagens::kAjudaAjuda));
    app.set_version_flag("--version", versao::descricao("remendo-cli"),
                         std::string(mensagens::kAjudaVersao));
    for (auto [rotulo, portugues] : mensagens::kRotulosDaAjuda)
        app.get_formatter()->label(std::string(rotulo), std::string(portugues));
    app.require_subcommand(1);
    app.fallthrough();

    cli::Programa programa{app, {}, {}};
    cli::opcaoCatalogo(app, programa.geral.catalogo);
    cli::registraTextos(programa);
    cli::registraSetores(programa);
    cli::registraDisco(programa);
    cli::registraArquivo(programa);
    cli::registraEspacos(programa);
    cli::registraDescoberta(programa);
    cli::registraRemendos(programa);
    cli::registraAcentos(programa);
    cli::registraCodigos(programa);
    cli::registraRelatorio(programa);
    cli::registraPonteiros(programa);
    cli::registraBlocos(programa);
    cli::registraTraducoes(programa);
    cli::registraCatalogos(programa);
    cli::registraAjuda(programa);

    if (const auto desconhecido = cli::comandoDesconhecido(argc, argv, app)) {
        std::cerr << *desconhecido << '\n';
        return cli::kErroDeUso;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help, --version
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (const auto desconhecido = cli::comandoDesconhecido(e, app))
            std::cerr << *desconhecido << '\n';
        else
            std::cerr << mensagens::formata(mensagens::kErroDeUso,
                                            {cli::mensagemDeUso(e), cli::comandoEscolhido(app)})
                      << '\n';
        return cli::kErroDeUso;
    }
    // A file that a killed command left beside one this command writes: removed, and said.
    arquivo::avisaRemocoes([](const std::string& mensagem) { cli::avisa(mensagem); });
    try {
        return programa.acao();
    } catch (...) {
        std::cerr << cli::mensagemDoComando(cli::mensagemDaFalha(), app) << '\n';
        return cli::kFalha;
    }
}
