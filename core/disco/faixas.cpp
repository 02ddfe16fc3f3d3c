#include "disco/faixas.h"

namespace funcoes {

namespace {

constexpr std::uint32_t kPorGrupo = 16;
// A page's size, and the most that a range takes in it: two numbers of ten bytes.
constexpr std::size_t kPagina = 64 * 1024;
constexpr std::size_t kMaiorFaixa = 20;

void escreveNumero(std::string& bytes, std::uint64_t valor) {
    for (; valor >= 0x80; valor >>= 7)
        bytes.push_back(static_cast<char>((valor & 0x7F) | 0x80));
    bytes.push_back(static_cast<char>(valor));
}

}  // namespace

void Faixas::limpa() {
    vazia_ = true;
    fim_ = 0;
    paginas_ = {};
    grupos_ = {};
    noUltimoGrupo_ = 0;
    inicioDaUltima_ = fimDaUltima_ = 0;
    comprimentoDaUltima_ = 0;
    avulsas_.clear();
}

void Faixas::acrescenta(std::int64_t inicio, std::int64_t fim) {
    if (inicio >= fim) return;
    if (vazia_ || inicio >= fim_)
        acrescentaEmOrdem(inicio, fim);
    else  // what the ranges in order do not hold yet goes to the others
        foraDasEmOrdem(inicio, fim,
                       [&](std::int64_t de, std::int64_t ate) { acrescentaAvulsa(de, ate); });
    fim_ = vazia_ ? fim : std::max(fim_, fim);
    vazia_ = false;
}

bool Faixas::cobrem(std::int64_t inicio, std::int64_t fim) const {
    bool fora = false;
    foraDelas(inicio, fim, [&](std::int64_t, std::int64_t) { fora = true; });
    return !fora;
}

void Faixas::acrescentaEmOrdem(std::int64_t inicio, std::int64_t fim) {
    if (!grupos_.empty() && inicio == fimDaUltima_) {  // it goes on from the last: one range
        std::string& pagina = paginas_.back();
        pagina.resize(comprimentoDaUltima_);
        escreveNumero(pagina, static_cast<std::uint64_t>(fim - inicioDaUltima_));
        fimDaUltima_ = fim;
        return;
    }
    std::uint64_t intervalo = 0;
    if (grupos_.empty() || noUltimoGrupo_ == kPorGrupo) {
        // A group lies whole in one page, which is sized once and never moves.
        if (paginas_.empty() || paginas_.back().size() + kPorGrupo * kMaiorFaixa > kPagina) {
            paginas_.emplace_back();
            paginas_.back().reserve(kPagina);
        }
        grupos_.push_back({inicio, static_cast<std::uint32_t>(paginas_.size() - 1),
                           static_cast<std::uint32_t>(paginas_.back().size())});
        noUltimoGrupo_ = 0;
    } else {
        intervalo = static_cast<std::uint64_t>(inicio - fimDaUltima_);
    }
    std::string& pagina = paginas_.back();
    escreveNumero(pagina, intervalo);
    comprimentoDaUltima_ = pagina.size();
    escreveNumero(pagina, static_cast<std::uint64_t>(fim - inicio));
    ++noUltimoGrupo_;
    inicioDaUltima_ = inicio;
    fimDaUltima_ = fim;
}

void Faixas::acrescentaAvulsa(std::int64_t inicio, std::int64_t fim) {
    // One range in place of every one that touches it.
    auto toca = avulsas_.upper_bound(inicio);
    if (toca != avulsas_.begin() && std::prev(toca)->second >= inicio) --toca;
    std::int64_t de = inicio, ate = fim;
    while (toca != avulsas_.end() && toca->first <= fim) {
        de = std::min(de, toca->first);
        ate = std::max(ate, toca->second);
        toca = avulsas_.erase(toca);
    }
    avulsas_.emplace(de, ate);
}

}  // namespace funcoes
