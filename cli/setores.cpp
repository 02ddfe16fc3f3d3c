// The image's sectors: edc, which checks or recomputes their error correction.
#include <charconv>
#include <iostream>
#include <optional>

#include "base/mensagens.h"
#include "comandos.h"
#include "disco/edc.h"
#include "disco/imagem.h"

namespace cli {
namespace {

struct OpcoesEdc {
    std::string imagem;
    bool verifica = false;
    bool corrige = false;
    std::string setores;  // "A-B" or "A"; every sector when empty
};

// "A-B" or "A": the first and last sectors, or nothing when the text is not such a range.
std::optional<std::pair<std::int64_t, std::int64_t>> leFaixa(const std::string& texto) {
    const auto numero = [](std::string_view parte) -> std::optional<std::int64_t> {
        std::int64_t n = -1;
        const auto [fim, erro] = std::from_chars(parte.data(), parte.data() + parte.size(), n);
        if (erro != std::errc{} || fim != parte.data() + parte.size() || n < 0) return std::nullopt;
        return n;
    };
    const auto traco = texto.find('-');
    const auto primeiro = numero(std::string_view(texto).substr(0, traco));
    const auto ultimo =
        traco == std::string::npos ? primeiro : numero(std::string_view(texto).substr(traco + 1));
    if (!primeiro || !ultimo || *ultimo < *primeiro) return std::nullopt;
    return std::pair(*primeiro, *ultimo);
}

void validaEdc(const OpcoesEdc& o) {
    if (!o.verifica && !o.corrige)
        throw CLI::ValidationError("edc", std::string(mensagens::kEdcSemAcao));
    if (!o.setores.empty() && !leFaixa(o.setores))
        throw CLI::ValidationError("--setores",
                                   mensagens::formata(mensagens::kFaixaInvalida, {o.setores}));
}

// The names of the checks that fail: "EDC, ECC P, ECC Q".
std::string falhas(const edc::Verificacao& v) {
    std::string nomes;
    for (auto [falhou, nome] :
         {std::pair{!v.edc, "EDC"}, std::pair{!v.eccP, "ECC P"}, std::pair{!v.eccQ, "ECC Q"}})
        if (falhou) nomes += (nomes.empty() ? "" : ", ") + std::string(nome);
    return nomes;
}

int verificaSetores(funcoes::ArquivoIso& imagem) {
    const auto problemas = edc::verificaImagem(imagem);
    for (const auto& p : problemas)
        std::cout << mensagens::formata(
                         mensagens::kSetorComProblema,
                         {std::to_string(p.setor), edc::nomeDoTipo(p.verificacao.tipo),
                          falhas(p.verificacao)})
                  << '\n';
    if (problemas.empty()) std::cout << mensagens::kSetoresConferem << '\n';
    return problemas.empty() ? kSucesso : kFalha;
}

int corrigeSetores(funcoes::ArquivoIso& imagem, const std::string& faixa) {
    const auto [primeiro, ultimo] =
        faixa.empty() ? std::pair<std::int64_t, std::int64_t>(0, INT64_MAX) : *leFaixa(faixa);
    const std::size_t n = edc::corrigeFaixa(imagem, primeiro, ultimo);
    imagem.fecha();
    std::cout << mensagens::formata(mensagens::kSetoresRecalculados,
                                    {std::to_string(n), imagem.nome()})
              << '\n';
    return kSucesso;
}

int edcDaImagem(const OpcoesEdc& o, const Geral&) {
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    if (o.verifica) {
        imagem.abreParaLer();
        return verificaSetores(imagem);
    }
    imagem.abre();
    return corrigeSetores(imagem, o.setores);
}

}  // namespace

void registraSetores(Programa& programa) {
    auto o = std::make_shared<OpcoesEdc>();
    CLI::App* cEdc = comando(programa, "edc", mensagens::kAjudaEdc, mensagens::kExemploEdc, o,
                             edcDaImagem, validaEdc);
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
