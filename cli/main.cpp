// remendo-cli: the program's work from the command line, on the same core as the window.
#include <CLI/CLI.hpp>

#include <charconv>
#include <exception>
#include <iostream>

#include "catalogue.h"
#include "console.h"
#include "cp1252.h"
#include "criacao.h"
#include "demo.h"
#include "edc.h"
#include "formatos.h"
#include "funcoes.h"
#include "intercambio.h"
#include "kana.h"
#include "mensagens.h"
#include "operations.h"
#include "verificacao.h"

namespace {

constexpr int kSucesso = 0;
constexpr int kFalha = 1;  // a command failed, or a check found problems
constexpr int kErroDeUso = 2;

enum class Tabela { Port, Esp, Orig };
const std::map<std::string, Tabela> kTabelas = {
    {"port", Tabela::Port}, {"esp", Tabela::Esp}, {"orig", Tabela::Orig}};
enum class Preenchimento { Configurado, Espaco, Zero };
const std::map<std::string, Preenchimento> kPreenchimentos = {{"espaco", Preenchimento::Espaco},
                                                              {"zero", Preenchimento::Zero}};

struct Opcoes {
    std::string catalogo = catalogo::kArquivoCatalogo;
    std::string imagem;
    std::optional<Tabela> tabela;
    Preenchimento preenchimento = Preenchimento::Configurado;
    bool sim = false;
    bool json = false;
    bool kana = false;
    int linha = -1;
    bool corrigeEdc = false;
    bool verificaEdc = false;
    std::string setores;
    std::string formato;
    std::string arquivo;
};

// The catalogue, its settings and the operations, as the window has them after its start.
struct Sessao {
    explicit Sessao(const Opcoes& o)
        : catalogo(o.catalogo),
          janela(o.imagem, o.sim),
          operacoes(catalogo, configuracoes, janela) {
        catalogo.abreConfig();
        catalogo.carregaConfiguracoes(configuracoes);
        if (o.tabela == Tabela::Port) configuracoes.defineIdioma(0);
        if (o.tabela == Tabela::Esp) configuracoes.defineIdioma(1);
        if (o.tabela == Tabela::Orig)
            catalogo.selecionaOrig();
        else
            catalogo.selecionatabela(configuracoes.idioma());
        if (o.preenchimento == Preenchimento::Espaco) configuracoes.definePreencheEspacos(true);
        if (o.preenchimento == Preenchimento::Zero) configuracoes.definePreencheZeros(true);
        funcoes::arqiso.atribui(o.imagem);
    }
    catalogo::Catalogo catalogo;
    catalogo::ConfiguracoesEmMemoria configuracoes;
    JanelaDeConsole janela;
    operacoes::Operacoes operacoes;
};

// Display text for a terminal line: control characters written as escapes.
std::string legivel(const std::u16string& texto) {
    std::u16string saida;
    for (char16_t c : texto) {
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
            saida += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
            saida.append(escape, escape + 4);
        }
    }
    return cp1252::utf16ParaUtf8(saida);
}

// Appends a JSON string. Slot texts are full of zero bytes, which the JSON library escapes
// through snprintf one by one; this does the same escapes at a fraction of the cost.
void acrescentaJson(std::string& saida, const std::string& utf8) {
    static const char digitos[] = "0123456789abcdef";
    saida.push_back('"');
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            const char escape[] = {'\\', static_cast<char>(c)};
            saida.append(escape, 2);
        } else if (c < 0x20) {
            const char escape[] = {'\\', 'u', '0', '0', digitos[c >> 4], digitos[c & 15]};
            saida.append(escape, 6);
        } else {
            saida.push_back(static_cast<char>(c));
        }
    }
    saida.push_back('"');
}

// Standard output in large blocks: a listing has one line per slot of the game.
class Saida {
public:
    ~Saida() { esvazia(); }
    std::string& texto() { return texto_; }
    void numero(std::int64_t n) {
        char bloco[24];
        const auto fim = std::to_chars(bloco, bloco + sizeof bloco, n).ptr;
        texto_.append(bloco, fim);
    }
    void linhaConcluida() {
        if (texto_.size() > (1 << 20)) esvazia();
    }

private:
    void esvazia() {
        std::cout.write(texto_.data(), static_cast<std::streamsize>(texto_.size()));
        texto_.clear();
    }
    std::string texto_;
};

