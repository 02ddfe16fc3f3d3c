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

// The parser fills these fields before relatorio runs. An empty `imagem` means the report is made
// without an image, and an empty `html` means it goes to standard output.
struct OpcoesRelatorio {
    std::string imagem;
    std::string html;
    bool sobrescreve = false;
    bool json = false;
};

// One count as a JSON line: of the whole table (no "arquivo") or of one file of the disc.
void contagemJson(Saida& saida, const std::string& tabela, const std::string* arquivo,
                  const relatorio::Contagem& c, bool comImagem) {
    // `s` is the buffer inside `saida`, so text appended here and digits added by `saida.numero`
    // land in one string, in the order they are written.
    std::string& s = saida.texto();
    s += "{\"tabela\":", acrescentaJson(s, tabela);
    // The comma operator binds more loosely than `+=`, so the key is appended first and its value
    // after it, and both stay under the `if` as one statement. Splitting the line in two needs
    // braces.
    if (arquivo) s += ",\"arquivo\":", acrescentaJson(s, legivelUtf8(*arquivo));
    for (const auto& [nome, n] : {std::pair{"espacos", c.espacos},
                                  {"traduzidos", c.traduzidos},
                                  {"vazios", c.vazios},
                                  {"apagados", c.apagados},
                                  {"longos", c.longos},
                                  {"com_descartados", c.comDescartados}})
        s += ",\"", s += nome, s += "\":", saida.numero(static_cast<std::int64_t>(n));
    s += ",\"bytes_usados\":", saida.numero(c.bytesUsados);
    s += ",\"bytes_disponiveis\":", saida.numero(c.bytesDisponiveis);
    // These keys are absent, not zero, when the report was made without an image.
    if (comImagem)
        for (const auto& [nome, n] : {std::pair{"com_traducao", c.comTraducao},
                                      {"com_original", c.comOriginal},
                                      {"com_outro", c.comOutro}})
            s += ",\"", s += nome, s += "\":", saida.numero(static_cast<std::int64_t>(n));
    s += "}\n";
}

// The report as JSON lines: each table's total, then its count of each file.
void emJson(const relatorio::Relatorio& r) {
    // One buffer takes the lines of all tables. Its destructor writes it out when this function
    // returns, so the report is handed to standard output before defeitosDe starts on the entries
    // left out.
    Saida saida;
    for (const relatorio::Idioma& i : r.idiomas) {
        contagemJson(saida, i.tabela, nullptr, i.total, r.comImagem);
        for (const auto& [arquivo, contagem] : i.porArquivo)
            contagemJson(saida, i.tabela, &arquivo, contagem, r.comImagem);
    }
}

// The entries left out of the counts, once each, after the report: kFalha when there were any.
int defeitosDe(const relatorio::Relatorio& r) {
    int codigo = kSucesso;
    // The loop doesn't stop at the first table with defects: the later ones are still told, and
    // the code stays kFalha once set.
    for (const relatorio::Idioma& i : r.idiomas)
        if (relataDefeitos(i.defeitos, mensagens::kForaDoRelatorio, i.tabela) != kSucesso)
            codigo = kFalha;
    return codigo;
}

int relatorio(const OpcoesRelatorio& o, const Geral& geral) {
    // Stays empty without --html, and that is what later picks between standard output and the
    // page.
    std::optional<arquivo::Destino> pagina;
    if (!o.html.empty()) {
        std::vector<arquivo::Entrada> lidas;
        // The image counts as a file being read, so that destino can refuse a page that would
        // replace it.
        if (!o.imagem.empty()) lidas.push_back({o.imagem, mensagens::kEhUmaImagem});
        // The destination is settled before the report is made, so an exception here comes before
        // any counting.
        pagina = destino(geral, o.html, o.sobrescreve, std::move(lidas));
    }
    const relatorio::Relatorio r =
        relatorio::faz(geral.catalogo, o.imagem.empty() ? std::nullopt : std::optional(o.imagem),
                       avisa);
    if (!pagina) {
        // Both arms of the conditional must have the same type. emJson returns nothing, so the
        // stream expression is cast to void to match.
        o.json ? emJson(r) : void(std::cout << relatorio::emTexto(r));
        return defeitosDe(r);
    }
    arquivo::gravaInteiro(*pagina, relatorio::emHtml(r));
    std::cout << formata(mensagens::kRelatorioGravado, {o.html}) << '\n';
    // The page is already written at this point; entries left out of the counts still make the
    // command return kFalha.
    return defeitosDe(r);
}

}  // namespace

void registraRelatorio(Programa& programa) {
    // CLI11 keeps references to these fields and writes to them when it parses, after this
    // function has returned. That is why the options live on the heap, shared with the command,
    // and not in a local variable.
    auto o = std::make_shared<OpcoesRelatorio>();
    CLI::App* c = comando(programa, "relatorio", mensagens::kAjudaRelatorio,
                          mensagens::kExemploRelatorio, o, relatorio);
    c->add_option("IMAGEM", o->imagem, std::string(mensagens::kAjudaImagemDoRelatorio))
        ->option_text(std::string(mensagens::kOpcional));
    c->add_option("--html", o->html, std::string(mensagens::kAjudaHtml))->option_text("SAIDA.html");
    opcaoSobrescrever(c, o->sobrescreve);
    // With the two options exclusive, relatorio can ignore `json` once a page is asked for.
    opcaoJson(c, o->json)->excludes("--html");
}

}  // namespace cli
