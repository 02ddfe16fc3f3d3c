/*
 * Keeps the control codes in the optional table `codigos` and moves them to and from table files.
 * Rows are read into a CodigosDeControle, and a new code has to be accepted by that set in memory
 * before it is written to the table. define, remove and importa each work on a connection of their
 * own inside one transaction, committed by `conclui` as the last step, so an exception on the way
 * leaves the catalogue unchanged. Codes are hex text in the table and in table files but raw bytes
 * in memory; bytesDe and hexDosBytes convert between the two.
 */
#include "catalogo/codigos.h"

#include <fstream>
#include <map>

#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "catalogo/tbl.h"
#include "disco/arquivo.h"

namespace codigos {
namespace {

using mensagens::formata;

constexpr const char* kTabela = "codigos";
// The name an end line gets when it has none, as in `/FF`; exporta compares names with it to put
// the `/` back.
constexpr std::string_view kCodigoDeFim = "fim";

// The key (Nome, Tipo) allows a name one row per kind, which the `insert or replace` in acrescenta
// relies on to overwrite an earlier definition.
void criaTabela(sqlite::Conexao& conexao) {
    conexao.executa(
        "create table if not exists codigos (Nome TEXT NOT NULL, Bytes TEXT NOT NULL, "
        "Tipo INTEGER NOT NULL, PRIMARY KEY (Nome, Tipo))");
}

std::string bytesDe(const std::string& hex) {
    // Fewer than two digits, an odd count or a failed conversion are all refused with the same
    // message: "0D0A" gives two bytes, "0D0" throws.
    const auto bytes = hex.size() >= 2 ? funcoes::bytesDoHex(hex) : std::nullopt;
    if (!bytes || hex.size() % 2 != 0)
        throw funcoes::Erro(formata(mensagens::kCodigoHexInvalido, {hex}));
    return *bytes;
}

// One code for one kind.
funcoes::CodigoDeControle deUmTipo(std::string nome, std::string bytes, std::uint8_t tipo) {
    return {std::move(nome), std::move(bytes), tipo == 0, tipo == 1};
}

// The table's rows, each checked as a code is, but those of `semNome`.
funcoes::CodigosDeControle leTabela(sqlite::Conexao& conexao, const std::string& semNome = {},
                                    std::optional<std::uint8_t> semTipo = std::nullopt) {
    funcoes::CodigosDeControle tabela;
    // Without the table the set is returned inactive; an existing table makes it active even when
    // it has no rows.
    if (!tabelas::existe(conexao, kTabela)) return tabela;
    tabela.marcaAtiva();
    sqlite::Instrucao le(conexao, "select Nome, Bytes, Tipo from codigos order by Nome, Tipo",
                         kTabela);
    while (le.passo()) {
        const std::string nome(le.texto(0));
        const auto tipo = static_cast<std::uint8_t>(le.inteiro(2) == 1 ? 1 : 0);
        // Without `semTipo` both kinds of `semNome` are left out. With `semTipo` 1 its kind 0 row
        // is still read and takes part in the checks.
        if (nome == semNome && (!semTipo || *semTipo == tipo)) continue;
        tabela.define(deUmTipo(nome, bytesDe(std::string(le.texto(1))), tipo));
    }
    return tabela;
}

std::vector<std::uint8_t> tiposDe(std::optional<std::uint8_t> tipo) {
    if (tipo) return {*tipo};
    return {0, 1};
}

// Adds the code for each of its kinds to `tabela` and to the table, or refuses it.
void acrescenta(sqlite::Conexao& conexao, funcoes::CodigosDeControle& tabela,
                const std::string& nome, const std::string& bytes,
                std::optional<std::uint8_t> tipo) {
    sqlite::Instrucao insere(
        conexao, "insert or replace into codigos (Nome, Bytes, Tipo) values (?, ?, ?)", kTabela);
    for (const std::uint8_t t : tiposDe(tipo)) {
        // The set comes before the insert, so a code it refuses is not written. A kind already
        // inserted by this loop is undone with the caller's transaction.
        tabela.define(deUmTipo(nome, bytes, t));
        insere.reinicia();
        insere.liga(1, std::string_view(nome));
        insere.liga(2, std::string_view(funcoes::hexDosBytes(bytes)));
        insere.liga(3, std::int64_t{t});
        insere.executa();
    }
}

// What a control line of a table file defines: its name and hex, or nothing for a line of
// characters.
std::optional<std::pair<std::string, std::string>> linhaDeControle(const std::string& linha) {
    // Splits the line at the first `=`, leaving the mark out of the hex. For `*0A=<x>` the `=` is
    // at 3, so the hex is the 2 characters from 1, "0A", and the name x gives way to the fixed
    // one. `/FF` has no `=`: the hex runs to the end and the name becomes "fim". `41=a` has no
    // brackets and returns nothing.
    const char marca = linha.empty() ? '\0' : linha[0];
    const bool especial = marca == '/' || marca == '*';
    const std::size_t igual = linha.find('=');
    const std::string hex = linha.substr(especial ? 1 : 0, igual == std::string::npos
                                                               ? std::string::npos
                                                               : igual - (especial ? 1 : 0));
    std::string nome = igual == std::string::npos ? std::string() : linha.substr(igual + 1);
    const bool entreSinais = nome.size() >= 2 && ((nome.front() == '<' && nome.back() == '>') ||
                                                  (nome.front() == '[' && nome.back() == ']'));
    if (entreSinais) nome = nome.substr(1, nome.size() - 2);
    if (marca == '*') return std::pair{std::string(funcoes::kCodigoDeLinha), hex};
    if (marca == '/') return std::pair{nome.empty() ? std::string(kCodigoDeFim) : nome, hex};
    if (igual == std::string::npos) throw funcoes::Erro(std::string(mensagens::kCodigoSemIgual));
    if (!entreSinais) return std::nullopt;
    return std::pair{nome, hex};
}

}  // namespace

std::vector<Linha> lista(const std::string& catalogo) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    const funcoes::CodigosDeControle tabela = leTabela(conexao);
    std::map<std::pair<std::string, std::string>, Linha> porNome;
    for (const funcoes::CodigoDeControle& c : tabela.lista()) {
        // The bytes are part of the key: a name with the same bytes for both kinds gives one Linha
        // with both flags, and one with different bytes per kind gives two.
        Linha& l = porNome[{c.nome, c.bytes}];
        l.nome = c.nome;
        l.bytes = funcoes::hexDosBytes(c.bytes);
        l.tipo0 = l.tipo0 || c.tipo0;
        l.tipo1 = l.tipo1 || c.tipo1;
    }
    std::vector<Linha> linhas;
    for (auto& [chave, l] : porNome)
        linhas.push_back(std::move(l));
    return linhas;
}