int listar(const Opcoes& o) {
    Sessao sessao(o);
    sessao.operacoes.abreIso();
    catalogo::Consulta& tabela = sessao.catalogo.ADOQuery1();
    Saida saida;
    std::string& s = saida.texto();
    std::size_t linha = 0;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++linha) {
        const std::u16string& lido = sessao.janela.linhas().at(linha);
        const std::u16string texto = o.kana ? kana::comKanaReal(lido) : std::u16string();
        const std::u16string& mostrado = o.kana ? texto : lido;
        const std::string tipo = cp1252::paraUtf8(sessao.catalogo.tipoAtual());
        if (o.json) {  // the keys in a fixed order
            s += "{\"linha\":", saida.numero(static_cast<std::int64_t>(linha));
            s += ",\"offset\":", saida.numero(sessao.catalogo.offsetAtual());
            s += ",\"tipo\":", acrescentaJson(s, tipo);
            s += ",\"tamanho\":", saida.numero(sessao.catalogo.tamanhoAtual());
            s += ",\"texto\":", acrescentaJson(s, cp1252::utf16ParaUtf8(mostrado));
            s += "}\n";
        } else {
            saida.numero(static_cast<std::int64_t>(linha)), s += '\t';
            saida.numero(sessao.catalogo.offsetAtual()), s += '\t';
            s += tipo, s += '\t';
            saida.numero(sessao.catalogo.tamanhoAtual()), s += '\t';
            s += legivel(mostrado), s += '\n';
        }
        saida.linhaConcluida();
    }
    return kSucesso;
}

// What a pass would write, for a question that --sim did not answer.
void descreve(Sessao& sessao, int linha) {
    catalogo::Consulta& tabela = sessao.catalogo.ADOQuery1();
    std::size_t k = 0;
    for (tabela.primeiro(); !tabela.fim(); tabela.proximo(), ++k)
        if (linha < 0 || static_cast<std::size_t>(linha) == k)
            std::cout << mensagens::formata(mensagens::kGravaria,
                                            {std::to_string(sessao.catalogo.offsetAtual()),
                                             std::to_string(sessao.catalogo.tamanhoAtual()),
                                             cp1252::paraUtf8(sessao.catalogo.textoAtual())})
                      << '\n';
}

// After a pass, the error correction of exactly the sectors that it wrote.
void corrigeSetoresGravados(const Opcoes& o) {
    if (!o.corrigeEdc) return;
    const auto& gravados = funcoes::arqiso.setoresGravados();
    funcoes::arqiso.abre();
    const std::size_t n = edc::corrigeSetores(funcoes::arqiso, {gravados.begin(), gravados.end()});
    funcoes::arqiso.fecha();
    std::cout << mensagens::formata(mensagens::kSetoresRecalculados, {std::to_string(n)}) << '\n';
}

int gravar(const Opcoes& o) {
    Sessao sessao(o);
    const bool pergunta =
        o.linha >= 0 ? sessao.configuracoes.confirmaUm() : sessao.configuracoes.confirmaTodos();
    if (pergunta && !o.sim) {
        descreve(sessao, o.linha);
        std::cerr << mensagens::kConfirmaGravacao << ' ' << mensagens::kUseSim << '\n';
        return kFalha;
    }
    if (o.corrigeEdc) funcoes::arqiso.registraSetoresGravados();
    if (o.linha < 0) {
        sessao.operacoes.traduzTudo();
        corrigeSetoresGravados(o);
        return kSucesso;
    }
    sessao.operacoes.abreIso();
    if (static_cast<std::size_t>(o.linha) >= sessao.janela.linhas().size())
        throw funcoes::Erro(
            mensagens::formata(mensagens::kLinhaInexistente, {std::to_string(o.linha)}));
    sessao.janela.selecionaLinha(o.linha);
    sessao.operacoes.escolheLinha();  // the entry's stored translation stands in the edit field
    sessao.operacoes.traduzEste();
    corrigeSetoresGravados(o);
    std::cout << o.linha << '\t'
              << legivel(sessao.janela.linhas().at(static_cast<std::size_t>(o.linha))) << '\n';
    return kSucesso;
}

