/*
 * Checks the SQL text built for showing a table and editing its rows, by comparing strings without
 * opening a database. preparaSelecao adds _rowid_ to a plain select over a whole table and names
 * that table. The update statement finds its row by the same _rowid_.
 */
#include "catalogo/instrucoes.h"

#include <gtest/gtest.h>

namespace {

using namespace catalogo::instrucoes;

// _rowid_ also ends the ordering, so rows with equal Offsets keep a fixed order. A final semicolon
// is dropped, and the table keeps the quoting it was typed with. An empty tabela marks a statement
// that cannot be edited.
TEST(InstrucoesTest, AQuerysStatementIsMadeReadyToRunAndEdit) {
    const std::tuple<std::string, std::string, std::string> casos[] = {
        {"select * from [port] order by [offset]",
         "select _rowid_, * from [port] order by [offset], _rowid_", "[port]"},
        {"SELECT * FROM Esp ORDER BY Offset DESC;",
         "select _rowid_, * from Esp order by Offset DESC, _rowid_", "Esp"},
        {"  select   *  from \"Orig\"  ", "select _rowid_, * from \"Orig\" order by _rowid_",
         "\"Orig\""},
        {"select * from `a b`", "select _rowid_, * from `a b` order by _rowid_", "`a b`"},
        {"select * from config", "select _rowid_, * from config order by _rowid_", "config"},
        // Anything else runs as it is and cannot be edited.
        {"select Texto from port", "select Texto from port", ""},
        {"select * from port where Offset > 3", "select * from port where Offset > 3", ""},
        {"select * from port; drop table port", "select * from port; drop table port", ""},
        {"", "", ""},
    };
    for (const auto& [entrada, sql, tabela] : casos) {
        const Selecao selecao = preparaSelecao(entrada);
        EXPECT_EQ(selecao.sql, sql) << entrada;
        EXPECT_EQ(selecao.tabela, tabela) << entrada;
    }
}

// A quote inside a column name is doubled: a"b becomes "a""b". In an update the row's _rowid_ is
// the last value to bind, after the columns.
TEST(InstrucoesTest, EditStatementsQuoteEveryColumn) {
    const std::pair<std::string, std::string> casos[] = {
        {insercao("port", {}), "insert into port default values"},
        {insercao("[port]", {"Texto", "Offset"}),
         "insert into [port] (\"Texto\", \"Offset\") values (?, ?)"},
        {atualizacao("config", {"Banco1"}), "update config set \"Banco1\" = ? where _rowid_ = ?"},
        {atualizacao("t", {"a\"b", "c"}),
         "update t set \"a\"\"b\" = ?, \"c\" = ? where _rowid_ = ?"},
    };
    for (const auto& [feita, esperada] : casos)
        EXPECT_EQ(feita, esperada);
    EXPECT_EQ(semAspas("[port]"), "port");
    EXPECT_EQ(semAspas("\"Orig\""), "Orig");
    EXPECT_EQ(semAspas("Esp"), "Esp");
}

}  // namespace
