// The text of the statements that the data-access layer runs: a query's own statement made
// ready to run and edit, and the statements that commit an edited record.
//
// Guarantees: a statement of the form "select * from TABLE [order by TERMS]" (any case, the
// table's name bare or quoted with [], "" or ``, an optional ';') is updatable; it runs with
// the rowid in front and the rowid as its last ordering term, so that records that tie in its
// order keep the order in which the table holds them. Any other statement runs as it is
// written and cannot be edited. Column names in the edit statements are always quoted.
#pragma once

#include <string>
#include <vector>

namespace catalogo::instrucoes {

struct Selecao {
    std::string sql;     // the statement to run
    std::string tabela;  // as written in the statement; empty when it cannot be edited
};
Selecao preparaSelecao(const std::string& sql);

// A table's name without the quotes around it.
std::string semAspas(const std::string& nome);

// The statement that appends a record with values for `colunas` (bound in their order), or a
// record of default values when there are none.
std::string insercao(const std::string& tabela, const std::vector<std::string>& colunas);
// The statement that changes `colunas` (bound in their order) of the record whose rowid is
// bound last.
std::string atualizacao(const std::string& tabela, const std::vector<std::string>& colunas);

}  // namespace catalogo::instrucoes