int restaurar(const Opcoes& o) {
    Sessao sessao(o);
    if (!o.sim) {
        sessao.catalogo.selecionaOrig();
        descreve(sessao, -1);
        std::cerr << mensagens::kConfirmaConversao << ' ' << mensagens::kUseSim << '\n';
        return kFalha;
    }
    if (o.corrigeEdc) funcoes::arqiso.registraSetoresGravados();
    sessao.operacoes.voltaOriginal();
    corrigeSetoresGravados(o);
    return kSucesso;
}

int verificar(const Opcoes& o) {
    Sessao sessao(o);
    funcoes::arqiso.abre();
    const std::vector<std::string> problemas = verificacao::verifica(sessao.catalogo);
    funcoes::arqiso.fecha();
    for (const auto& p : problemas)
        std::cout << p << '\n';
    if (problemas.empty()) {
        std::cout << mensagens::kNenhumProblema << '\n';
        return kSucesso;
    }
    std::cout << mensagens::formata(mensagens::kProblemasEncontrados,
                                    {std::to_string(problemas.size())})
              << '\n';
    return kFalha;
}

// "A-B" or "A": the sectors from A to B.
std::vector<std::int64_t> faixaDeSetores(const std::string& texto, std::int64_t total) {
    std::int64_t primeiro = 0, ultimo = total - 1;
    if (!texto.empty()) {
        const auto traco = texto.find('-');
        try {
            primeiro = std::stoll(texto.substr(0, traco));
            ultimo = traco == std::string::npos ? primeiro : std::stoll(texto.substr(traco + 1));
        } catch (const std::exception&) {
            throw funcoes::Erro(mensagens::formata(mensagens::kFaixaInvalida, {texto}));
        }
        if (primeiro < 0 || ultimo < primeiro)
            throw funcoes::Erro(mensagens::formata(mensagens::kFaixaInvalida, {texto}));
    }
    std::vector<std::int64_t> setores;
    for (std::int64_t s = primeiro; s <= ultimo && s < total; ++s)
        setores.push_back(s);
    return setores;
}

int corrigeEdc(const Opcoes& o) {
    funcoes::arqiso.atribui(o.imagem);
    funcoes::arqiso.abre();
    if (o.verificaEdc) {
        const auto problemas = edc::verificaImagem(funcoes::arqiso);
        for (const auto& p : problemas) {
            std::string falhas;
            for (auto [falhou, nome] : {std::pair{!p.verificacao.edc, "EDC"},
                                        {!p.verificacao.eccP, "ECC P"},
                                        {!p.verificacao.eccQ, "ECC Q"}})
                if (falhou) falhas += (falhas.empty() ? "" : ", ") + std::string(nome);
            std::cout << mensagens::formata(
                             mensagens::kSetorComProblema,
                             {std::to_string(p.setor), edc::nomeDoTipo(p.verificacao.tipo), falhas})
                      << '\n';
        }
        if (problemas.empty()) std::cout << mensagens::kSetoresConferem << '\n';
        return problemas.empty() ? kSucesso : kFalha;
    }
    const auto setores =
        faixaDeSetores(o.setores, funcoes::arqiso.tamanho() / funcoes::kTamanhoSetor);
    const std::size_t n = edc::corrigeSetores(funcoes::arqiso, setores);
    funcoes::arqiso.fecha();
    std::cout << mensagens::formata(mensagens::kSetoresRecalculados, {std::to_string(n)}) << '\n';
    return kSucesso;
}

int idiomaDe(const Opcoes& o) {
    return o.tabela == Tabela::Esp ? 1 : 0;
}

