// The translation files: exportar and importar, in the formats of the core's registry.
#include <algorithm>
#include <iostream>
#include <map>

#include "base/erro.h"
#include "base/mensagens.h"
#include "catalogo/exportacoes.h"
#include "catalogo/tabelas.h"
#include "comandos.h"
#include "disco/arquivo.h"
#include "disco/imagem.h"
#include "disco/iso9660.h"
#include "saida.h"
#include "uso.h"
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
    intercambio::Conflitos conflitos = intercambio::Conflitos::Falha;
};

int exportar(const OpcoesExportar& o, const Geral& geral) {
    std::vector<arquivo::Entrada> lidas;
    if (!o.imagem.empty()) lidas.push_back({o.imagem, mensagens::kEhUmaImagem});
    const arquivo::Destino saida = destino(geral, o.arquivo, o.sobrescreve, std::move(lidas));
    const arquivos_de_traducao::Formato& formato = arquivos_de_traducao::formatoChamado(o.formato);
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
    // Each entry as it went out, for the catalogue's record of this export, whose id the file
    // carries.
    const exportacoes::Registro registro{exportacoes::novoId(), {}, tabelas::deTraducao(idioma),
                                         std::string(formato.nome())};
    std::vector<exportacoes::Exportada> exportadas;
    const auto registrando = [&](const auto& cada) {
        return entradas([&](const intercambio::Linha& l) {
            exportadas.push_back(
                {l.offset, l.semTraducao ? std::nullopt : std::optional<std::string>(l.traducao)});
            cada(l);
        });
    };
    const std::size_t escritas =
        formato.grava(saida, registrando, mapa ? &*mapa : nullptr,
                      {registro.id, arquivos_de_traducao::idiomaDaTabela(idioma)});
    try {
        exportacoes::grava(geral.catalogo, registro, exportadas);
    } catch (const funcoes::Erro& erro) {
        // The file is good; only the record that would tell later changes apart is missing.
        avisa(formata(mensagens::kExportacaoNaoRegistrada, {erro.what()}));
    }
    std::cout << formata(mensagens::kExportadas, {std::to_string(escritas), o.arquivo}) << '\n';
    return relataDefeitos(defeitos, mensagens::kNaoExportada);
}

// Every translation that can be stored is; what could not be stored as it is becomes a
// warning, or with --estrito an error that stores nothing. The exit is 1 when any entry of the
// file was left out.
int importar(const OpcoesImportar& o, const Geral& geral) {
    const auto traducoes =
        arquivos_de_traducao::formatoDeLeitura(o.formato, o.arquivo).le(o.arquivo, o.codificacao);
    const intercambio::Importacao importacao = intercambio::importa(
        geral.catalogo, idiomaDe(o.tabela), traducoes, o.estrito, o.conflitos);
    const auto relata = [&](const std::string& texto) {
        std::cerr << (o.estrito ? texto : formata(mensagens::kAviso, {texto})) << '\n';
    };
    for (const std::string& aviso : importacao.avisos)
        relata(legivelUtf8(aviso));
    for (const auto& p : importacao.problemas)
        relata(legivelUtf8(intercambio::descreve(p, o.estrito)));
    const std::size_t avisos = importacao.problemas.size() + importacao.avisos.size();
    if (o.estrito && avisos > 0) {
        std::cerr << formata(mensagens::kNadaImportadoEstrito, {std::to_string(avisos)}) << '\n';
        return kFalha;
    }
    std::cout << formata(mensagens::kImportadas, {std::to_string(importacao.gravadas), o.arquivo});
    if (importacao.inalteradas > 0)
        std::cout << formata(mensagens::kInalteradas, {std::to_string(importacao.inalteradas)});
    if (importacao.iguais > 0)
        std::cout << formata(mensagens::kIguaisNoCatalogo, {std::to_string(importacao.iguais)});
    if (importacao.conflitos > 0)
        std::cout << formata(mensagens::kConflitosContados, {std::to_string(importacao.conflitos)});
    // The file's limits count characters; the slot counts bytes, and this is where they are
    // counted.
    const auto acima = std::count_if(
        importacao.problemas.begin(), importacao.problemas.end(), [](const intercambio::Problema& p) {
            return p.tipo == intercambio::Problema::Tipo::ForaDoOrcamento;
        });
    if (acima > 0) std::cout << formata(mensagens::kAcimaDoEspaco, {std::to_string(acima)});
    std::cout << '\n';
    const auto deFora = std::count_if(importacao.problemas.begin(), importacao.problemas.end(),
                                      intercambio::deixaDeFora);
    if (deFora == 0) return kSucesso;
    std::cerr << formata(mensagens::kAlgumaDeFora, {std::to_string(deFora)}) << '\n';
    return kFalha;
}

}  // namespace

void registraTraducoes(Programa& programa) {
    const std::string nota = std::string(mensagens::kNotaCsv) + "\n";

    auto exportacao = std::make_shared<OpcoesExportar>();
    CLI::App* cExportar =
        comando(programa, "exportar", mensagens::kAjudaExportar,
                nota + std::string(mensagens::kExemploExportar), exportacao, exportar);
    opcaoTabela(cExportar, exportacao->tabela, false, mensagens::kAjudaTabelaDoArquivo);
    opcaoFormato(cExportar, exportacao->formato, mensagens::kAjudaFormatoExportar)->required();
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
    const std::map<std::string, intercambio::Conflitos> conflitos = {
        {"falha", intercambio::Conflitos::Falha},
        {"mantem", intercambio::Conflitos::Mantem},
        {"arquivo", intercambio::Conflitos::Arquivo}};
    cImportar
        ->add_option("--conflitos", importacao->conflitos, std::string(mensagens::kAjudaConflitos))
        ->transform(escolha(conflitos, "falha|mantem|arquivo"))
        ->option_text("falha|mantem|arquivo");
    cImportar
        ->add_option("--codificacao", importacao->codificacao,
                     std::string(mensagens::kAjudaCodificacao))
        ->option_text("NOME");
}

}  // namespace cli
