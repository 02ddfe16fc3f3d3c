// The translation files: exportar and importar, in CSV or PO.
#include <iostream>

#include "comandos.h"
#include "formatos.h"
#include "intercambio.h"
#include "mensagens.h"

namespace cli {
namespace {

struct OpcoesExportar {
    std::optional<Tabela> tabela;
    std::string formato;
    std::string arquivo;
};

struct OpcoesImportar {
    std::optional<Tabela> tabela;
    std::string formato;  // from the file's extension when not given
    std::string arquivo;
};

int exportar(const OpcoesExportar& o, const Geral& geral) {
    const auto linhas = intercambio::exporta(geral.catalogo, idiomaDe(o.tabela));
    if (o.formato == "po")
        formatos::gravaPo(o.arquivo, linhas);
    else
        formatos::gravaCsv(o.arquivo, linhas);
    return kSucesso;
}

bool ehPo(const OpcoesImportar& o) {
    if (!o.formato.empty()) return o.formato == "po";
    return o.arquivo.size() > 3 && o.arquivo.substr(o.arquivo.size() - 3) == ".po";
}

int importar(const OpcoesImportar& o, const Geral& geral) {
    const auto traducoes = ehPo(o) ? formatos::lePo(o.arquivo) : formatos::leCsv(o.arquivo);
    const intercambio::Importacao importacao =
        intercambio::importa(geral.catalogo, idiomaDe(o.tabela), traducoes);
    for (const auto& p : importacao.problemas)
        std::cout << intercambio::descreve(p) << '\n';
    std::cout << mensagens::formata(mensagens::kImportadas, {std::to_string(importacao.gravadas)})
              << '\n';
    return importacao.problemas.empty() ? kSucesso : kFalha;
}

}  // namespace

void registraTraducoes(Programa& programa) {
    auto exportacao = std::make_shared<OpcoesExportar>();
    CLI::App* cExportar =
        comando(programa, "exportar", mensagens::kAjudaExportar, exportacao, exportar);
    opcaoTabela(cExportar, exportacao->tabela, false);
    cExportar
        ->add_option("--formato", exportacao->formato,
                     std::string(mensagens::kAjudaFormatoExportar))
        ->required()
        ->check(CLI::IsMember({"csv", "po"}));
    cExportar
        ->add_option("ARQUIVO", exportacao->arquivo, std::string(mensagens::kAjudaArquivoExportar))
        ->required();

    auto importacao = std::make_shared<OpcoesImportar>();
    CLI::App* cImportar =
        comando(programa, "importar", mensagens::kAjudaImportar, importacao, importar);
    opcaoTabela(cImportar, importacao->tabela, false);
    cImportar
        ->add_option("--formato", importacao->formato,
                     std::string(mensagens::kAjudaFormatoImportar))
        ->check(CLI::IsMember({"csv", "po"}));
    cImportar
        ->add_option("ARQUIVO", importacao->arquivo, std::string(mensagens::kAjudaArquivoImportar))
        ->required()
        ->check(CLI::ExistingFile);
}

}  // namespace cli
