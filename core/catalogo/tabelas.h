// The catalogue's text tables: port and Esp (the translations) and Orig (the game's own bytes
// of every slot, as hex text). The one place that knows their names and what a usable entry
// is, the one reader of their entries for work that reads a table straight through SQLite
// rather than through a query, and the one wording of an entry that cannot be used as stored.
//
// Needs: an open connection to a catalogue (sqlite.h), or a query over a text table positioned
// on a record (consulta.h). Guarantees: entries are read forward, one at a time, without
// holding the table; a field that cannot be used as stored (Offset or Tamanho not an integer,
// or outside the range of its field; Tipo neither "0" nor "1") is read as nothing, or as the
// text it holds, and named with its stored value among the entry's defects, so that a caller
// can leave the entry out, say so in the same words as every other command, and go on. On
// failure: the connection's own wording (funcoes::Erro).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogo/consulta.h"
#include "catalogo/sqlite.h"

namespace tabelas {

inline constexpr const char* kPort = "port";
inline constexpr const char* kEsp = "Esp";
inline constexpr const char* kOrig = "Orig";
inline constexpr std::array<const char*, 3> kTodas = {kPort, kEsp, kOrig};
inline constexpr std::array<const char*, 2> kDeTraducao = {kPort, kEsp};

// The translation table of a language: Esp for 1, port for every other value.
[[nodiscard]] const char* deTraducao(int idioma);

// The fields of an entry that a command reads to find and decode its slot.
enum class Campo { Offset, Tipo, Tamanho };
[[nodiscard]] const char* nomeDe(Campo campo);

// The integers the fields hold: an Offset in 32 bits, a Tamanho in 16, both signed.
inline constexpr std::int64_t kMenorOffset = INT32_MIN;
inline constexpr std::int64_t kMaiorOffset = INT32_MAX;
inline constexpr std::int64_t kMenorTamanho = INT16_MIN;
inline constexpr std::int64_t kMaiorTamanho = INT16_MAX;
// Whether `valor` is an integer that `campo` (Offset or Tamanho) can hold.
[[nodiscard]] bool naFaixa(Campo campo, std::int64_t valor);

// A field of an entry that cannot be used as it is stored, and where the entry stands.
struct Defeito {
    std::size_t entrada = 0;             // its place in the reading order, from 0
    std::optional<std::int64_t> offset;  // the entry's Offset, when it can be used
    Campo campo = Campo::Offset;
    std::optional<std::string> valor;  // UTF-8, as stored (an integer in digits); none for NULL
    bool operator==(const Defeito&) const = default;
};

// A stored value as the messages show it: quoted ('abc'), or "vazio" for NULL.
[[nodiscard]] std::string valorMostrado(const std::optional<std::string>& valor);
// "Offset inválido ('abc')": a field whose value cannot be used.
[[nodiscard]] std::string campoInvalido(std::string_view nome,
                                        const std::optional<std::string>& valor);
// Where an entry stands: "Offset 47064" when its Offset can be used, "Linha 9" when it cannot:
// its place from 0, which in Offset order is its row in the list, in `listar` and in
// `gravar --linha`.
[[nodiscard]] std::string onde(std::size_t entrada, const std::optional<std::int64_t>& offset);
// What is wrong: "Tamanho inválido ('x')", "Tipo '2' não é "0" nem "1"".
[[nodiscard]] std::string oque(const Defeito& defeito);
// Where and what, the words every command reports a broken entry with:
// "Linha 9: Offset inválido ('abc')", "Offset 47064: Tamanho inválido ('99999')".
[[nodiscard]] std::string descreve(const Defeito& defeito);

// A field's value as stored, in UTF-8; nothing for NULL.
[[nodiscard]] std::optional<std::string> valorGuardado(const catalogo::Campo& campo);

// One entry as stored. Texts are Windows-1252 (Orig's Texto is its hex byte string).
struct Entrada {
    std::int64_t rowid = 0;
    std::size_t indice = 0;              // its place in the reading order, from 0
    std::optional<std::int64_t> offset;  // nothing when it cannot be used (see `defeitos`)
    std::string tipo;
    std::optional<std::int64_t> tamanho;  // nothing when it cannot be used (see `defeitos`)
    std::string texto;                    // empty unless asked for
    // Texto is NULL: a slot not translated yet, which a pass leaves as it is (an empty Texto is
    // a translation erased on purpose, written as padding).
    bool semTexto = false;
    // Each field that cannot be used as stored, in the order Offset, Tamanho, Tipo; none for
    // an entry that every command can read.
    std::vector<Defeito> defeitos;
};

// Walks the entries of one text table: in the order the table holds them, or in Offset order
// (the order of the lists and of the text query, ADOQuery1).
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
    std::size_t lidas_ = 0;
};

// One entry of a text table at a time, by its rowid, read as Leitor reads it (with its Texto):
// the lookup of an entry whose rowid is known.
class LeitorPorLinha {
public:
    LeitorPorLinha(sqlite::Conexao& conexao, const char* tabela);

    // The entry of `rowid` into `entrada`; false when the table has none.
    bool le(std::int64_t rowid, Entrada& entrada);

private:
    sqlite::Instrucao leitura_;
};

// The current record of a query over a text table, read as the reader reads an entry, at
// place `indice` of the query's order: its Offset, Tipo, Tamanho and defects (not its Texto).
[[nodiscard]] Entrada entradaDoRegistro(catalogo::Consulta& consulta, std::size_t indice);

// A connection that changes the catalogue `arquivo` (which must exist), its failures worded as
// "O catálogo … não foi alterado: …".
[[nodiscard]] sqlite::Conexao conectaParaAlterar(const std::string& arquivo);
// True when the catalogue has the table `nome` (one of the optional ones, say).
[[nodiscard]] bool existe(sqlite::Conexao& conexao, const char* nome);

// How many entries the table holds.
[[nodiscard]] std::int64_t quantas(sqlite::Conexao& conexao, const char* tabela);

}  // namespace tabelas
