// The progress report: relatorio.
#include <fstream>
#include <iostream>

#include "base/erro.h"
#include "base/mensagens.h"
#include "comandos.h"
#include "disco/arquivo.h"
#include "saida.h"
#include "trabalho/relatorio.h"

namespace cli {
namespace {

using mensagens::formata;

struct OpcoesRelatorio {
    std::string imagem;
    std::string html;
};

int relatorio(const OpcoesRelatorio& o, const Geral& geral) {
    const relatorio::Relatorio r =
        relatorio::faz(geral.catalogo, o.imagem.empty() ? std::nullopt : std::optional(o.imagem),
                       avisa);
    if (o.html.empty()) {
        std::cout << relatorio::emTexto(r);
        return kSucesso;
    }
    if (arquivo::mesmoArquivo(o.html, geral.catalogo))
        throw funcoes::Erro(formata(mensagens::kEhOCatalogo, {o.html}));
    if (arquivo::pareceImagem(o.html))
        throw funcoes::Erro(formata(mensagens::kEhUmaImagem, {o.html}));
    const std::string pagina = relatorio::emHtml(r);
    arquivo::gravaInteiro(o.html, arquivo::Substituicao::Permitida, [&](const std::string& nome) {
        std::ofstream saida(nome, std::ios::binary);
        saida << pagina;
        if (!saida.flush()) throw funcoes::Erro(formata(mensagens::kArquivoNaoGravado, {o.html}));
    });
    std::cout << formata(mensagens::kRelatorioGravado, {o.html}) << '\n';
    return kSucesso;
}

}  // namespace

void registraRelatorio(Programa& programa) {
    auto o = std::make_shared<OpcoesRelatorio>();
    CLI::App* c = comando(programa, "relatorio", mensagens::kAjudaRelatorio,
                          mensagens::kExemploRelatorio, o, relatorio);
    c->add_option("IMAGEM", o->imagem, std::string(mensagens::kAjudaImagemDoRelatorio))
        ->option_text(std::string(mensagens::kOpcional));
    c->add_option("--html", o->html, std::string(mensagens::kAjudaHtml))->option_text("SAIDA.html");
}

}  // namespace cli
