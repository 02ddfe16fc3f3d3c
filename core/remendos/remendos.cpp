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

arquivo::Substituicao substituicao(bool sobrescreve) {
    return sobrescreve ? arquivo::Substituicao::Permitida : arquivo::Substituicao::Proibida;
}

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

Resumo de(Formato formato, Resumo resumo) {
    resumo.formato = formato;
    return resumo;
}

}  // namespace

Resumo cria(const std::string& original, const std::string& modificada, const std::string& saida,
            const OpcoesDeCriacao& opcoes, bool sobrescreve) {
    const Imagem a(original), b(modificada);
    for (const std::string& imagem : {original, modificada})
        if (arquivo::mesmoArquivo(imagem, saida))
            throw funcoes::Erro(formata(mensagens::kRemendoSobreImagem, {saida}));
    return de(opcoes.formato,
              formato(opcoes.formato).cria(a, b, saida, opcoes, substituicao(sobrescreve)));
}

Resumo criaDeSetores(const std::string& imagem, const std::map<std::int64_t, std::string>& setores,
                     const std::string& saida, const OpcoesDeCriacao& opcoes, bool sobrescreve) {
    const FeitoDeSetores* feito = formato(opcoes.formato).deSetores();
    if (!feito) throw funcoes::Erro(formata(mensagens::kRemendoDaPassagemSoPpf, {saida}));
    const Imagem base(imagem);
    return de(opcoes.formato,
              feito->criaDeSetores(base, setores, saida, opcoes, substituicao(sobrescreve)));
}

Resumo le(const std::string& remendo) {
    const Formato f = doConteudo(remendo);
    return de(f, formato(f).le(remendo));
}

Resumo aplica(const std::string& imagem, const std::string& remendo,
              const std::optional<std::string>& saida, bool sobrescreve) {
    const Formato f = doConteudo(remendo);
    return de(f, formato(f).aplica(imagem, remendo, saida, substituicao(sobrescreve)));
}

Resumo desfaz(const std::string& imagem, const std::string& remendo) {
    const auto f = formatoDoConteudo(remendo);
    const Desfazivel* desfazivel = f ? formato(*f).desfazivel() : nullptr;
    if (!desfazivel)
        naoEhRemendo(remendo, [](const FormatoDeRemendo& o) { return o.desfazivel() != nullptr; });
    return de(*f, desfazivel->desfaz(imagem, remendo));
}

}  // namespace remendos
