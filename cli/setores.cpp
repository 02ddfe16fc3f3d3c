// The image's sectors: edc, which checks or recomputes their error correction.
#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <vector>

#include "base/mensagens.h"
#include "comandos.h"
#include "disco/edc.h"
#include "disco/imagem.h"
#include "disco/setores.h"
#include "progresso.h"
#include "saida.h"

namespace cli {
namespace {

using mensagens::formata;

// validaEdc and the rules set in registraSetores leave one action per run, --verificar or
// --corrigir. `setores` and `sim` go with the second, `json` with the first.
struct OpcoesEdc {
    std::string imagem;
    bool verifica = false;
    bool corrige = false;
    bool sim = false;     // the correction writes only when confirmed
    bool json = false;    // of the check
    std::string setores;  // "A-B" or "A"; every sector when empty
};

// "A-B" or "A": the first and last sectors, or nothing when the text is not such a range.
std::optional<std::pair<std::int64_t, std::int64_t>> leFaixa(const std::string& texto) {
    const auto numero = [](std::string_view parte) -> std::optional<std::int64_t> {
        std::int64_t n = -1;
        const auto [fim, erro] = std::from_chars(parte.data(), parte.data() + parte.size(), n);
        // from_chars stops at the first character that isn't a digit, so "12x" is caught by
        // comparing `fim` with the end. An empty part and a number too large for 64 bits come back
        // as errors, and the sign test catches the second part of "1--3".
        if (erro != std::errc{} || fim != parte.data() + parte.size() || n < 0) return std::nullopt;
        return n;
    };
    const auto traco = texto.find('-');
    const auto primeiro = numero(std::string_view(texto).substr(0, traco));
    // Without a dash the one number is both ends: "5" gives 5 to 5, and "10-20" gives 10 to 20.
    // "5-", "-5" and "20-10" give nothing.
    const auto ultimo =
        traco == std::string::npos ? primeiro : numero(std::string_view(texto).substr(traco + 1));
    if (!primeiro || !ultimo || *ultimo < *primeiro) return std::nullopt;
    return std::pair(*primeiro, *ultimo);
}

// Checks the options before edcDaImagem runs. faixaPedida dereferences the result of leFaixa
// without a test and relies on this check having passed.
void validaEdc(const OpcoesEdc& o) {
    if (!o.verifica && !o.corrige)
        throw CLI::ValidationError("edc", std::string(mensagens::kEdcSemAcao));
    if (!o.setores.empty() && !leFaixa(o.setores))
        throw CLI::ValidationError("--setores",
                                   mensagens::formata(mensagens::kFaixaInvalida, {o.setores}));
}

// The names of the checks that fail: "EDC", "ECC P", "ECC Q".
std::vector<std::string> falhas(const edc::Verificacao& v) {
    std::vector<std::string> nomes;
    // The fields are true when a check holds, so they are negated to pick out the failures.
    for (auto [falhou, nome] :
         {std::pair{!v.edc, "EDC"}, std::pair{!v.eccP, "ECC P"}, std::pair{!v.eccQ, "ECC Q"}})
        if (falhou) nomes.emplace_back(nome);
    return nomes;
}

int verificaSetores(funcoes::ArquivoIso& imagem, bool json) {
    // The whole image is checked before the first line is built; the loop below just formats the
    // results.
    const auto problemas = edc::verificaImagem(imagem);
    Saida saida;
    std::string& s = saida.texto();
    for (const auto& p : problemas) {
        const std::vector<std::string> nomes = falhas(p.verificacao);
        if (json) {
            s += "{\"setor\":", saida.numero(p.setor);
            s += ",\"tipo\":", acrescentaJson(s, edc::nomeDoTipo(p.verificacao.tipo));
            s += ",\"falhas\":[";
            // The comma goes before each name but the first, so two failures give ["EDC","ECC P"].
            for (std::size_t k = 0; k < nomes.size(); ++k)
                s += k ? "," : "", acrescentaJson(s, nomes[k]);
            s += "]}\n";
        } else {
            std::string lista;
            for (const std::string& nome : nomes)
                lista += (lista.empty() ? "" : ", ") + nome;
            s += formata(mensagens::kSetorComProblema,
                         {std::to_string(p.setor), edc::nomeDoTipo(p.verificacao.tipo), lista}) +
                 '\n';
        }
        // Empties the buffer once it passes 1 MiB, so an image with many bad sectors doesn't build
        // up one huge string.
        saida.linhaConcluida();
    }
    // With --json a clean image prints nothing at all: the exit code alone says that the sectors
    // match.
    if (problemas.empty() && !json) s += std::string(mensagens::kSetoresConferem) + '\n';
    return problemas.empty() ? kSucesso : kFalha;
}

// The sectors to correct: those of the range, or every one.
std::pair<std::int64_t, std::int64_t> faixaPedida(const std::string& faixa) {
    // Both ends are inclusive. With no range the end is INT64_MAX, which no sector number exceeds,
    // so the size of the image isn't needed here.
    return faixa.empty() ? std::pair<std::int64_t, std::int64_t>(0, INT64_MAX) : *leFaixa(faixa);
}

// Without --sim: which sectors the correction would rewrite, and how many of them fail today.
int mostraCorrecao(funcoes::ArquivoIso& imagem, const std::string& faixa) {
    const auto [primeiro, ultimo] = faixaPedida(faixa);
    std::size_t falhando = 0;
    // The check covers the whole image even when a range is given; the range just filters the
    // count. Each comparison adds 0 or 1, so with "10-20" a failing sector 20 counts and 21
    // doesn't.
    for (const auto& p : edc::verificaImagem(imagem))
        falhando += p.setor >= primeiro && p.setor <= ultimo;
    std::cout << formata(mensagens::kRecalcularia,
                         {faixa.empty() ? std::string(mensagens::kTodosOsSetores)
                                        : formata(mensagens::kSetoresDaFaixa, {faixa}),
                          imagem.nome(), std::to_string(falhando)})
              << '\n';
    std::cerr << mensagens::kUseSim << '\n';
    // Returns kFalha although nothing went wrong, so that a script doesn't take the preview for a
    // correction.
    return kFalha;
}

// One pass over the image, its progress shown as it goes.
int corrigeSetores(funcoes::ArquivoIso& imagem, const std::string& faixa) {
    const auto [primeiro, ultimo] = faixaPedida(faixa);
    std::size_t n = 0;
    {
        // The block ends the progress display before the summary is printed.
        Progresso progresso(mensagens::kRecalculandoEdc);
        n = edc::corrigeFaixa(imagem, primeiro, ultimo, progresso.mostrador());
    }
    // Closed before the summary, so the success line is printed once the file is no longer open
    // for writing.
    imagem.fecha();
    std::cout << mensagens::formata(mensagens::kSetoresRecalculados,
                                    {std::to_string(n), imagem.nome()})
              << '\n';
    return kSucesso;
}

int edcDaImagem(const OpcoesEdc& o, const Geral&) {
    funcoes::ArquivoIso imagem;
    imagem.atribui(o.imagem);
    // The image is opened for writing in one case, --corrigir with --sim. A check and a preview
    // both go through abreParaLer.
    if (o.verifica || !o.sim) {
        imagem.abreParaLer();
        return o.verifica ? verificaSetores(imagem, o.json) : mostraCorrecao(imagem, o.setores);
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
    // Tied to --corrigir: a check covers the whole image, and a range given with it is refused
    // instead of being silently ignored.
    cEdc->add_option("--setores", o->setores, std::string(mensagens::kAjudaSetores))
        ->option_text("A-B")
        ->needs(corrigir);
    opcaoSim(cEdc, o->sim, mensagens::kAjudaSimEdc)->needs(corrigir);
    opcaoJson(cEdc, o->json)->needs(verificar);
    // Rules out both actions at once, while validaEdc rules out neither. Together they leave
    // exactly one, which edcDaImagem counts on when it tests `verifica` alone.
    verificar->excludes(corrigir);
}

}  // namespace cli
