/*
 * Keeps the catalogue's `ponteiros` table, whose rows are identified by Offset and Posicao
 * together. Each public function takes the catalogue's path and opens its own connection; those
 * that change the table work in one transaction, so an exception before `conclui` leaves nothing
 * committed. `grava` adds in bulk and leaves rows already there alone, while `acrescenta` writes a
 * single row over an existing one. The table is created by the first of these two that needs it,
 * and `lista` and `remove` cope with its absence.
 */
#include "catalogo/ponteiros.h"

#include "base/erro.h"
#include "base/mensagens.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"

namespace ponteiros {
namespace {

using mensagens::formata;

constexpr const char* kTabela = "ponteiros";

void criaTabela(sqlite::Conexao& conexao) {
    // This key is what "or ignore" in `grava` and "or replace" in `acrescenta` act on; without it,
    // both would add duplicates.
    conexao.executa(
        "create table if not exists ponteiros (\"Offset\" INTEGER NOT NULL, \"Posicao\" INTEGER "
        "NOT NULL, \"Forma\" TEXT NOT NULL, \"Base\" INTEGER NOT NULL, \"Original\" TEXT NOT "
        "NULL, PRIMARY KEY (\"Offset\", \"Posicao\"))");
}

void liga(sqlite::Instrucao& insere, const Registro& r) {
    // The reset must come before the bindings, since the same statement is run again for the next
    // record. All five values are bound each time, so none is carried over.
    insere.reinicia();
    insere.liga(1, r.offset);
    insere.liga(2, r.posicao);
    insere.liga(3, std::string_view(r.forma));
    insere.liga(4, r.base);
    insere.liga(5, std::string_view(r.original));
}

bool temEspaco(sqlite::Conexao& conexao, std::int64_t offset) {
    // The search ends at the first table that holds the Offset; only existence matters, so no
    // column is read.
    for (const char* tabela : tabelas::kTodas) {
        sqlite::Instrucao existe(
            conexao, std::string("select 1 from ") + tabela + " where Offset = ? limit 1", tabela);
        existe.liga(1, offset);
        if (existe.passo()) return true;
    }
    return false;
}

}  // namespace

std::vector<Registro> lista(const std::string& catalogo, std::optional<std::int64_t> offset) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    std::vector<Registro> saida;
    if (!tabelas::existe(conexao, kTabela)) return saida;
    sqlite::Instrucao le(conexao,
                         std::string("select \"Offset\", \"Posicao\", \"Forma\", \"Base\", "
                                     "\"Original\" from ponteiros") +
                             (offset ? " where \"Offset\" = ?" : "") +
                             " order by \"Offset\", \"Posicao\"",
                         kTabela);
    // The parameter exists in the text only when `offset` is given, so this condition must match
    // the one that builds the statement.
    if (offset) le.liga(1, *offset);
    while (le.passo())
        saida.push_back({le.inteiro(0), le.inteiro(1), std::string(le.texto(2)), le.inteiro(3),
                         std::string(le.texto(4))});
    return saida;
}

std::size_t grava(const std::string& catalogo, const std::vector<Registro>& registros) {
    // Returning before the connection is opened means that an empty list does not create the
    // table.
    if (registros.empty()) return 0;
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    criaTabela(conexao);
    sqlite::Instrucao insere(conexao,
                             "insert or ignore into ponteiros (\"Offset\", \"Posicao\", "
                             "\"Forma\", \"Base\", \"Original\") values (?, ?, ?, ?, ?)",
                             kTabela);
    std::size_t acrescentados = 0;
    for (const Registro& r : registros) {
        liga(insere, r);
        insere.executa();
        // The sum is taken insert by insert because a pair already stored, or repeated within
        // `registros`, is skipped; the result can be less than the size of the list.
        acrescentados += static_cast<std::size_t>(conexao.alteradas());
    }
    transacao.conclui();
    return acrescentados;
}

void acrescenta(const std::string& catalogo, const Registro& registro) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    // The check comes before the table is created, so a refused record changes nothing in the
    // catalogue.
    if (!temEspaco(conexao, registro.offset))
        throw funcoes::Erro(
            formata(mensagens::kPonteiroSemEspaco, {std::to_string(registro.offset)}));
    criaTabela(conexao);
    // For a pair already stored, the new Forma, Base and Original take the place of the old ones.
    sqlite::Instrucao insere(conexao,
                             "insert or replace into ponteiros (\"Offset\", \"Posicao\", "
                             "\"Forma\", \"Base\", \"Original\") values (?, ?, ?, ?, ?)",
                             kTabela);
    liga(insere, registro);
    insere.executa();
    transacao.conclui();
}

std::size_t remove(const std::string& catalogo, std::int64_t offset,
                   std::optional<std::int64_t> posicao) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    std::int64_t removidos = 0;
    // With no table, `removidos` stays 0 and the call ends in the same error as when no row
    // matches.
    if (tabelas::existe(conexao, kTabela)) {
        sqlite::Instrucao apaga(conexao,
                                std::string("delete from ponteiros where \"Offset\" = ?") +
                                    (posicao ? " and \"Posicao\" = ?" : ""),
                                kTabela);
        apaga.liga(1, offset);
        // Without `posicao`, the statement has one parameter and deletes every row of the Offset.
        if (posicao) apaga.liga(2, *posicao);
        apaga.executa();
        removidos = conexao.alteradas();
    }
    if (removidos == 0)
        throw funcoes::Erro(
            posicao ? formata(mensagens::kPonteiroAusente,
                              {std::to_string(offset), std::to_string(*posicao)})
                    : formata(mensagens::kPonteirosAusentes, {std::to_string(offset)}));
    transacao.conclui();
    return static_cast<std::size_t>(removidos);
}

}  // namespace ponteiros
