/*
 * Keeps groups of disc areas in one catalogue table, one row per area, and guards that no two
 * stored areas share data bytes. Each change opens its own connection and transaction, loads the
 * stored groups where it must compare them, checks, then writes rows and concludes; a throw before
 * that leaves the transaction unconcluded. Overlap is judged on positions in the data, not on raw
 * offsets, so sector gaps do not count. Giving a group another area also puts that area's original
 * bytes in Orig, within the same transaction.
 */
#include "catalogo/blocos.h"

#include <algorithm>

#include "base/erro.h"
#include "base/mensagens.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "disco/setores.h"

namespace blocos {
namespace {

using mensagens::formata;

constexpr const char* kTabela = "blocos";

void criaTabela(sqlite::Conexao& conexao) {
    conexao.executa(
        "create table if not exists blocos (\"Bloco\" INTEGER NOT NULL, \"Area\" INTEGER NOT "
        "NULL, \"Offset\" INTEGER NOT NULL, \"Tamanho\" INTEGER NOT NULL, \"Alinhamento\" "
        "INTEGER NOT NULL, \"Terminador\" INTEGER NOT NULL, \"Endereco\" INTEGER, PRIMARY KEY "
        "(\"Bloco\", \"Area\"))");
}

// Whether the table has the column of the areas' addresses (a table made before it has not).
bool temEndereco(sqlite::Conexao& conexao) {
    // Has to run after the table is known to exist: a missing table yields no row either, and so
    // looks the same as a table without the column.
    sqlite::Instrucao coluna(
        conexao, "select 1 from pragma_table_info('blocos') where name = 'Endereco'", kTabela);
    return coluna.passo();
}

// Rebuilds the groups from flat rows. The order by number and then by area is what lets one
// comparison with the last group suffice, and it puts area 0 first in each.
std::vector<Bloco> le(sqlite::Conexao& conexao) {
    std::vector<Bloco> saida;
    if (!tabelas::existe(conexao, kTabela)) return saida;
    // An older table gets a literal NULL in place of the column, so the column indexes below hold
    // for both layouts and the address reads as absent.
    sqlite::Instrucao le(conexao,
                         std::string("select \"Bloco\", \"Offset\", \"Tamanho\", "
                                     "\"Alinhamento\", \"Terminador\", ") +
                             (temEndereco(conexao) ? "\"Endereco\"" : "NULL") +
                             " from blocos order by \"Bloco\", \"Area\"",
                         kTabela);
    while (le.passo()) {
        // Alignment and terminator come from the group's first row alone; the later rows add only
        // their area.
        if (saida.empty() || saida.back().numero != le.inteiro(0))
            saida.push_back({le.inteiro(0),
                             {},
                             static_cast<int>(le.inteiro(3)),
                             static_cast<int>(le.inteiro(4))});
        saida.back().areas.push_back({le.inteiro(1), le.inteiro(2),
                                      le.tipo(5) == sqlite::Instrucao::Tipo::Inteiro
                                          ? std::optional(le.inteiro(5))
                                          : std::nullopt});
    }
    // Stored blocks never overlap: in the order of their runs, a slot's block is found by
    // bisection.
    std::stable_sort(saida.begin(), saida.end(), [](const Bloco& a, const Bloco& b) {
        // Position 0 is present in every group, because each one receives an area as soon as it is
        // created above.
        return inicioNosDados(a.areas.at(0)) < inicioNosDados(b.areas.at(0));
    });
    return saida;
}

// Ranges are half-open: data bytes 100 to 110 and 110 to 120 only touch and do not overlap, while
// 100 to 110 and 109 to 120 do.
bool sobrepoe(const Area& a, const Area& b) {
    return inicioNosDados(a) < fimNosDados(b) && inicioNosDados(b) < fimNosDados(a);
}

// The block that already holds bytes of `area`, if any.
const Bloco* blocoSobreposto(const std::vector<Bloco>& blocos, const Area& area) {
    for (const Bloco& b : blocos)
        for (const Area& a : b.areas)
            if (sobrepoe(a, area)) return &b;
    return nullptr;
}

// Stores one area of the group. `indice` is both its place in `areas` and its "Area" number, so it
// must be a valid position there. Alignment and terminator are repeated on each row.
void insereArea(sqlite::Conexao& conexao, const Bloco& bloco, std::int64_t indice) {
    const Area& area = bloco.areas[static_cast<std::size_t>(indice)];
    // The column must exist before the insert below is prepared, since that statement names it.
    // Being inside the caller's transaction, the change of table is undone with the rest on
    // failure.
    if (area.endereco && !temEndereco(conexao))
        conexao.executa("alter table blocos add column \"Endereco\" INTEGER");
    sqlite::Instrucao insere(conexao,
                             std::string("insert into blocos (\"Bloco\", \"Area\", \"Offset\", "
                                         "\"Tamanho\", \"Alinhamento\", \"Terminador\"") +
                                 (area.endereco ? ", \"Endereco\") values (?, ?, ?, ?, ?, ?, ?)"
                                                : ") values (?, ?, ?, ?, ?, ?)"),
                             kTabela);
    insere.liga(1, bloco.numero);
    insere.liga(2, indice);
    insere.liga(3, area.offset);
    insere.liga(4, area.tamanho);
    insere.liga(5, std::int64_t{bloco.alinhamento});
    insere.liga(6, std::int64_t{bloco.terminador});
    if (area.endereco) insere.liga(7, *area.endereco);
    insere.executa();
}

// The Offset of a slot of any text table whose bytes overlap `area`, if any.
std::optional<std::int64_t> espacoSobreposto(sqlite::Conexao& conexao, const Area& area) {
    for (const char* tabela : tabelas::kTodas) {
        tabelas::Leitor leitor(conexao, tabela, tabelas::Leitor::Ordem::DaTabela, false);
        tabelas::Entrada e;
        // Slots without an offset or a size cannot be placed and are passed over. A size of 0
        // needs its own test: an empty slot at data byte 105 would satisfy the overlap test
        // against 100 to 110, though it holds no bytes.
        while (leitor.proxima(e))
            if (e.offset && e.tamanho && *e.tamanho > 0 && sobrepoe(area, {*e.offset, *e.tamanho}))
                return e.offset;
    }
    return std::nullopt;
}

}  // namespace

std::vector<Bloco> lista(const std::string& catalogo) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    return le(conexao);
}

