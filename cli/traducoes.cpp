// The translation files: exportar and importar, in the formats of the core's registry.
#include <iostream>

#include "base/erro.h"
#include "base/mensagens.h"
#include "comandos.h"
#include "disco/arquivo.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "saida.h"
#include "trabalho/arquivos_de_traducao.h"
#include "trabalho/intercambio.h"

namespace cli {
namespace {

using mensagens::formata;

struct OpcoesExportar {
    std::optional<Tabela> tabela;
    std::string formato;
    std::string arquivo;
    bool sobrescreve = false;
    std::string imagem;  // for the file of each slot, when given
};

struct OpcoesImportar {
    std::optional<Tabela> tabela;
    std::string formato;  // from the file's extension when not given
    std::string arquivo;
    std::string codificacao;  // of a CSV; UTF-8 when not given
    bool estrito = false;
};

// The format a file is written in: the one named, or the one its name ends in.
const arquivos_de_traducao::Formato& formatoDeEscrita(const OpcoesExportar& o) {
    if (!o.formato.empty()) return arquivos_de_traducao::formatoChamado(o.formato);
    if (const auto* formato = arquivos_de_traducao::formatoDaTerminacao(o.arquivo)) return *formato;
    std::vector<std::string> nomes, terminacoes;
    for (const arquivos_de_traducao::Formato* f : arquivos_de_traducao::formatos()) {
        nomes.emplace_back(f->nome());
        terminacoes.insert(terminacoes.end(), f->terminacoes().begin(), f->terminacoes().end());
    }
    throw funcoes::Erro(formata(mensagens::kFormatoDoNome, {o.arquivo, mensagens::enumera(nomes),
                                                            mensagens::enumera(terminacoes)}));
}

int exportar(const OpcoesExportar& o, const Geral& geral) {
    std::vector<arquivo::Entrada> lidas;
    if (!o.imagem.empty()) lidas.push_back({o.imagem, mensagens::kEhUmaImagem});
    const arquivo::Destino saida = destino(geral, o.arquivo, o.sobrescreve, std::move(lidas));
    const arquivos_de_traducao::Formato& formato = formatoDeEscrita(o);
    const int idioma = idiomaDe(o.tabela);
    std::optional<disco::Mapa> mapa;
    if (!o.imagem.empty()) {
        funcoes::ArquivoIso imagem;
        imagem.atribui(o.imagem);
        imagem.abreParaLer();  // the image's own errors, in their words
        imagem.fecha();
        if (formato.usaMapa()) mapa = disco::mapaDe(o.imagem, avisa);
    }
    // An entry that cannot be used is left out of the file, and named once the file is written.
    std::vector<tabelas::Defeito> defeitos;
    const auto entradas = [&](const auto& cada) {
        intercambio::Exportacao exportacao = intercambio::exporta(geral.catalogo, idioma, cada);
        defeitos = std::move(exportacao.defeitos);
        return exportacao.entradas;
    };
    const std::size_t exportadas = formato.grava(saida, entradas, mapa ? &*mapa : nullptr);
    std::cout << formata(mensagens::kExportadas, {std::to_string(exportadas), o.arquivo}) << '\n';
    return relataDefeitos(defeitos, mensagens::kNaoExportada);
}

// Every translation that can be stored is; what could not be stored as it is becomes a
// warning, or with --estrito an error that stores nothing.
int importar(const OpcoesImportar& o, const Geral& geral) {
    const auto traducoes =
        arquivos_de_traducao::formatoDeLeitura(o.formato, o.arquivo).le(o.arquivo, o.codificacao);
    const intercambio::Importacao importacao =
        intercambio::importa(geral.catalogo, idiomaDe(o.tabela), traducoes, o.estrito);
    for (const auto& p : importacao.problemas) {
        const std::string texto = legivelUtf8(intercambio::descreve(p, o.estrito));
        std::cerr << (o.estrito ? texto : formata(mensagens::kAviso, {texto})) << '\n';
    }
    if (o.estrito && !importacao.problemas.empty()) {
        std::cerr << formata(mensagens::kNadaImportadoEstrito,
                             {std::to_string(importacao.problemas.size())})
                  << '\n';
        return kFalha;
    }
    std::cout << formata(mensagens::kImportadas, {std::to_string(importacao.gravadas), o.arquivo});
    if (importacao.inalteradas > 0)
        std::cout << formata(mensagens::kInalteradas, {std::to_string(importacao.inalteradas)});
    std::cout << '\n';
    return kSucesso;
}

}  // namespace

void registraTraducoes(Programa& programa) {
    const std::string nota = std::string(mensagens::kNotaCsv) + "\n";

    auto exportacao = std::make_shared<OpcoesExportar>();
    CLI::App* cExportar =
        comando(programa, "exportar", mensagens::kAjudaExportar,
                nota + std::string(mensagens::kExemploExportar), exportacao, exportar);
    opcaoTabela(cExportar, exportacao->tabela, false, mensagens::kAjudaTabelaDoArquivo);
    opcaoFormato(cExportar, exportacao->formato, mensagens::kAjudaFormatoExportar);
    opcaoArquivo(cExportar, "ARQUIVO", exportacao->arquivo, mensagens::kAjudaArquivoExportar);
    cExportar->add_option("--imagem", exportacao->imagem, std::string(mensagens::kAjudaImagemDoPo))
        ->option_text("IMAGEM");
    opcaoSobrescrever(cExportar, exportacao->sobrescreve);

    auto importacao = std::make_shared<OpcoesImportar>();
    CLI::App* cImportar =
        comando(programa, "importar", mensagens::kAjudaImportar,
                nota + std::string(mensagens::kExemploImportar), importacao, importar);
    opcaoTabela(cImportar, importacao->tabela, false, mensagens::kAjudaTabelaDoArquivo);
    opcaoFormato(
        cImportar, importacao->formato,
        formata(mensagens::kAjudaFormatoImportar, {arquivos_de_traducao::formatoPadraoDescrito()}));
    opcaoArquivo(cImportar, "ARQUIVO", importacao->arquivo, mensagens::kAjudaArquivoImportar, true);
    cImportar->add_flag("--estrito", importacao->estrito, std::string(mensagens::kAjudaEstrito));
    cImportar
        ->add_option("--codificacao", importacao->codificacao,
                     std::string(mensagens::kAjudaCodificacao))
        ->option_text("NOME");
}

}  // namespace cli
