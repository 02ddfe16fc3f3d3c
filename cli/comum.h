// What the commands of remendo-cli share: the exit codes, the program being put together, one
// builder per option that several commands take, and the session over an image.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "catalogo/tabelas.h"
#include "console.h"
#include "disco/arquivo.h"
#include "trabalho/operations.h"
#include "uso.h"

namespace cli {

inline constexpr int kSucesso = 0;
inline constexpr int kFalha = 1;  // a command failed, or a check found problems
inline constexpr int kErroDeUso = 2;

// The options given for the whole program, before or after the command.
struct Geral {
    std::string catalogo = catalogo::kArquivoCatalogo;
};

// The program as the command groups register into it: the parser, the whole program's
// options and, once the parse has chosen a command, the work to run.
struct Programa {
    CLI::App& app;
    Geral geral;
    std::function<int()> acao;
};

// Adds the command `nome`, its help ending with `exemplo`. Its options live in `opcoes`, held
// by the command's own callback; when the parse chooses it, `valida` may refuse the options as
// a usage error (CLI::ValidationError) and then `executa` becomes the work to run.
// A command of a group (`pai`) is added the same way.
template <typename Opcoes>
CLI::App* comando(Programa& programa, CLI::App& pai, const char* nome, std::string_view descricao,
                  std::string_view exemplo, std::shared_ptr<Opcoes> opcoes,
                  int (*executa)(const Opcoes&, const Geral&),
                  void (*valida)(const Opcoes&) = nullptr) {
    CLI::App* c = pai.add_subcommand(nome, std::string(descricao));
    c->group(std::string(mensagens::kGrupoComandos));
    c->set_help_flag("-h,--help", std::string(mensagens::kAjudaAjuda));
    c->footer(std::string(exemplo));
    c->callback([&programa, opcoes, executa, valida] {
        if (valida) valida(*opcoes);
        programa.acao = [&programa, opcoes, executa] { return executa(*opcoes, programa.geral); };
    });
    return c;
}
template <typename Opcoes>
CLI::App* comando(Programa& programa, const char* nome, std::string_view descricao,
                  std::string_view exemplo, std::shared_ptr<Opcoes> opcoes,
                  int (*executa)(const Opcoes&, const Geral&),
                  void (*valida)(const Opcoes&) = nullptr) {
    return comando(programa, programa.app, nome, descricao, exemplo, opcoes, executa, valida);
}

// A group of commands, such as `remendo criar`: one of them must follow.
CLI::App* grupo(Programa& programa, const char* nome, std::string_view descricao,
                std::string_view exemplo);

enum class Tabela { Port, Esp, Orig };
enum class Preenchimento { Configurado, Espaco, Zero };

// Each option's help shows its values in words; its default is in its description.
CLI::Option* opcaoCatalogo(CLI::App& app, std::string& catalogo);
CLI::Option* opcaoImagem(CLI::App* comando, std::string& imagem);
// A file named after the options; `existente`: it must exist.
CLI::Option* opcaoArquivo(CLI::App* comando, const char* nome, std::string& arquivo,
                          std::string_view descricao, bool existente = false);
// --tabela port|esp, and orig when `comOrig`.
CLI::Option* opcaoTabela(CLI::App* comando, std::optional<Tabela>& tabela, bool comOrig,
                         std::string_view descricao = mensagens::kAjudaTabela);
// A position in the image or in a file (--offset, --deslocamento): decimal, or hexadecimal
// with 0x as hex editors show it.
template <typename Inteiro>
CLI::Option* opcaoPosicao(CLI::App* comando, const char* nome, Inteiro& valor,
                          std::string_view descricao) {
    return comando->add_option(nome, valor, std::string(descricao))
        ->transform(posicao())
        ->option_text("N|0xHEX");
}
CLI::Option* opcaoPreenchimento(CLI::App* comando, Preenchimento& preenchimento);
CLI::Option* opcaoFormato(CLI::App* comando, std::string& formato, std::string_view descricao);
CLI::Option* opcaoSim(CLI::App* comando, bool& sim, std::string_view descricao);
CLI::Option* opcaoJson(CLI::App* comando, bool& json);
CLI::Option* opcaoCorrigirEdc(CLI::App* comando, bool& corrige);
CLI::Option* opcaoVerboso(CLI::App* comando, bool& verboso);
// --remendo SAIDA.ppf: the patch of what a pass would write, the image left as it is.
CLI::Option* opcaoRemendoDaPassagem(CLI::App* comando, std::string& remendo);
// --sobrescrever: a file the command writes may replace an existing one (arquivo::Destino).
CLI::Option* opcaoSobrescrever(CLI::App* comando, bool& sobrescreve);

// Where the command writes `caminho`: under arquivo::Destino's rule, with the catalogue in use
// and `entradas`, the files the command reads. Made before any work, so that a refusal comes
// before anything is read or written.
arquivo::Destino destino(const Geral& geral, const std::string& caminho, bool sobrescreve,
                         std::vector<arquivo::Entrada> entradas = {});

// Each entry that a command left out for a field it cannot use, once on standard error as a
// warning ("aviso: port: Linha 9: Offset inválido ('abc'); não exportada"; the table only
// when given), with what became of it; kFalha when there was any, kSucesso otherwise.
int relataDefeitos(const std::vector<tabelas::Defeito>& defeitos, std::string_view destino,
                   std::string_view tabela = {});

// The language of a translation table: 1 for esp, 0 otherwise.
int idiomaDe(const std::optional<Tabela>& tabela);
// The language of the slots a command works on: the table asked for, or the settings' one.
int idiomaPedido(const std::optional<Tabela>& tabela, const Geral& geral);

// The image and the table that a session works on, and how it answers the passes.
struct Alvo {
    std::string imagem;
    std::optional<Tabela> tabela;  // the settings' language when none is given
    Preenchimento preenchimento = Preenchimento::Configurado;
    bool sim = false;  // the answer to the passes' questions
};

// The catalogue, its settings and the operations, as the window has them after its start.
// Work that walks the text table once reads it forward (`Leitura::Adiante`), without holding
// it; the passes keep the window's snapshot.
struct Sessao {
    Sessao(const Geral& geral, const Alvo& alvo,
           catalogo::Consulta::Leitura leitura = catalogo::Consulta::Leitura::Inteira);
    catalogo::Catalogo catalogo;
    catalogo::ConfiguracoesEmMemoria configuracoes;
    JanelaDeConsole janela;
    operacoes::Operacoes operacoes;
};

}  // namespace cli
