/*
 * Keeps records as one flat run of cells, with the bytes of texts and blobs in a separate buffer.
 * The value of record r, column c is cell r * `colunas_` + c: with 3 columns, record 2 and column
 * 1 give cell 7. This holds only if `reinicia` sets the column count first and each record then
 * appends exactly that many cells. Cells hold positions in the buffer, not pointers, so they stay
 * valid when it grows.
 */
#include "catalogo/instantaneo.h"

namespace catalogo {

void Instantaneo::reinicia(std::size_t colunas) {
    colunas_ = colunas;
    // Swapping with a temporary releases the capacity, which `clear` would keep.
    std::vector<Celula>().swap(celulas_);
    std::string().swap(bytes_);
    std::vector<std::int64_t>().swap(rowids_);
}

Instantaneo::Celula Instantaneo::guarda(std::uint8_t tipo, std::string_view bytes) {
    Celula c{};
    c.tipo = tipo;
    c.inicio = bytes_.size();
    c.tamanho = static_cast<std::uint32_t>(bytes.size());
    bytes_.append(bytes);
    return c;
}

Instantaneo::Celula Instantaneo::celula(const Valor& valor) {
    if (const auto* t = std::get_if<std::string>(&valor)) return guarda(kTexto, *t);
    if (const auto* b = std::get_if<Blob>(&valor)) return guarda(kBlob, b->bytes);
    Celula c{};
    // The variant's index serves as the type code, so the enum must keep the order of Valor's
    // alternatives.
    c.tipo = static_cast<std::uint8_t>(valor.index());
    if (const auto* i = std::get_if<std::int64_t>(&valor)) c.inteiro = *i;
    if (const auto* r = std::get_if<double>(&valor)) c.real = *r;
    return c;
}

void Instantaneo::acrescenta(const sqlite::Instrucao& linha, int primeiraColuna,
                             std::int64_t rowid) {
    using Tipo = sqlite::Instrucao::Tipo;
    rowids_.push_back(rowid);
    // With `primeiraColuna` 1, the statement's column 1 becomes the record's column 0.
    for (int coluna = primeiraColuna; coluna < linha.colunas(); ++coluna) {
        Celula c{};
        switch (linha.tipo(coluna)) {
            case Tipo::Inteiro:
                c.tipo = kInteiro, c.inteiro = linha.inteiro(coluna);
                break;
            case Tipo::Real:
                c.tipo = kReal, c.real = linha.real(coluna);
                break;
            case Tipo::Texto:
                c = guarda(kTexto, linha.texto(coluna));
                break;
            case Tipo::Blob:
                c = guarda(kBlob, linha.blob(coluna));
                break;
            case Tipo::Nulo:
                c.tipo = kNulo;
        }
        celulas_.push_back(c);
    }
}

void Instantaneo::acrescenta(const std::vector<Valor>& valores, std::int64_t rowid) {
    rowids_.push_back(rowid);
    for (const Valor& v : valores)
        celulas_.push_back(celula(v));
}

void Instantaneo::troca(std::size_t registro, std::size_t coluna, const Valor& valor) {
    // A replaced text's bytes stay in the buffer unreferenced until it is emptied: changing a
    // 3-byte text to one of 4 bytes adds 4.
    celulas_[registro * colunas_ + coluna] = celula(valor);
}

Valor Instantaneo::valor(std::size_t registro, std::size_t coluna) const {
    const Celula& c = celulas_[registro * colunas_ + coluna];
    switch (c.tipo) {
        case kInteiro:
            return c.inteiro;
        case kReal:
            return c.real;
        case kTexto:
            return bytes_.substr(c.inicio, c.tamanho);
        case kBlob:
            return Blob{bytes_.substr(c.inicio, c.tamanho)};
        default:
            return std::monostate{};
    }
}

}  // namespace catalogo
