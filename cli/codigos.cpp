// The game's control codes: codigos listar, definir, remover, importar, exportar.
#include <iostream>

#include "base/mensagens.h"
#include "catalogo/codigos.h"
#include "comandos.h"
#include "saida.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

// Serves both definir and remover; remover registers and reads only the name, so the other fields
// stay empty there.
struct OpcoesCodigo {
    std::string nome;
    std::string hex;
    std::string tipo;  // "0", "1", or empty for both kinds
};

// Serves importar, which reads tipo, and exportar, which reads sobrescreve; each leaves the
// other's field at its default.
struct OpcoesTabela {
    std::string arquivo;
    std::string tipo;
    bool sobrescreve = false;
};

// Empty text becomes no value, meaning both kinds. Anything but "1" counts as 0, which relies on
// opcaoTipoDoCodigo letting only "0" and "1" through.
std::optional<std::uint8_t> tipoDe(const std::string& tipo) {
    if (tipo.empty()) return std::nullopt;
    return static_cast<std::uint8_t>(tipo == "1" ? 1 : 0);
}

// Both flags give "0,1" and tipo1 alone gives "1". Everything else gives "0", so a line with
// neither flag would also show as "0".
std::string tiposMostrados(const codigos::Linha& l) {
    return l.tipo0 && l.tipo1 ? "0,1" : l.tipo1 ? "1" : "0";
}

struct OpcoesListar {
    bool json = false;
};

int listar(const OpcoesListar& o, const Geral& geral) {
    Saida saida;
    std::string& s = saida.texto();
    // Only the tabbed form has a header; in JSON each line names its own fields, and a header
    // would break a line-by-line reader.
    if (!o.json) saida.cabecalho({"nome", "bytes", "tipos"});
    for (const codigos::Linha& l : codigos::lista(geral.catalogo)) {
        if (o.json) {
            // s is the buffer of saida itself. The comma operator makes the key go in before
            // acrescentaJson adds the quoted value.
            s += "{\"nome\":", acrescentaJson(s, l.nome);
            s += ",\"bytes\":", acrescentaJson(s, l.bytes);
            s += ",\"tipos\":", acrescentaJson(s, tiposMostrados(l)), s += "}\n";
        } else {
            s += l.nome, s += '\t', s += l.bytes, s += '\t', s += tiposMostrados(l), s += '\n';
        }
    }
    return kSucesso;
}

int definir(const OpcoesCodigo& o, const Geral& geral) {
    // An empty tipo reaches define as no value, not as kind 0.
    codigos::define(geral.catalogo, o.nome, o.hex, tipoDe(o.tipo));
    std::cout << formata(mensagens::kCodigoDefinido, {o.nome, o.hex}) << '\n';
    return kSucesso;
}

int remover(const OpcoesCodigo& o, const Geral& geral) {
    codigos::remove(geral.catalogo, o.nome);
    std::cout << formata(mensagens::kCodigoRemovido, {o.nome}) << '\n';
    return kSucesso;
}

int importar(const OpcoesTabela& o, const Geral& geral) {
    const codigos::Importacao r = codigos::importa(geral.catalogo, o.arquivo, tipoDe(o.tipo));
    // Entries left out are warnings on standard error and do not change the exit code: the command
    // still succeeds and reports how many went in.
    for (const std::string& deixado : r.deixados)
        std::cerr << formata(mensagens::kAviso, {deixado}) << '\n';
    std::cout << formata(mensagens::kCodigosImportados, {std::to_string(r.importados), o.arquivo})
              << '\n';
    return kSucesso;
}

int exportar(const OpcoesTabela& o, const Geral& geral) {
    // The count comes from exporta, so the message can only be printed once the file has been
    // dealt with.
    const std::size_t n = codigos::exporta(geral.catalogo, destino(geral, o.arquivo, o.sobrescreve));
    std::cout << formata(mensagens::kCodigosExportados, {std::to_string(n), o.arquivo}) << '\n';
    return kSucesso;
}

// --tipo 0|1: the kind the codes are for; both when it is left out.
void opcaoTipoDoCodigo(CLI::App* comando, std::string& tipo) {
    // Each text maps to itself, so the transform only restricts the choice. The default stays
    // empty when the option is absent, which tipoDe needs to recognise both kinds.
    comando->add_option("--tipo", tipo, std::string(mensagens::kAjudaTipoDoCodigo))
        ->transform(escolha(std::map<std::string, std::string>{{"0", "0"}, {"1", "1"}}, "0|1"))
        ->option_text("0|1");
}

}  // namespace

void registraCodigos(Programa& programa) {
    CLI::App& g = *grupo(programa, "codigos", mensagens::kAjudaCodigos, mensagens::kExemploCodigos);

    auto l = std::make_shared<OpcoesListar>();
    opcaoJson(comando(programa, g, "listar", mensagens::kAjudaCodigosListar,
                      mensagens::kExemploCodigosListar, l, listar),
              l->json);

    // Each command gets its own struct, even where the type is shared, so options of one never
    // show up in another.
    auto d = std::make_shared<OpcoesCodigo>();
    CLI::App* cd = comando(programa, g, "definir", mensagens::kAjudaCodigosDefinir,
                           mensagens::kExemploCodigosDefinir, d, definir);
    opcaoArquivo(cd, "NOME", d->nome, mensagens::kAjudaNomeDoCodigo);
    opcaoArquivo(cd, "HEX", d->hex, mensagens::kAjudaHexDoCodigo);
    opcaoTipoDoCodigo(cd, d->tipo);

    auto r = std::make_shared<OpcoesCodigo>();
    CLI::App* cr = comando(programa, g, "remover", mensagens::kAjudaCodigosRemover,
                           mensagens::kExemploCodigosRemover, r, remover);
    opcaoArquivo(cr, "NOME", r->nome, mensagens::kAjudaNomeDoCodigo);

    auto i = std::make_shared<OpcoesTabela>();
    CLI::App* ci = comando(programa, g, "importar", mensagens::kAjudaCodigosImportar,
                           mensagens::kExemploCodigosImportar, i, importar);
    // The final true asks for an existing file, so a wrong path is refused while parsing, before
    // importar runs.
    opcaoArquivo(ci, "ARQUIVO", i->arquivo, mensagens::kAjudaTblDeCodigos, true);
    opcaoTipoDoCodigo(ci, i->tipo);

    auto e = std::make_shared<OpcoesTabela>();
    CLI::App* ce = comando(programa, g, "exportar", mensagens::kAjudaCodigosExportar,
                           mensagens::kExemploCodigosExportar, e, exportar);
    // No existence check here, as the file is normally yet to be made. There is no --tipo either:
    // exportar takes no kind.
    opcaoArquivo(ce, "ARQUIVO", e->arquivo, mensagens::kAjudaTblDeCodigos);
    opcaoSobrescrever(ce, e->sobrescreve);
}

}  // namespace cli
