/*
 * Supplies the options, groups and session that the command files build on. The option helpers
 * bind a caller's variable by reference and return the CLI11 option, so callers can chain further
 * rules; the variable must outlive the parsing. Choices typed as words become enum values here,
 * and idiomaDe, idiomaPedido and Sessao later turn them into a language number, a selected table
 * or a fill setting. A table named on the command line wins over the language stored in the
 * catalogue.
 */
#include "comum.h"

#include <iostream>
#include <map>

#include "base/hex.h"
#include "base/mensagens.h"
#include "disco/imagem.h"
#include "trabalho/arquivos_de_traducao.h"
#include "uso.h"

namespace cli {

CLI::Option* opcaoCatalogo(CLI::App& app, std::string& catalogo) {
    return app.add_option("--catalogo", catalogo, std::string(mensagens::kAjudaCatalogo))
        ->option_text("ARQUIVO");
}

// Always required; existente adds a check for a file already on disk, so leave it off for outputs
// and for names that are not paths.
CLI::Option* opcaoArquivo(CLI::App* comando, const char* nome, std::string& arquivo,
                          std::string_view descricao, bool existente) {
    CLI::Option* opcao = comando->add_option(nome, arquivo, std::string(descricao))
                             ->required()
                             ->option_text(std::string(mensagens::kObrigatorio));
    if (existente) opcao->check(arquivoExistente());
    return opcao;
}

CLI::App* grupo(Programa& programa, const char* nome, std::string_view descricao,
                std::string_view exemplo) {
    CLI::App* g = programa.app.add_subcommand(nome, std::string(descricao));
    g->group(std::string(mensagens::kGrupoComandos));
    g->set_help_flag("-h,--help", std::string(mensagens::kAjudaAjuda));
    g->footer(std::string(exemplo));
    // Exactly one subcommand must follow, so the group's bare name is a usage error.
    g->require_subcommand(1);
    return g;
}

// Prints each defect as a warning on standard error and turns the list into the exit code: empty
// means success, one defect or more means failure. An empty tabela drops the "name: " prefix.
int relataDefeitos(const std::vector<tabelas::Defeito>& defeitos, std::string_view destino,
                   std::string_view tabela) {
    for (const tabelas::Defeito& d : defeitos) {
        const std::string onde = tabela.empty() ? std::string() : std::string(tabela) + ": ";
        std::cerr << mensagens::formata(mensagens::kAviso,
                                        {onde + funcoes::legivelUtf8(tabelas::descreve(d)) + "; " +
                                         std::string(destino)})
                  << '\n';
    }
    return defeitos.empty() ? kSucesso : kFalha;
}

CLI::Option* opcaoImagem(CLI::App* comando, std::string& imagem) {
    return opcaoArquivo(comando, "IMAGEM", imagem, mensagens::kAjudaImagem);
}

CLI::Option* opcaoTabela(CLI::App* comando, std::optional<Tabela>& tabela, bool comOrig,
                         std::string_view descricao) {
    std::map<std::string, Tabela> tabelas = {{"port", Tabela::Port}, {"esp", Tabela::Esp}};
    // orig is added only on request, so elsewhere the parser refuses it and the help text does not
    // offer it.
    if (comOrig) tabelas.emplace("orig", Tabela::Orig);
    const std::string nomes = comOrig ? "port|esp|orig" : "port|esp";
    return comando->add_option("--tabela", tabela, std::string(descricao))
        ->transform(escolha(tabelas, nomes))
        ->option_text(nomes);
}

CLI::Option* opcaoPreenchimento(CLI::App* comando, Preenchimento& preenchimento) {
    const std::map<std::string, Preenchimento> preenchimentos = {{"espaco", Preenchimento::Espaco},
                                                                 {"zero", Preenchimento::Zero}};
    return comando
        ->add_option("--preencher", preenchimento, std::string(mensagens::kAjudaPreencher))
        ->transform(escolha(preenchimentos, "espaco|zero"))
        ->option_text("espaco|zero");
}

CLI::Option* opcaoFormato(CLI::App* comando, std::string& formato, std::string_view descricao) {
    std::map<std::string, std::string> formatos;
    // Both the choices and the help text come from the list of formats, so a new format there
    // appears here without changes.
    for (const arquivos_de_traducao::Formato* f : arquivos_de_traducao::formatos())
        formatos.emplace(f->nome(), f->nome());
    const std::string nomes = arquivos_de_traducao::nomesDosFormatos();
    return comando->add_option("--formato", formato, std::string(descricao))
        ->transform(escolha(formatos, nomes))
        ->option_text(nomes);
}

CLI::Option* opcaoSim(CLI::App* comando, bool& sim, std::string_view descricao) {
    return comando->add_flag("--sim", sim, std::string(descricao));
}

CLI::Option* opcaoJson(CLI::App* comando, bool& json) {
    return comando->add_flag("--json", json, std::string(mensagens::kAjudaJson));
}

CLI::Option* opcaoCorrigirEdc(CLI::App* comando, bool& corrige) {
    return comando->add_flag("--corrigir-edc", corrige, std::string(mensagens::kAjudaCorrigirEdc));
}

CLI::Option* opcaoVerboso(CLI::App* comando, bool& verboso) {
    return comando->add_flag("--verboso", verboso, std::string(mensagens::kAjudaVerboso));
}

CLI::Option* opcaoRemendoDaPassagem(CLI::App* comando, std::string& remendo) {
    return comando
        ->add_option("--remendo", remendo, std::string(mensagens::kAjudaRemendoDaPassagem))
        ->option_text("SAIDA.ppf");
}

CLI::Option* opcaoSobrescrever(CLI::App* comando, bool& sobrescreve) {
    return comando->add_flag("--sobrescrever", sobrescreve,
                             std::string(mensagens::kAjudaSobrescrever));
}

arquivo::Destino destino(const Geral& geral, const std::string& caminho, bool sobrescreve,
                         std::vector<arquivo::Entrada> entradas) {
    return arquivo::Destino(caminho, sobrescreve, geral.catalogo, std::move(entradas));
}

// Only esp gives 1. No table, port and orig all give 0, so a caller that wants the configured
// language must use idiomaPedido.
int idiomaDe(const std::optional<Tabela>& tabela) {
    return tabela == Tabela::Esp ? 1 : 0;
}

// The catalogue is opened only when no table was asked for; its stored configuration then decides.
int idiomaPedido(const std::optional<Tabela>& tabela, const Geral& geral) {
    if (tabela) return idiomaDe(tabela);
    catalogo::Catalogo c(geral.catalogo);
    c.abreConfig();
    catalogo::ConfiguracoesEmMemoria configuracoes;
    c.carregaConfiguracoes(configuracoes);
    return configuracoes.idioma();
}

// Prepares the shared state for working on an image. The order matters: the stored configuration
// is loaded first, then the command line's choices override it, and the table is selected from the
// result.
Sessao::Sessao(const Geral& geral, const Alvo& alvo, catalogo::Consulta::Leitura leitura)
    : catalogo(geral.catalogo),
      janela(alvo.imagem, alvo.sim),
      operacoes(catalogo, configuracoes, janela) {
    catalogo.defineLeitura(leitura);
    catalogo.abreConfig();
    catalogo.carregaConfiguracoes(configuracoes);
    if (alvo.tabela == Tabela::Port) configuracoes.defineIdioma(0);
    if (alvo.tabela == Tabela::Esp) configuracoes.defineIdioma(1);
    // orig has no language number: it is selected by its own call, and the configured language
    // stays as loaded.
    if (alvo.tabela == Tabela::Orig)
        catalogo.selecionaOrig();
    else
        catalogo.selecionatabela(configuracoes.idioma());
    // When no fill was chosen neither line applies, and the catalogue's own settings stand.
    if (alvo.preenchimento == Preenchimento::Espaco) configuracoes.definePreencheEspacos(true);
    if (alvo.preenchimento == Preenchimento::Zero) configuracoes.definePreencheZeros(true);
    // arqiso is a global of funcoes, so a later Sessao replaces the image name set here.
    funcoes::arqiso.atribui(alvo.imagem);
}

}  // namespace cli