int exportar(const Opcoes& o) {
    const auto linhas = intercambio::exporta(o.catalogo, idiomaDe(o));
    if (o.formato == "po")
        formatos::gravaPo(o.arquivo, linhas);
    else
        formatos::gravaCsv(o.arquivo, linhas);
    return kSucesso;
}

int importar(const Opcoes& o) {
    const bool po = o.formato.empty()
                        ? o.arquivo.size() > 3 && o.arquivo.substr(o.arquivo.size() - 3) == ".po"
                        : o.formato == "po";
    const auto traducoes = po ? formatos::lePo(o.arquivo) : formatos::leCsv(o.arquivo);
    const auto problemas = intercambio::importa(o.catalogo, idiomaDe(o), traducoes);
    for (const auto& p : problemas)
        std::cout << p << '\n';
    std::cout << mensagens::formata(
                     mensagens::kImportadas,
                     {std::to_string(traducoes.size() -
                                     std::count_if(problemas.begin(), problemas.end(),
                                                   [](const std::string& p) {
                                                       return p.find(
                                                                  mensagens::kOffsetDesconhecido) !=
                                                              std::string::npos;
                                                   }))})
              << '\n';
    return problemas.empty() ? kSucesso : kFalha;
}

int novo(const Opcoes& o) {
    catalogo::CatalogoNovo catalogo(o.arquivo);
    catalogo::ConfiguracoesEmMemoria configuracoes;
    configuracoes.defineIdioma(0);
    catalogo.config(configuracoes);
    catalogo.conclui();
    return kSucesso;
}

int demonstracao(const Opcoes& o) {
    demo::cria(o.arquivo);
    return kSucesso;
}

void opcaoDeTabela(CLI::App* comando, Opcoes& o, bool comOrig) {
    std::map<std::string, Tabela> tabelas = kTabelas;
    if (!comOrig) tabelas.erase("orig");
    comando
        ->add_option("--tabela", o.tabela,
                     comOrig ? "A tabela: port, esp ou orig" : "A tabela: port ou esp")
        ->transform(CLI::CheckedTransformer(tabelas, CLI::ignore_case))
        ->option_text(comOrig ? "port|esp|orig" : "port|esp");
}

