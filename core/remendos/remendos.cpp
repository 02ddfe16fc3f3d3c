/*
 * Routes each operation on a patch to the format that does the work, and turns the paths it is
 * given into checked destinations. Making a patch takes the format from the options; reading,
 * applying and undoing take it from the patch's first bytes. The format object then does the work,
 * and its summary comes back stamped with the format chosen. No state is kept between calls.
 */
#include "remendos/remendos.h"

#include <string_view>
#include <vector>

#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/arquivo.h"
#include "remendos/comum.h"
#include "remendos/registro.h"

namespace remendos {
namespace {

using mensagens::formata;

// "O arquivo ... não é um remendo" of the formats that `serve` keeps, named in a list.
template <typename Serve>
[[noreturn]] void naoEhRemendo(const std::string& remendo, Serve&& serve) {
    std::vector<std::string> nomes;
    for (const FormatoDeRemendo* f : formatos())
        if (serve(*f)) nomes.emplace_back(f->identidade().naLista);
    throw funcoes::Erro(formata(mensagens::kNaoEhRemendo, {remendo, mensagens::enumera(nomes)}));
}

// The format of the patch `remendo`, from its first bytes.
Formato doConteudo(const std::string& remendo) {
    const auto formato = formatoDoConteudo(remendo);
    if (!formato) naoEhRemendo(remendo, [](const FormatoDeRemendo&) { return true; });
    return *formato;
}

// The stamp is needed because Resumo starts as Ppf and a format may leave it so: xdelta's summary
// fills in only the size.
Resumo de(Formato formato, Resumo resumo) {
    resumo.formato = formato;
    return resumo;
}

}  // namespace

Resumo cria(const std::string& original, const std::string& modificada,
            const arquivo::Destino& saida, const OpcoesDeCriacao& opcoes) {
    // Both images are named as inputs before any work starts, so that the patch cannot land on
    // either.
    const arquivo::Destino destino = saida.lendo(
        {{original, mensagens::kRemendoSobreImagem}, {modificada, mensagens::kRemendoSobreImagem}});
    Imagem a(original), b(modificada);
    // Asked for before the format reads the images, so that the sums come from that same read;
    // they are collected only after it returns.
    if (opcoes.somas) a.calculaSomas(), b.calculaSomas();
    b.acompanha(opcoes.progresso);
    Resumo resumo = de(opcoes.formato, formato(opcoes.formato).cria(a, b, destino, opcoes));
    resumo.somasDaOriginal = a.somas();
    resumo.somasDaModificada = b.somas();
    return resumo;
}

Resumo criaDeSetores(const std::string& imagem, const std::map<std::int64_t, std::string>& setores,
                     const arquivo::Destino& saida, const OpcoesDeCriacao& opcoes) {
    // Null marks a format that cannot work from sectors alone; it is refused before the image is
    // opened.
    const FeitoDeSetores* feito = formato(opcoes.formato).deSetores();
    if (!feito) throw funcoes::Erro(formata(mensagens::kRemendoDaPassagemSoPpf, {saida.caminho()}));
    const arquivo::Destino destino = saida.lendo({{imagem, mensagens::kEhUmaImagem}});
    const Imagem base(imagem);
    // A pass that grows the image is shared whole, from the image before and after.
    if (!setores.empty()) {
        // The map is ordered by sector number, so its last entry reaches furthest. For an image of
        // 100 whole sectors, a full sector 99 ends exactly at its size and passes; any byte in
        // sector 100 is refused.
        const auto& [ultimo, bytes] = *setores.rbegin();
        const std::int64_t fim =
            ultimo * funcoes::kTamanhoSetor + static_cast<std::int64_t>(bytes.size());
        if (fim > base.tamanho())
            throw funcoes::Erro(
                formata(mensagens::kRemendoDaPassagemCresce,
                        {imagem, std::to_string(base.tamanho()), std::to_string(fim)}));
    }
    return de(opcoes.formato, feito->criaDeSetores(base, setores, destino, opcoes));
}

Resumo le(const std::string& remendo) {
    const Formato f = doConteudo(remendo);
    return de(f, formato(f).le(remendo));
}

Resumo aplica(const std::string& imagem, const std::string& remendo,
              const std::optional<arquivo::Destino>& saida, bool somas,
              const Progresso& progresso) {
    // An empty `destino` tells the format to work in place.
    const auto destino = saida ? std::optional(saida->lendo({{imagem, mensagens::kSaidaEhAImagem},
                                                             arquivo::entrada(remendo)}))
                               : std::nullopt;
    const Formato f = doConteudo(remendo);
    return de(f, formato(f).aplica(imagem, remendo, destino, somas, progresso));
}

Resumo desfaz(const std::string& imagem, const std::string& remendo, bool somas,
              const Progresso& progresso) {
    // An unknown patch and one whose format cannot undo get the same error, which lists only
    // formats that can. That call never returns, so `*f` below always holds a value.
    const auto f = formatoDoConteudo(remendo);
    const Desfazivel* desfazivel = f ? formato(*f).desfazivel() : nullptr;
    if (!desfazivel)
        naoEhRemendo(remendo, [](const FormatoDeRemendo& o) { return o.desfazivel() != nullptr; });
    return de(*f, desfazivel->desfaz(imagem, remendo, somas, progresso));
}

}  // namespace remendos