funcoes::CodigosDeControle carrega(const std::string& catalogo) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    return leTabela(conexao);
}

void define(const std::string& catalogo, const std::string& nome, const std::string& hex,
            std::optional<std::uint8_t> tipo) {
    // Converted before the catalogue is opened, so bad hex fails without touching it.
    const std::string bytes = bytesDe(hex);
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    // The rows about to be replaced are left out of the set, so that the new bytes are not checked
    // against the name's own old ones.
    funcoes::CodigosDeControle tabela = leTabela(conexao, nome, tipo);
    criaTabela(conexao);
    acrescenta(conexao, tabela, nome, bytes, tipo);
    transacao.conclui();
}

void remove(const std::string& catalogo, const std::string& nome) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    if (tabelas::existe(conexao, kTabela)) {
        sqlite::Instrucao apaga(conexao, "delete from codigos where Nome = ?", kTabela);
        apaga.liga(1, std::string_view(nome));
        apaga.executa();
    }
    // Covers both a missing table, where no delete ran, and a delete that matched no row.
    if (conexao.alteradas() == 0) throw funcoes::Erro(formata(mensagens::kCodigoAusente, {nome}));
    transacao.conclui();
}

Importacao importa(const std::string& catalogo, const std::string& arquivoTbl,
                   std::optional<std::uint8_t> tipo) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    // One set serves the whole file, so each line is checked against the stored codes and also
    // against the lines before it.
    funcoes::CodigosDeControle tabela = leTabela(conexao);
    criaTabela(conexao);
    Importacao resultado;
    tbl::paraCadaLinha(arquivoTbl, [&](std::size_t numero, const std::string& linha) {
        const auto controle = linhaDeControle(linha);
        if (!controle) {
            resultado.deixados.push_back(
                formata(mensagens::kCodigoDeixado, {std::to_string(numero), linha}));
            return;
        }
        acrescenta(conexao, tabela, controle->first, bytesDe(controle->second), tipo);
        // Counts lines, not rows: without `tipo` a line writes two rows and counts once.
        ++resultado.importados;
    });
    transacao.conclui();
    return resultado;
}

std::size_t exporta(const std::string& catalogo, const arquivo::Destino& tbl) {
    const std::vector<Linha> linhas = lista(catalogo);
    std::string texto = std::string(mensagens::kCabecalhoTblCodigos) + '\n';
    for (const Linha& l : linhas) {
        // Gives back the marks that linhaDeControle reads, as in `*0A=<linha>`. The kinds are not
        // written; an import takes them from its own `tipo`.
        const char* marca = l.nome == funcoes::kCodigoDeLinha ? "*"
                            : l.nome == kCodigoDeFim          ? "/"
                                                              : "";
        texto += marca + l.bytes + "=<" + l.nome + ">\n";
    }
    arquivo::gravaInteiro(tbl, texto);
    return linhas.size();
}

}  // namespace codigos
