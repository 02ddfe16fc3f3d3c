// The record of the catalogue's exports: the optional tables `exportacoes` (Id TEXT, the
// export's id, random so that no two catalogues share one; Data TEXT, UTC, ISO 8601; Tabela
// TEXT, port or Esp; Formato TEXT) and `exportadas` (Exportacao TEXT, the export's Id; "Offset"
// INTEGER; Texto TEXT, the translation as the file got it, NULL for none yet). A file carries
// its export's id, so that an import can tell what a translator changed in the file from what
// changed in the catalogue since. Only `grava` creates the tables, on the first export; without
// them every other part of the catalogue works as before.
//
// On failure: funcoes::Erro with the reason, and the catalogue as it was (a record is one
// transaction).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogo/sqlite.h"

namespace exportacoes {

struct Registro {
    std::string id;
    std::string data;
    std::string tabela;
    std::string formato;
};

// One entry as it went out: its translation in Windows-1252, nothing when it had none yet.
struct Exportada {
    std::int64_t offset = 0;
    std::optional<std::string> texto;
};

// A new export's id: 32 hexadecimal digits from the system's random source.
[[nodiscard]] std::string novoId();

// Records an export of `registro.tabela` with the entries it wrote, dated now.
void grava(const std::string& catalogo, const Registro& registro,
           const std::vector<Exportada>& entradas);

// The entries of an export as they go out, kept in an unnamed temporary file until the export's
// file is written, so that the memory of an export does not grow with its entries.
class Anotadas {
public:
    Anotadas();
    void anota(const Exportada& entrada);

private:
    friend void grava(const std::string&, const Registro&, const Anotadas&);
    struct Fecha {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Fecha> arquivo_;
    int erro_ = 0;  // the first failure of the temporary file
};
// The same, from the entries kept so; a failure of their file raises as the record's own.
void grava(const std::string& catalogo, const Registro& registro, const Anotadas& entradas);

// The record of the export `id`, when the catalogue has it.
[[nodiscard]] std::optional<Registro> procura(sqlite::Conexao& conexao, const std::string& id);

// The translation each entry of the export `id` went out with, by Offset (Windows-1252).
[[nodiscard]] std::unordered_map<std::int64_t, std::optional<std::string>> textos(
    sqlite::Conexao& conexao, const std::string& id);

// The same, one Offset at a time: a lookup in the record's own index, which holds nothing in
// memory.
class Textos {
public:
    Textos(sqlite::Conexao& conexao, const std::string& id);
    // The translation of `offset` as the export wrote it (nothing inside for none yet); nothing
    // when the export had no entry of that Offset.
    [[nodiscard]] std::optional<std::optional<std::string>> de(std::int64_t offset);

private:
    std::string id_;
    std::optional<sqlite::Instrucao> le_;  // none without the table
};

}  // namespace exportacoes
