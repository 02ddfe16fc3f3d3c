// A set of byte ranges of a file, each [inicio, fim): the bytes that a pass has kept in its
// journal. Ranges that touch or overlap are one.
//
// A pass over every slot of a large table keeps a million ranges, one after the other, so the
// set is kept small: ranges that come in order (each at or past the end of every range before
// it) take a few bytes each, written as the gap before them and their length in variable-length
// numbers, in groups found by a binary search; the others (a patch's records in any order, the
// writes of blocks after their slots) go to an ordinary map.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace funcoes {

class Faixas {
public:
    bool vazia() const { return vazia_; }
    void limpa();
    // Adds [inicio, fim); nothing when it is empty.
    void acrescenta(std::int64_t inicio, std::int64_t fim);
    // Calls `cada(de, ate)` for each piece of [inicio, fim) outside every range, in order.
    template <typename Cada>
    void foraDelas(std::int64_t inicio, std::int64_t fim, Cada&& cada) const {
        foraDasEmOrdem(inicio, fim,
                       [&](std::int64_t de, std::int64_t ate) { foraDasAvulsas(de, ate, cada); });
    }
    // Whether every byte of [inicio, fim) lies in the set.
    bool cobrem(std::int64_t inicio, std::int64_t fim) const;

private:
    // Where a group of ranges in order begins: the first range's start, and its place in a page.
    struct Grupo {
        std::int64_t inicio;
        std::uint32_t pagina;
        std::uint32_t deslocamento;
    };
    template <typename Cada>
    void foraDasEmOrdem(std::int64_t inicio, std::int64_t fim, Cada&& cada) const;
    template <typename Cada>
    void foraDasAvulsas(std::int64_t inicio, std::int64_t fim, Cada&& cada) const;
    // Calls `cada(de, ate)` for the ranges in order from the group of `grupo` on, until it
    // returns false.
    template <typename Cada>
    void percorreDesde(std::size_t grupo, Cada&& cada) const;
    void acrescentaEmOrdem(std::int64_t inicio, std::int64_t fim);
    void acrescentaAvulsa(std::int64_t inicio, std::int64_t fim);

    bool vazia_ = true;
    std::int64_t fim_ = 0;  // the end of the last range of all

    // The ranges in order: pages of bytes that never move (each sized once), holding for
    // each range its gap after the range before (0 for a group's first) and its length.
    std::vector<std::string> paginas_;
    std::vector<Grupo> grupos_;
    std::uint32_t noUltimoGrupo_ = 0;
    std::int64_t inicioDaUltima_ = 0, fimDaUltima_ = 0;
    std::size_t comprimentoDaUltima_ = 0;  // where its length begins in the last page

    std::map<std::int64_t, std::int64_t> avulsas_;  // start -> end
};

// ---- inline ----------------------------------------------------------------------------

namespace faixas_detalhe {

// A variable-length number of `bytes` from `k` on: seven bits a byte, low ones first.
inline std::uint64_t leNumero(const std::string& bytes, std::size_t& k) {
    std::uint64_t valor = 0;
    for (int deslocamento = 0;; deslocamento += 7) {
        const auto b = static_cast<unsigned char>(bytes[k++]);
        valor |= static_cast<std::uint64_t>(b & 0x7F) << deslocamento;
        if (b < 0x80) return valor;
    }
}

}  // namespace faixas_detalhe

template <typename Cada>
void Faixas::percorreDesde(std::size_t grupo, Cada&& cada) const {
    for (std::size_t g = grupo; g < grupos_.size(); ++g) {
        const std::string& pagina = paginas_[grupos_[g].pagina];
        const bool ultimoDaPagina =
            g + 1 == grupos_.size() || grupos_[g + 1].pagina != grupos_[g].pagina;
        const std::size_t fimDoGrupo = ultimoDaPagina ? pagina.size() : grupos_[g + 1].deslocamento;
        std::int64_t p = grupos_[g].inicio;
        for (std::size_t k = grupos_[g].deslocamento; k < fimDoGrupo;) {
            p += static_cast<std::int64_t>(faixas_detalhe::leNumero(pagina, k));
            const std::int64_t de = p;
            p += static_cast<std::int64_t>(faixas_detalhe::leNumero(pagina, k));
            if (!cada(de, p)) return;
        }
    }
}

template <typename Cada>
void Faixas::foraDasEmOrdem(std::int64_t inicio, std::int64_t fim, Cada&& cada) const {
    if (inicio >= fim) return;
    // The usual questions: past the last range, or before the first.
    if (grupos_.empty() || inicio >= fimDaUltima_ || fim <= grupos_.front().inicio)
        return cada(inicio, fim);
    auto g = std::upper_bound(grupos_.begin(), grupos_.end(), inicio,
                              [](std::int64_t p, const Grupo& grupo) { return p < grupo.inicio; });
    if (g != grupos_.begin()) --g;
    std::int64_t p = inicio;
    percorreDesde(static_cast<std::size_t>(g - grupos_.begin()),
                  [&](std::int64_t de, std::int64_t ate) {
                      if (ate <= p) return true;
                      if (de >= fim) return false;
                      if (de > p) cada(p, de);
                      p = ate;
                      return p < fim;
                  });
    if (p < fim) cada(p, fim);
}

template <typename Cada>
void Faixas::foraDasAvulsas(std::int64_t inicio, std::int64_t fim, Cada&& cada) const {
    auto corrente = avulsas_.upper_bound(inicio);
    if (corrente != avulsas_.begin() && std::prev(corrente)->second > inicio) --corrente;
    for (std::int64_t p = inicio; p < fim; ++corrente) {
        if (corrente == avulsas_.end() || corrente->first >= fim) return cada(p, fim);
        if (corrente->first > p) cada(p, corrente->first);
        p = std::max(p, corrente->second);
    }
}

}  // namespace funcoes
