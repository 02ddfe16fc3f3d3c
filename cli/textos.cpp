// The texts in the image: listar, gravar, restaurar and verificar.
#include <iostream>

#include "comandos.h"
#include "cp1252.h"
#include "edc.h"
#include "funcoes.h"
#include "kana.h"
#include "mensagens.h"
#include "saida.h"
#include "verificacao.h"

namespace cli {
namespace {

struct OpcoesListar {
    Alvo alvo;
    bool json = false;
    bool kana = false;
};

struct OpcoesGravar {
    Alvo alvo;
    int linha = -1;  // every entry when negative
    bool corrigeEdc = false;
};

struct OpcoesRestaurar {
    Alvo alvo;
    bool corrigeEdc = false;
};

struct OpcoesVerificar {
    Alvo alvo;
};

int listar(const OpcoesListar& o, const Geral& geral) {
    Sessao sessao(geral, o.alvo);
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

// Before a pass, when its error correction is to be fixed: keep the sectors it writes.
void registraSeCorrige(bool corrige) {
    if (corrige) funcoes::arqiso.registraSetoresGravados();
}

// After a pass, the error correction of exactly the sectors that it wrote.
void corrigeSetoresGravados(bool corrige) {
    if (!corrige) return;
    const auto& gravados = funcoes::arqiso.setoresGravados();
    funcoes::arqiso.abre();
    const std::size_t n = edc::corrigeSetores(funcoes::arqiso, {gravados.begin(), gravados.end()});
    funcoes::arqiso.fecha();
    std::cout << mensagens::formata(mensagens::kSetoresRecalculados, {std::to_string(n)}) << '\n';
}

int gravar(const OpcoesGravar& o, const Geral& geral) {
    Sessao sessao(geral, o.alvo);
    const bool pergunta =
        o.linha >= 0 ? sessao.configuracoes.confirmaUm() : sessao.configuracoes.confirmaTodos();
    if (pergunta && !o.alvo.sim) {
        descreve(sessao, o.linha);
        std::cerr << mensagens::kConfirmaGravacao << ' ' << mensagens::kUseSim << '\n';
        return kFalha;
    }
    registraSeCorrige(o.corrigeEdc);
    if (o.linha < 0) {
        sessao.operacoes.traduzTudo();
        corrigeSetoresGravados(o.corrigeEdc);
        return kSucesso;
    }
    sessao.operacoes.abreIso();
    if (static_cast<std::size_t>(o.linha) >= sessao.janela.linhas().size())
        throw funcoes::Erro(
            mensagens::formata(mensagens::kLinhaInexistente, {std::to_string(o.linha)}));
    sessao.janela.selecionaLinha(o.linha);
    sessao.operacoes.escolheLinha();  // the entry's stored translation stands in the edit field
    sessao.operacoes.traduzEste();
    corrigeSetoresGravados(o.corrigeEdc);
    std::cout << o.linha << '\t'
              << legivel(sessao.janela.linhas().at(static_cast<std::size_t>(o.linha))) << '\n';
    return kSucesso;
}

int restaurar(const OpcoesRestaurar& o, const Geral& geral) {
    Sessao sessao(geral, o.alvo);
    if (!o.alvo.sim) {
        sessao.catalogo.selecionaOrig();
        descreve(sessao, -1);
        std::cerr << mensagens::kConfirmaConversao << ' ' << mensagens::kUseSim << '\n';
        return kFalha;
    }
    registraSeCorrige(o.corrigeEdc);
    sessao.operacoes.voltaOriginal();
    corrigeSetoresGravados(o.corrigeEdc);
    return kSucesso;
}

int verificar(const OpcoesVerificar& o, const Geral& geral) {
    Sessao sessao(geral, o.alvo);
    funcoes::arqiso.abre();
    const std::vector<verificacao::Problema> problemas = verificacao::verifica(sessao.catalogo);
    funcoes::arqiso.fecha();
    for (const auto& p : problemas)
        std::cout << verificacao::descreve(p) << '\n';
    if (problemas.empty()) {
        std::cout << mensagens::kNenhumProblema << '\n';
        return kSucesso;
    }
    std::cout << mensagens::formata(mensagens::kProblemasEncontrados,
                                    {std::to_string(problemas.size())})
              << '\n';
    return kFalha;
}

}  // namespace

void registraTextos(Programa& programa) {
    auto listagem = std::make_shared<OpcoesListar>();
    CLI::App* cListar = comando(programa, "listar", mensagens::kAjudaListar, listagem, listar);
    opcaoImagem(cListar, listagem->alvo.imagem);
    opcaoTabela(cListar, listagem->alvo.tabela, true);
    opcaoJson(cListar, listagem->json);
    cListar->add_flag("--kana", listagem->kana, std::string(mensagens::kAjudaKana));

    auto gravacao = std::make_shared<OpcoesGravar>();
    CLI::App* cGravar = comando(programa, "gravar", mensagens::kAjudaGravar, gravacao, gravar);
    opcaoImagem(cGravar, gravacao->alvo.imagem);
    opcaoTabela(cGravar, gravacao->alvo.tabela, false);
    cGravar->add_option("--linha", gravacao->linha, std::string(mensagens::kAjudaLinha))
        ->check(CLI::NonNegativeNumber);
    opcaoPreenchimento(cGravar, gravacao->alvo.preenchimento);
    opcaoSim(cGravar, gravacao->alvo.sim, mensagens::kAjudaSimGravar);
    opcaoCorrigirEdc(cGravar, gravacao->corrigeEdc);

    auto restauracao = std::make_shared<OpcoesRestaurar>();
    CLI::App* cRestaurar =
        comando(programa, "restaurar", mensagens::kAjudaRestaurar, restauracao, restaurar);
    opcaoImagem(cRestaurar, restauracao->alvo.imagem);
    opcaoPreenchimento(cRestaurar, restauracao->alvo.preenchimento);
    opcaoSim(cRestaurar, restauracao->alvo.sim, mensagens::kAjudaSimRestaurar);
    opcaoCorrigirEdc(cRestaurar, restauracao->corrigeEdc);

    auto verificacao = std::make_shared<OpcoesVerificar>();
    CLI::App* cVerificar =
        comando(programa, "verificar", mensagens::kAjudaVerificar, verificacao, verificar);
    opcaoImagem(cVerificar, verificacao->alvo.imagem);
    opcaoTabela(cVerificar, verificacao->alvo.tabela, false);
}

}  // namespace cli
