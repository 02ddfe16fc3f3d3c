// The image's sectors: edc, which checks or recomputes their error correction.
#include <iostream>

#include "comandos.h"
#include "edc.h"
#include "funcoes.h"
#include "mensagens.h"

namespace cli {
namespace {

struct OpcoesEdc {
    std::string imagem;
    bool verifica = false;
    bool corrige = false;
    std::string setores;  // "A-B" or "A"; every sector when empty
};

void exigeAcao(const OpcoesEdc& o) {
    if (!o.verifica && !o.corrige)
        throw CLI::ValidationError("edc", std::string(mensagens::kEdcSemAcao));
}

// "A-B" or "A": the sectors from A to B that the image has.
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

// The names of the checks that fail: "EDC, ECC P, ECC Q".
std::string falhas(const edc::Verificacao& v) {
    std::string nomes;
    for (auto [falhou, nome] :
         {std::pair{!v.edc, "EDC"}, std::pair{!v.eccP, "ECC P"}, std::pair{!v.eccQ, "ECC Q"}})
        if (falhou) nomes += (nomes.empty() ? "" : ", ") + std::string(nome);
    return nomes;
}

int verificaSetores() {
    const auto problemas = edc::verificaImagem(funcoes::arqiso);
    for (const auto& p : problemas)
        std::cout << mensagens::formata(mensagens::kSetorComProblema,
                                        {std::to_string(p.setor),
                                         edc::nomeDoTipo(p.verificacao.tipo),
                                         falhas(p.verificacao)})
                  << '\n';
    if (problemas.empty()) std::cout << mensagens::kSetoresConferem << '\n';
    return problemas.empty() ? kSucesso : kFalha;
}

int corrigeSetores(const std::string& faixa) {
    const auto setores = faixaDeSetores(faixa, funcoes::arqiso.tamanho() / funcoes::kTamanhoSetor);
    const std::size_t n = edc::corrigeSetores(funcoes::arqiso, setores);
    funcoes::arqiso.fecha();
    std::cout << mensagens::formata(mensagens::kSetoresRecalculados, {std::to_string(n)}) << '\n';
    return kSucesso;
}

int edcDaImagem(const OpcoesEdc& o, const Geral&) {
    funcoes::arqiso.atribui(o.imagem);
    funcoes::arqiso.abre();
    return o.verifica ? verificaSetores() : corrigeSetores(o.setores);
}

}  // namespace

void registraSetores(Programa& programa) {
    auto o = std::make_shared<OpcoesEdc>();
    CLI::App* cEdc = comando(programa, "edc", mensagens::kAjudaEdc, o, edcDaImagem, exigeAcao);
    opcaoImagem(cEdc, o->imagem);
    CLI::Option* verificar =
        cEdc->add_flag("--verificar", o->verifica, std::string(mensagens::kAjudaEdcVerificar));
    CLI::Option* corrigir =
        cEdc->add_flag("--corrigir", o->corrige, std::string(mensagens::kAjudaEdcCorrigir));
    cEdc->add_option("--setores", o->setores, std::string(mensagens::kAjudaSetores))
        ->option_text("A-B")
        ->needs(corrigir);
    verificar->excludes(corrigir);
}

}  // namespace cli