void opcaoDePreenchimento(CLI::App* comando, Opcoes& o) {
    comando
        ->add_option("--preencher", o.preenchimento,
                     "O preenchimento do resto de cada espaço: espaco ou zero")
        ->transform(CLI::CheckedTransformer(kPreenchimentos, CLI::ignore_case))
        ->option_text("espaco|zero");
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    CLI::App app{"remendo-cli: põe traduções em imagens de CD de jogos, pela linha de comando."};
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
    for (auto [rotulo, portugues] : {std::pair{"Usage", "Uso"},
                                     {"OPTIONS", "OPÇÕES"},
                                     {"SUBCOMMAND", "COMANDO"},
                                     {"SUBCOMMANDS", "COMANDOS"},
                                     {"Positionals", "Argumentos"},
                                     {"REQUIRED", "OBRIGATÓRIO"},
                                     {"Needs", "Exige"},
                                     {"Excludes", "Exclui"}})
        app.get_formatter()->label(rotulo, portugues);
    app.require_subcommand(1);
    app.fallthrough();
    Opcoes o;
    app.add_option("--catalogo", o.catalogo, "O catálogo (traduz.dat na pasta atual, se omitido)")
        ->option_text("ARQUIVO");
    std::function<int(const Opcoes&)> acao;
    const auto comando = [&](const char* nome, const char* descricao,
                             int (*executa)(const Opcoes&)) {
        CLI::App* c = app.add_subcommand(nome, descricao)->group("Comandos");
        c->set_help_flag("-h,--help", "Mostra esta ajuda e sai");
        c->callback([&acao, executa] { acao = executa; });
        return c;
    };

    CLI::App* cListar =
        comando("listar", "Lista o texto que cada espaço da ISO guarda agora", listar);
    cListar->add_option("IMAGEM", o.imagem, "A imagem (.bin)")->required();
    opcaoDeTabela(cListar, o, true);
    cListar->add_flag("--json", o.json, "Uma linha JSON por entrada");
    cListar->add_flag("--kana", o.kana, "Mostra o kana como kana de verdade");

    CLI::App* cGravar =
        comando("gravar", "Grava as traduções (todas, ou a da --linha) na ISO", gravar);
    cGravar->add_option("IMAGEM", o.imagem, "A imagem (.bin)")->required();
    opcaoDeTabela(cGravar, o, false);
    cGravar->add_option("--linha", o.linha, "Só a entrada desta linha da lista (a partir de 0)")
        ->check(CLI::NonNegativeNumber);
    opcaoDePreenchimento(cGravar, o);
    cGravar->add_flag("--sim", o.sim, "Confirma a gravação");
    cGravar->add_flag("--corrigir-edc", o.corrigeEdc, "Recalcula o EDC/ECC dos setores gravados");

    CLI::App* cRestaurar =
        comando("restaurar", "Volta ao texto original em todos os espaços", restaurar);
    cRestaurar->add_option("IMAGEM", o.imagem, "A imagem (.bin)")->required();
    opcaoDePreenchimento(cRestaurar, o);
    cRestaurar->add_flag("--sim", o.sim, "Confirma a conversão");
    cRestaurar->add_flag("--corrigir-edc", o.corrigeEdc,
                         "Recalcula o EDC/ECC dos setores gravados");

    CLI::App* cEdc =
        comando("edc", "Confere ou recalcula o EDC/ECC dos setores da ISO", corrigeEdc);
    cEdc->add_option("IMAGEM", o.imagem, "A imagem (.bin)")->required();
    CLI::Option* opcaoVerificar =
        cEdc->add_flag("--verificar", o.verificaEdc, "Lista os setores cujo EDC/ECC não confere");
    CLI::Option* opcaoCorrigir =
        cEdc->add_flag("--corrigir", o.corrigeEdc, "Recalcula o EDC/ECC dos setores");
    cEdc->add_option("--setores", o.setores, "Só os setores de A a B (com --corrigir)")
        ->option_text("A-B")
        ->needs(opcaoCorrigir);
    opcaoVerificar->excludes(opcaoCorrigir);
    cEdc->callback([&] {
        if (!o.verificaEdc && !o.corrigeEdc)
            throw CLI::ValidationError("edc", "use --verificar ou --corrigir");
        acao = corrigeEdc;
    });

    CLI::App* cVerificar =
        comando("verificar", "Procura problemas no catálogo e na ISO, sem gravar", verificar);
    cVerificar->add_option("IMAGEM", o.imagem, "A imagem (.bin)")->required();
    opcaoDeTabela(cVerificar, o, false);

    CLI::App* cExportar = comando("exportar", "Exporta as traduções para CSV ou PO", exportar);
    opcaoDeTabela(cExportar, o, false);
    cExportar->add_option("--formato", o.formato, "csv ou po")
        ->required()
        ->check(CLI::IsMember({"csv", "po"}));
    cExportar->add_option("ARQUIVO", o.arquivo, "O arquivo a gravar")->required();

    CLI::App* cImportar = comando("importar", "Importa as traduções de um CSV ou PO", importar);
    opcaoDeTabela(cImportar, o, false);
    cImportar->add_option("--formato", o.formato, "csv ou po (pela extensão, se omitido)")
        ->check(CLI::IsMember({"csv", "po"}));
    cImportar->add_option("ARQUIVO", o.arquivo, "O arquivo a ler")
        ->required()
        ->check(CLI::ExistingFile);

    CLI::App* cNovo = comando("novo", "Cria um catálogo vazio", novo);
    cNovo->add_option("ARQUIVO", o.arquivo, "O catálogo a criar")->required();

    CLI::App* cDemo =
        comando("demo", "Cria a área de demonstração (demo.bin e traduz.dat)", demonstracao);
    cDemo->add_option("PASTA", o.arquivo, "A pasta onde criá-la")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << mensagens::formata(mensagens::kErroDeUso, {e.what()}) << '\n';
        return kErroDeUso;
    }
    try {
        return acao(o);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return kFalha;
    }
}
