// Accents for the double-byte kind: acentos listar, definir, remover, importar, exportar.
#include <iostream>

#include "base/mensagens.h"
#include "catalogo/acentos.h"
#include "comandos.h"
#include "saida.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

// Serves both definir and remover. The second binds only CARACTERE, so hex stays empty there and
// must not be read by remover.
struct OpcoesAcento {
    std::string caractere;
    std::string hex;
};

// Shared by importar and exportar. Only exportar binds a flag to sobrescreve; for importar it
// keeps its default of false.
struct OpcoesTabela {
    std::string arquivo;
    bool sobrescreve = false;
};

struct OpcoesListar {
    bool json = false;
};

// With --json the output is one object per line and no header, so a reader can parse line by line;
// otherwise it is a header and tab-separated columns.
int listar(const OpcoesListar& o, const Geral& geral) {
    Saida saida;
    std::string& s = saida.texto();
    if (!o.json) saida.cabecalho({"caractere", "bytes"});
    for (const acentos::Acento& a : acentos::lista(geral.catalogo)) {
        if (o.json) {
            // The comma binds looser than +=, so the key is appended first and acrescentaJson then
            // adds the value to the same string. Swapping the operands would put the value before
            // its key.
            s += "{\"caractere\":", acrescentaJson(s, a.caractere);
            s += ",\"bytes\":", acrescentaJson(s, a.bytes), s += "}\n";
        } else {
            s += a.caractere, s += '\t', s += a.bytes, s += '\n';
        }
    }
    return kSucesso;
}

int definir(const OpcoesAcento& o, const Geral& geral) {
    // A throw from define skips the line below, so the confirmation appears only after the call
    // has returned. It repeats the arguments as typed.
    acentos::define(geral.catalogo, o.caractere, o.hex);
    std::cout << formata(mensagens::kAcentoDefinido, {o.caractere, o.hex}) << '\n';
    return kSucesso;
}

int remover(const OpcoesAcento& o, const Geral& geral) {
    acentos::remove(geral.catalogo, o.caractere);
    std::cout << formata(mensagens::kAcentoRemovido, {o.caractere}) << '\n';
    return kSucesso;
}

int importar(const OpcoesTabela& o, const Geral& geral) {
    const acentos::Importacao r = acentos::importa(geral.catalogo, o.arquivo);
    // Entries left out do not fail the import: each gets a warning on stderr, their count goes
    // into the summary on stdout, and the exit code is still success.
    for (const std::string& deixado : r.deixados)
        std::cerr << formata(mensagens::kAviso, {deixado}) << '\n';
    std::cout << formata(mensagens::kAcentosImportados, {std::to_string(r.importados), o.arquivo,
                                                         std::to_string(r.deixados.size())})
              << '\n';
    return kSucesso;
}

int exportar(const OpcoesTabela& o, const Geral& geral) {
    // The overwrite choice travels inside the destination; exporta returns how many entries the
    // message reports.
    const std::size_t n =
        acentos::exporta(geral.catalogo, destino(geral, o.arquivo, o.sobrescreve));
    std::cout << formata(mensagens::kAcentosExportados, {std::to_string(n), o.arquivo}) << '\n';
    return kSucesso;
}

}  // namespace

void registraAcentos(Programa& programa) {
    // Each options struct is held by a shared_ptr because parsing fills its fields after this
    // function has returned; a local struct would be gone by then.
    CLI::App& g = *grupo(programa, "acentos", mensagens::kAjudaAcentos, mensagens::kExemploAcentos);

    auto l = std::make_shared<OpcoesListar>();
    opcaoJson(comando(programa, g, "listar", mensagens::kAjudaAcentosListar,
                      mensagens::kExemploAcentosListar, l, listar),
              l->json);

    auto d = std::make_shared<OpcoesAcento>();
    CLI::App* cd = comando(programa, g, "definir", mensagens::kAjudaAcentosDefinir,
                           mensagens::kExemploAcentosDefinir, d, definir);
    opcaoArquivo(cd, "CARACTERE", d->caractere, mensagens::kAjudaCaractere);
    opcaoArquivo(cd, "HEX", d->hex, mensagens::kAjudaHexDoAcento);

    auto r = std::make_shared<OpcoesAcento>();
    CLI::App* cr = comando(programa, g, "remover", mensagens::kAjudaAcentosRemover,
                           mensagens::kExemploAcentosRemover, r, remover);
    opcaoArquivo(cr, "CARACTERE", r->caractere, mensagens::kAjudaCaractere);

    auto i = std::make_shared<OpcoesTabela>();
    CLI::App* ci = comando(programa, g, "importar", mensagens::kAjudaAcentosImportar,
                           mensagens::kExemploAcentosImportar, i, importar);
    opcaoArquivo(ci, "ARQUIVO", i->arquivo, mensagens::kAjudaTbl, true);

    auto e = std::make_shared<OpcoesTabela>();
    CLI::App* ce = comando(programa, g, "exportar", mensagens::kAjudaAcentosExportar,
                           mensagens::kExemploAcentosExportar, e, exportar);
    opcaoArquivo(ce, "ARQUIVO", e->arquivo, mensagens::kAjudaTbl);
    opcaoSobrescrever(ce, e->sobrescreve);
}

}  // namespace cli
