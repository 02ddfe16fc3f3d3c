// The registry of the translation formats: their list, and the lookups and help texts that
// read it.
#include "trabalho/arquivos_de_traducao.h"

#include <algorithm>
#include <cctype>

#include "base/erro.h"
#include "base/mensagens.h"
#include "trabalho/arquivos_de_traducao/comum.h"

namespace arquivos_de_traducao {
namespace {

bool mesmoNome(std::string_view a, std::string_view b) {
    // Comparing with both ends makes names of different lengths unequal. The unsigned char
    // parameters keep bytes above 0x7F in the range that tolower accepts.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char p, unsigned char q) {
        return std::tolower(p) == std::tolower(q);
    });
}

// The endings of `formato` as "a ou b".
std::string terminacoesDe(const Formato& formato) {
    std::string texto;
    for (const std::string_view terminacao : formato.terminacoes()) {
        if (!texto.empty()) texto += mensagens::kOu;
        texto += terminacao;
    }
    return texto;
}

}  // namespace

std::vector<intercambio::Traducao> Formato::le(const std::string& arquivo,
                                               const std::string& codificacao) const {
    std::vector<intercambio::Traducao> traducoes;
    // If the read raises halfway, the vector is lost with the exception, so the caller never gets
    // a partial list.
    le(arquivo, codificacao,
       [&](intercambio::Traducao& t) { traducoes.push_back(std::move(t)); });
    return traducoes;
}

std::span<const Formato* const> formatos() {
    // The first is the format of a file whose name says nothing.
    static const Formato* const lista[] = {&csv(), &po(), &xliff()};
    return lista;
}

const Formato& formatoChamado(std::string_view nome) {
    for (const Formato* formato : formatos())
        if (mesmoNome(formato->nome(), nome)) return *formato;
    throw funcoes::Erro(
        mensagens::formata(mensagens::kEscolhaInvalida, {std::string(nome), nomesDosFormatos()}));
}

const Formato* formatoDaTerminacao(std::string_view arquivo) {
    // The first match in registry order wins.
    for (const Formato* formato : formatos())
        for (const std::string_view terminacao : formato->terminacoes())
            if (arquivo.ends_with(terminacao)) return formato;
    return nullptr;
}

const Formato& formatoDeLeitura(std::string_view nome, std::string_view arquivo) {
    // A name that was given is final: an unknown one raises and does not fall back on the ending.
    if (!nome.empty()) return formatoChamado(nome);
    const Formato* formato = formatoDaTerminacao(arquivo);
    return formato ? *formato : *formatos().front();
}

std::string idiomaDaTabela(int idioma) {
    // Values other than 1 all give "pt-BR".
    return idioma == 1 ? "es" : "pt-BR";
}

std::string nomesDosFormatos() {
    std::string nomes;
    for (const Formato* formato : formatos()) {
        if (!nomes.empty()) nomes += '|';
        nomes += formato->nome();
    }
    return nomes;
}

std::string formatoPadraoDescrito() {
    std::string texto;
    // The first format is left out here because the closing phrase names it as the one for all
    // other files.
    for (const Formato* formato : formatos().subspan(1)) {
        if (formato->terminacoes().empty()) continue;
        // An empty text means that no format has been described yet, so the fuller opening phrase
        // is used once and the shorter one after it.
        texto += mensagens::formata(texto.empty() ? mensagens::kFormatoDaPrimeiraTerminacao
                                                  : mensagens::kFormatoDaTerminacao,
                                    {std::string(formato->nome()), terminacoesDe(*formato)});
        texto += ", ";
    }
    return texto + mensagens::formata(mensagens::kFormatoDosOutros,
                                      {std::string(formatos().front()->nome())});
}

}  // namespace arquivos_de_traducao
