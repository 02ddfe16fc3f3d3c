// The catalogue's text tables: port and Esp (the translations) and Orig (the game's own bytes
// of every slot, as hex text). The one place that knows their names, and the one reader of their
// entries for work that reads a table straight through SQLite rather than through a query.
//
// Needs: an open connection to a catalogue (sqlite.h). Guarantees: entries are read forward, one
// at a time, without holding the table; a field that is not stored as an integer is read as
// nothing, so that each caller decides what a broken entry means to it. On failure: the
// connection's own wording (funcoes::Erro).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogo/sqlite.h"

namespace tabelas {

inline constexpr const char* kPort = "port";
inline constexpr const char* kEsp = "Esp";
inline constexpr const char* kOrig = "Orig";
inline constexpr std::array<const char*, 3> kTodas = {kPort, kEsp, kOrig};
inline constexpr std::array<const char*, 2> kDeTraducao = {kPort, kEsp};

// The translation table of a language: Esp for 1, port for every other value.
[[nodiscard]] const char* deTraducao(int idioma);

// One entry as stored. Texts are Windows-1252 (Orig's Texto is its hex byte string).
struct Entrada {
    std::int64_t rowid = 0;
    std::optional<std::int64_t> offset;   // nothing when not stored as an integer
    std::string tipo;
    std::optional<std::int64_t> tamanho;  // nothing when not stored as an integer
    std::string texto;                    // empty unless asked for
    // Texto is NULL: a slot not translated yet, which a pass leaves as it is (an empty Texto is
    // a translation erased on purpose, written as padding).
    bool semTexto = false;
};

// Walks the entries of one text table: in the order the table holds them, or in Offset order.
class Leitor {
public:
    enum class Ordem { DaTabela, PorOffset };
    // `comTexto`: read each entry's Texto too (the slower part of an entry).
    Leitor(sqlite::Conexao& conexao, const char* tabela, Ordem ordem, bool comTexto = true);

    // The next entry into `entrada`; false at the end of the table.
    bool proxima(Entrada& entrada);

private:
    sqlite::Instrucao leitura_;
    bool comTexto_;
};

// How many entries the table holds.
[[nodiscard]] std::int64_t quantas(sqlite::Conexao& conexao, const char* tabela);

}  // namespace tabelas
