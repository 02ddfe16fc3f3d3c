// How far a translation has got: per language, the slots translated, untranslated, over their
// budget and with characters the double-byte kind drops, and the bytes used; with an image, what
// its slots hold now, also per file of the disc; identical originals translated differently,
// and untranslated entries whose original has a translation elsewhere. As text, or as one
// self-contained HTML page (no script, no outside file).
//
// Reads the catalogue (and the image, when given) without writing. An entry whose Offset,
// Tamanho or Tipo cannot be used is left out and named among its language's `defeitos`; the
// report goes on. On failure: funcoes::Erro.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogo/tabelas.h"
#include "disco/iso9660.h"

namespace relatorio {

struct Contagem {
    std::size_t espacos = 0;
    std::size_t traduzidos = 0;
    std::size_t vazios = 0;    // not translated yet (Texto NULL)
    std::size_t apagados = 0;  // erased on purpose (an empty Texto), written as padding
    std::size_t longos = 0;          // translations over the slot's budget
    std::size_t comDescartados = 0;  // with characters the double-byte kind drops
    std::int64_t bytesUsados = 0;    // by the translations, as the kind counts them
    std::int64_t bytesDisponiveis = 0;
    // With an image: what the slots hold now.
    std::size_t comTraducao = 0;
    std::size_t comOriginal = 0;
    std::size_t comOutro = 0;
};

struct Inconsistencia {
    std::string original;                                         // UTF-8, as the list shows it
    std::vector<std::pair<std::int64_t, std::string>> traducoes;  // Offset, UTF-8
};

struct Sugestao {
    std::int64_t offset;
    std::string original;
    std::string traducao;  // the one given to the same original at `de`
    std::int64_t de;
};

struct Idioma {
    std::string tabela;  // port, Esp
    // The entries left out of every count and list: fields that cannot be used as stored.
    std::vector<tabelas::Defeito> defeitos;
    Contagem total;
    std::vector<std::pair<std::string, Contagem>> porArquivo;  // in the disc's order
    std::vector<Inconsistencia> inconsistencias;
    std::vector<Sugestao> sugestoes;
    // With the catalogue's blocks: each block's number and the bytes left in it for all its
    // texts (negative: the bytes over), as a write of this table would place them.
    std::vector<std::pair<std::int64_t, std::int64_t>> blocos;
};

struct Relatorio {
    bool comImagem = false;
    std::string catalogo;  // the files it was made of, as they were named
    std::string imagem;
    std::time_t feito = 0;  // when
    std::vector<Idioma> idiomas;
};

// `aviso` is told when the image's tree of folders cannot be walked: the report then has no
// counts per file.
Relatorio faz(const std::string& catalogo, const std::optional<std::string>& imagem,
              const disco::Aviso& aviso = {});

// The report for a terminal: every text in it on one line, its control characters escaped.
std::string emTexto(const Relatorio& relatorio);
std::string emHtml(const Relatorio& relatorio);

}  // namespace relatorio