// Stays true after the last group is taken out, since removal deletes rows and keeps the table.
bool temTabela(const std::string& catalogo) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    return tabelas::existe(conexao, kTabela);
}

// An empty request returns before connecting, so it does not create the table. Every new group
// needs at least one area; only the first is checked and stored.
std::vector<std::int64_t> cria(const std::string& catalogo, const std::vector<Bloco>& novos) {
    std::vector<std::int64_t> numeros;
    if (novos.empty()) return numeros;
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    std::vector<Bloco> blocos = le(conexao);
    criaTabela(conexao);
    std::int64_t numero = blocos.empty() ? 0 : blocos.back().numero;
    for (Bloco novo : novos) {
        // Accepted groups join `blocos` at the end of each turn, so this one test covers both the
        // stored groups and the earlier ones of the same request. A refusal midway drops those
        // already inserted too.
        if (const Bloco* outro = blocoSobreposto(blocos, novo.areas.at(0)))
            throw funcoes::Erro(
                formata(mensagens::kBlocoSobreposto,
                        {std::to_string(novo.areas[0].offset), std::to_string(outro->numero)}));
        novo.numero = ++numero;
        insereArea(conexao, novo, 0);
        numeros.push_back(novo.numero);
        blocos.push_back(std::move(novo));
    }
    transacao.conclui();
    return numeros;
}

void remove(const std::string& catalogo, std::int64_t numero) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    std::int64_t removidas = 0;
    if (tabelas::existe(conexao, kTabela)) {
        sqlite::Instrucao apaga(conexao, "delete from blocos where \"Bloco\" = ?", kTabela);
        apaga.liga(1, numero);
        apaga.executa();
        // Counts one row per area: a run with two given areas makes 3. Zero means an unknown
        // number, and a missing table ends in the same refusal.
        removidas = conexao.alteradas();
    }
    if (removidas == 0)
        throw funcoes::Erro(formata(mensagens::kBlocoAusente, {std::to_string(numero)}));
    transacao.conclui();
}

// All refusals come before the first write. The caller supplies `original`; nothing here reads the
// image or compares its length with the area's.
void estende(const std::string& catalogo, std::int64_t numero, const Area& area,
             const std::string& original) {
    sqlite::Conexao conexao = tabelas::conectaParaAlterar(catalogo);
    sqlite::Transacao transacao(conexao);
    std::vector<Bloco> blocos = le(conexao);
    const auto bloco = std::find_if(blocos.begin(), blocos.end(),
                                    [&](const Bloco& b) { return b.numero == numero; });
    if (bloco == blocos.end())
        throw funcoes::Erro(formata(mensagens::kBlocoAusente, {std::to_string(numero)}));
    // The search includes the group being extended, so an area that overlaps one of its own is
    // refused as well.
    if (const Bloco* outro = blocoSobreposto(blocos, area))
        throw funcoes::Erro(formata(mensagens::kAreaNoutroBloco,
                                    {std::to_string(area.offset), std::to_string(outro->numero)}));
    if (const auto espaco = espacoSobreposto(conexao, area))
        throw funcoes::Erro(formata(mensagens::kAreaSobreEspaco,
                                    {std::to_string(area.offset), std::to_string(*espaco)}));
    bloco->areas.push_back(area);
    // The area's number is its place after the push: a group with only its run has size 2 by now,
    // so the new area is stored as 1.
    insereArea(conexao, *bloco, static_cast<std::int64_t>(bloco->areas.size() - 1));
    sqlite::Instrucao jaGuardado(conexao, "select 1 from Orig where Offset = ? limit 1",
                                 tabelas::kOrig);
    jaGuardado.liga(1, area.offset);
    // Matches by offset alone. Taking a group out leaves its Orig row, so giving the same place
    // again keeps the bytes saved first instead of replacing them with what is there now.
    if (!jaGuardado.passo()) {
        sqlite::Instrucao guarda(
            conexao, "insert into Orig (Offset, Tipo, Tamanho, Texto) values (?, '0', ?, ?)",
            tabelas::kOrig);
        guarda.liga(1, area.offset);
        guarda.liga(2, area.tamanho);
        guarda.liga(3, std::string_view(original));
        guarda.executa();
    }
    transacao.conclui();
}

}  // namespace blocos
