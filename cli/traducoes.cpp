// The translation files: exportar and importar, in the formats of the core's registry.
#include <algorithm>
#include <filesystem>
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
#include "progresso.h"
#include "saida.h"
#include "trabalho/arquivos_de_traducao.h"
#include "trabalho/intercambio.h"
#include "uso.h"

namespace cli {
namespace {

using mensagens::formata;

struct OpcoesExportar {
    std::optional<Tabela> tabela;
    std::string formato;
    std::string arquivo;
    std::string pasta;  // a team's folder: the template and one PO per language
    bool sobrescreve = false;
    std::string imagem;  // for the file of each slot, when given
};

struct OpcoesImportar {
    std::optional<Tabela> tabela;
    std::string formato;  // from the file's extension when not given
    std::string arquivo;
    std::string pasta;
    std::string codificacao;  // of a CSV; UTF-8 when not given
    std::string imagem;       // for the references of a PO without msgctxt, when given
    bool estrito = false;
    intercambio::Conflitos conflitos = intercambio::Conflitos::Falha;
};

// The files of a team's folder: the template, and the PO of each table's language.
constexpr const char* kModelo = "remendo.pot";
struct ArquivoDaPasta {
    const char* nome;
    int idioma;
};
constexpr ArquivoDaPasta kArquivosDaPasta[] = {{"pt_BR.po", 0}, {"es.po", 1}};

// Writes one table (or, for a template, its originals) into `caminho`; the exit of the export.
int exportaArquivo(const Geral& geral, const OpcoesExportar& o,
                   const arquivos_de_traducao::Formato& formato, int idioma,
                   const std::string& caminho, const disco::Mapa* mapa, bool modelo) {
    std::vector<arquivo::Entrada> lidas;
    if (!o.imagem.empty()) lidas.push_back({o.imagem, mensagens::kEhUmaImagem});
    const arquivo::Destino saida = destino(geral, caminho, o.sobrescreve, std::move(lidas));
    // An entry that cannot be used is left out of the file, and named once the file is written.
    std::vector<tabelas::Defeito> defeitos;
    std::vector<std::int64_t> repetidos;
    // Each entry as it went out, for the catalogue's record of this export, whose id the file
    // carries; a template has no translations to record.
    const exportacoes::Registro registro{modelo ? std::string() : exportacoes::novoId(),
                                         {},
                                         tabelas::deTraducao(idioma),
                                         std::string(formato.nome())};
    exportacoes::Anotadas exportadas;
    std::optional<Progresso> progresso(std::in_place, mensagens::kExportando);
    const auto entradas = [&](const auto& cada) {
        intercambio::Exportacao exportacao = intercambio::exporta(
            geral.catalogo, idioma,
            [&](const intercambio::Linha& l) {
                if (!modelo)
                    exportadas.anota({l.offset, l.semTraducao
                                                    ? std::nullopt
                                                    : std::optional<std::string>(l.traducao)});
                cada(l);
            },
            progresso->mostrador());
        defeitos = std::move(exportacao.defeitos);
        repetidos = std::move(exportacao.repetidos);
        return exportacao.entradas;
    };
    const std::size_t escritas = formato.grava(
        saida, entradas, mapa, {registro.id, arquivos_de_traducao::idiomaDaTabela(idioma), modelo});
    progresso.reset();  // its line cleared before the messages
    if (!modelo) try {
            exportacoes::grava(geral.catalogo, registro, exportadas);
        } catch (const funcoes::Erro& erro) {
            // The file is good; only the record that would tell later changes apart is missing.
            avisa(formata(mensagens::kExportacaoNaoRegistrada, {erro.what()}));
        }
    std::cout << formata(mensagens::kExportadas, {std::to_string(escritas), caminho}) << '\n';
    for (const std::int64_t offset : repetidos)
        avisa(formata(mensagens::kOffsetRepetidoNaExportacao, {std::to_string(offset)}));
    return std::max(relataDefeitos(defeitos, mensagens::kNaoExportada),
                    repetidos.empty() ? kSucesso : kFalha);
}

// The map of the disc's files in `imagem`, opened first so that its errors come in its words;
// none without an image or for a format that names no file.
std::optional<disco::Mapa> mapaDaImagem(const std::string& imagem, bool usaMapa) {
    if (imagem.empty()) return std::nullopt;
    funcoes::ArquivoIso iso;
    iso.atribui(imagem);
    iso.abreParaLer();
    iso.fecha();
    return usaMapa ? std::optional(disco::mapaDe(imagem, avisa)) : std::nullopt;
}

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
    const arquivos_de_traducao::Formato& formato =
        o.pasta.empty() ? formatoDeEscrita(o) : arquivos_de_traducao::formatoChamado("po");
    const std::optional<disco::Mapa> mapa = mapaDaImagem(o.imagem, formato.usaMapa());
    const disco::Mapa* doMapa = mapa ? &*mapa : nullptr;
    if (o.pasta.empty())
        return exportaArquivo(geral, o, formato, idiomaDe(o.tabela), o.arquivo, doMapa, false);
    std::error_code erro;
    std::filesystem::create_directories(o.pasta, erro);
    if (erro)
        throw funcoes::Erro(formata(mensagens::kPastaNaoCriada,
                                    {o.pasta, funcoes::mensagemDoSistema(erro.value())}));
    const std::filesystem::path pasta(o.pasta);
    int codigo = exportaArquivo(geral, o, formato, 0, (pasta / kModelo).string(), doMapa, true);
    for (const ArquivoDaPasta& a : kArquivosDaPasta)
        codigo = std::max(codigo, exportaArquivo(geral, o, formato, a.idioma,
                                                 (pasta / a.nome).string(), doMapa, false));
    return codigo;
}

// Imports one file into one table; the exit of the import.
int importaArquivo(const Geral& geral, const OpcoesImportar& o, const std::string& caminho,
                   const std::string& nomeDoFormato, int idioma,
                   const std::optional<disco::Mapa>& mapa) {
    const auto& formato = arquivos_de_traducao::formatoDeLeitura(nomeDoFormato, caminho);
    intercambio::Importacao importacao;
    {
        Progresso progresso(mensagens::kImportando);
        // The file is read as the import goes, never held whole.
        importacao = intercambio::importa(
            geral.catalogo, idioma,
            [&](const std::function<void(const intercambio::Traducao&)>& cada) {
                formato.le(caminho, o.codificacao, [&](intercambio::Traducao& t) { cada(t); });
            },
            o.estrito, o.conflitos, mapa ? &*mapa : nullptr, progresso.mostrador());
    }
    const auto relata = [&](const std::string& texto) {
        std::cerr << (o.estrito ? mensagens::comMaiuscula(texto)
                                : formata(mensagens::kAviso, {texto}))
                  << '\n';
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
    std::cout << formata(mensagens::kImportadas, {std::to_string(importacao.gravadas), caminho});
    if (importacao.inalteradas > 0)
        std::cout << formata(mensagens::kInalteradas, {std::to_string(importacao.inalteradas)});
    if (importacao.iguais > 0)
        std::cout << formata(mensagens::kIguaisNoCatalogo, {std::to_string(importacao.iguais)});
    if (importacao.conflitos > 0)
        std::cout << formata(mensagens::kConflitosContados, {std::to_string(importacao.conflitos)});
    // The file's limits count characters; the slot counts bytes, and this is where they are
    // counted.
    const auto acima =
        std::count_if(importacao.problemas.begin(), importacao.problemas.end(),
                      [](const intercambio::Problema& p) {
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

// Every translation that can be stored is; what could not be stored as it is becomes a
// warning, or with --estrito an error that stores nothing. The exit is 1 when any entry of the
// file was left out. A team's folder gives each language's PO to its table.
int importar(const OpcoesImportar& o, const Geral& geral) {
    const std::optional<disco::Mapa> mapa = mapaDaImagem(o.imagem, true);
    if (o.pasta.empty())
        return importaArquivo(geral, o, o.arquivo, o.formato, idiomaDe(o.tabela), mapa);
    int codigo = kSucesso;
    bool algum = false;
    for (const ArquivoDaPasta& a : kArquivosDaPasta) {
        const std::filesystem::path caminho = std::filesystem::path(o.pasta) / a.nome;
        if (!std::filesystem::exists(caminho)) continue;
        algum = true;
        codigo = std::max(codigo, importaArquivo(geral, o, caminho.string(), "po", a.idioma, mapa));
    }
    if (!algum) throw funcoes::Erro(formata(mensagens::kPastaSemPo, {o.pasta}));
    return codigo;
}

// ARQUIVO or --pasta: one of the two, as the parser would say.
void exigeArquivoOuPasta(const std::string& arquivo, const std::string& pasta) {
    if (!pasta.empty() && !arquivo.empty())
        throw CLI::ValidationError(std::string(mensagens::kArquivoOuPasta));
    if (pasta.empty() && arquivo.empty()) throw CLI::RequiredError("ARQUIVO");
}
void validaExportar(const OpcoesExportar& o) {
    exigeArquivoOuPasta(o.arquivo, o.pasta);
}
void validaImportar(const OpcoesImportar& o) {
    exigeArquivoOuPasta(o.arquivo, o.pasta);
}

}  // namespace

void registraTraducoes(Programa& programa) {
    const std::string nota = std::string(mensagens::kNotaCsv) + "\n";

    auto exportacao = std::make_shared<OpcoesExportar>();
    CLI::App* cExportar = comando(programa, "exportar", mensagens::kAjudaExportar,
                                  nota + std::string(mensagens::kExemploExportar), exportacao,
                                  exportar, validaExportar);
    opcaoTabela(cExportar, exportacao->tabela, false, mensagens::kAjudaTabelaDoArquivo);
    opcaoFormato(cExportar, exportacao->formato, mensagens::kAjudaFormatoExportar);
    opcaoArquivo(cExportar, "ARQUIVO", exportacao->arquivo, mensagens::kAjudaArquivoExportar)
        ->required(false)
        ->option_text(std::string(mensagens::kObrigatorioSemPasta));
    cExportar->add_option("--pasta", exportacao->pasta, std::string(mensagens::kAjudaPastaExportar))
        ->option_text("PASTA");
    cExportar->add_option("--imagem", exportacao->imagem, std::string(mensagens::kAjudaImagemDoPo))
        ->option_text("IMAGEM");
    opcaoSobrescrever(cExportar, exportacao->sobrescreve);

    auto importacao = std::make_shared<OpcoesImportar>();
    CLI::App* cImportar = comando(programa, "importar", mensagens::kAjudaImportar,
                                  nota + std::string(mensagens::kExemploImportar), importacao,
                                  importar, validaImportar);
    opcaoTabela(cImportar, importacao->tabela, false, mensagens::kAjudaTabelaDoArquivo);
    opcaoFormato(
        cImportar, importacao->formato,
        formata(mensagens::kAjudaFormatoImportar, {arquivos_de_traducao::formatoPadraoDescrito()}));
    opcaoArquivo(cImportar, "ARQUIVO", importacao->arquivo, mensagens::kAjudaArquivoImportar, true)
        ->required(false)
        ->option_text(std::string(mensagens::kObrigatorioSemPasta));
    cImportar->add_option("--pasta", importacao->pasta, std::string(mensagens::kAjudaPastaImportar))
        ->option_text("PASTA")
        ->check(CLI::ExistingDirectory);
    cImportar
        ->add_option("--imagem", importacao->imagem,
                     std::string(mensagens::kAjudaImagemDaImportacao))
        ->option_text("IMAGEM");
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
