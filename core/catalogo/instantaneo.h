// The query's snapshot of its whole result, held compact: one cell per value, record after
// record, and the bytes of texts and blobs one after another in one buffer, so that a million
// records cost a few allocations. Private to the query: nothing else includes this header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogo/campo.h"
#include "catalogo/sqlite.h"

namespace catalogo {

class Instantaneo {
public:
    // Empties the snapshot and gives its memory back, for records of `colunas` values.
    void reinicia(std::size_t colunas);
    // Empties it and keeps its memory, for the next record of a forward reading.
    void esvazia() {
        celulas_.clear();
        bytes_.clear();
        rowids_.clear();
    }

    // Appends the current row of `linha`, its columns from `primeiraColuna` on, as the record
    // of `rowid` (0 when the statement has none).
    void acrescenta(const sqlite::Instrucao& linha, int primeiraColuna, std::int64_t rowid);
    void acrescenta(const std::vector<Valor>& valores, std::int64_t rowid);
    void troca(std::size_t registro, std::size_t coluna, const Valor& valor);

    std::size_t registros() const { return colunas_ == 0 ? 0 : celulas_.size() / colunas_; }
    Valor valor(std::size_t registro, std::size_t coluna) const;
    // The integer in a cell as stored, without building a Valor; nothing for other values.
    std::optional<std::int64_t> inteiro(std::size_t registro, std::size_t coluna) const {
        const Celula& c = celulas_[registro * colunas_ + coluna];
        return c.tipo == kInteiro ? std::optional<std::int64_t>(c.inteiro) : std::nullopt;
    }
    // The text in a cell as stored, without a copy; nothing for other values.
    std::optional<std::string_view> texto(std::size_t registro, std::size_t coluna) const {
        const Celula& c = celulas_[registro * colunas_ + coluna];
        if (c.tipo != kTexto) return std::nullopt;
        return std::string_view(bytes_).substr(c.inicio, c.tamanho);
    }
    std::int64_t rowid(std::size_t registro) const { return rowids_[registro]; }

private:
    // The index of each alternative in Valor.
    enum : std::uint8_t { kNulo, kInteiro, kReal, kTexto, kBlob };
    struct Celula {
        union {
            std::int64_t inteiro;
            double real;
            std::uint64_t inicio;  // of a text or blob in bytes_
        };
        std::uint32_t tamanho;
        std::uint8_t tipo;
    };
    Celula guarda(std::uint8_t tipo, std::string_view bytes);
    Celula celula(const Valor& valor);

    std::size_t colunas_ = 0;
    std::vector<Celula> celulas_;
    std::string bytes_;
    std::vector<std::int64_t> rowids_;
};

}  // namespace catalogo
