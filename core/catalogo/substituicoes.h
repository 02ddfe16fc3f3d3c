// The record of the files of the disc that were replaced: the optional table `substituicoes` of
// traduz.dat, one row per replacement, in the order they were made ("Numero" INTEGER PRIMARY
// KEY), holding what it takes to put the image and the catalogue back as they were:
// "Caminho" TEXT, the file as the volume names it; "Lba", "Setores", "Tamanho" INTEGER, its
// first sector, its sectors and its size before, and "NovoLba", "NovoTamanho" INTEGER after;
// "TamanhoDaImagem", "NovoTamanhoDaImagem" INTEGER, the image's size in bytes before and after;
// "Deslocamento" INTEGER, how far the Offsets of the file's slots moved, and "Espacos" TEXT,
// those Offsets as they were, in decimal, separated by commas; "Guardados" BLOB, every sector
// of the image as it was that the replacement wrote, each as its number (4 bytes,
// little-endian) and its 2,352 bytes; "Pendente" INTEGER, 1 from when the record is kept,
// before the image changes, until the replacement's pass was seen to end (a table made before
// this column gets it, 0 in every row, when the next record is kept). Only `grava` creates it,
// and only when a replacement is recorded; without it every other part of the catalogue works
// as before.
//
// Needs: a connection that changes the catalogue (tabelas::conectaParaAlterar); the caller holds
// the transaction, so that a record is kept, or taken out, together with the slots it moves.
// On failure: funcoes::Erro with the connection's wording.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogo/sqlite.h"

namespace substituicoes {

// A sector of the image as it was before the replacement.
struct Setor {
    std::int64_t numero = 0;
    std::string bytes;  // 2,352
    bool operator==(const Setor&) const = default;
};

struct Registro {
    std::int64_t numero = 0;  // given by `grava`
    std::string caminho;
    std::int64_t lba = 0, setores = 0, tamanho = 0;
    std::int64_t novoLba = 0, novoTamanho = 0;
    std::int64_t tamanhoDaImagem = 0, novoTamanhoDaImagem = 0;
    std::int64_t deslocamento = 0;
    std::vector<std::int64_t> espacos;
    std::vector<Setor> guardados;
    bool pendente = false;  // its pass may not have reached the image
    bool operator==(const Registro&) const = default;
};

// Keeps `registro` as the most recent replacement (the table made first when missing); its
// number.
std::int64_t grava(sqlite::Conexao& conexao, const Registro& registro);
// The most recent replacement kept; none without the table or a row.
std::optional<Registro> ultima(sqlite::Conexao& conexao);
// The files of every replacement kept, from the first to the most recent.
std::vector<std::string> caminhos(sqlite::Conexao& conexao);
// Takes out the replacement numbered `numero`.
void remove(sqlite::Conexao& conexao, std::int64_t numero);
// Marks the replacement numbered `numero` as done: its pass reached the image.
void conclui(sqlite::Conexao& conexao, std::int64_t numero);

}  // namespace substituicoes
