#include "trabalho/ponteiros.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "base/erro.h"
#include "base/mensagens.h"
#include "base/paralelo.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "disco/alinhado.h"
#include "disco/setores.h"
#include "trabalho/ponteiros_caminhos.h"

namespace ponteiros {
namespace {

using funcoes::kInicioDados;
using funcoes::kTamanhoDados;
using funcoes::kTamanhoSetor;
using mensagens::formata;

// The sectors of one read of a file.
constexpr std::int64_t kSetoresPorLeitura = 64;
// How many of a file's slots its words vote on, and how many of the most voted bases are then
// checked against all of them. A file with many words that look like addresses votes with fewer
// samples, down to kMenosAmostras: about kVotos votes in all (the real base still gets one
// from each sample that a word points at, chance bases one or two).
constexpr std::size_t kAmostras = 32;
constexpr std::size_t kMenosAmostras = 8;
constexpr std::size_t kVotos = 16384;
constexpr std::size_t kCandidatas = 8;
// The PS-X EXE header: its mark, where its load address is, and where the loaded part starts.
constexpr std::string_view kMarcaExe = "PS-X EXE";
constexpr std::int64_t kEnderecoDoExe = 0x18;
constexpr std::int64_t kInicioDoExe = 0x800;
// The base of a file whose first `n` bytes are at `inicio`, of `tamanho` bytes, when its header
// is a PS-X EXE's.
std::optional<std::int64_t> baseDoCabecalho(const unsigned char* inicio, std::int64_t n,
                                            std::int64_t tamanho) {
    if (n < kEnderecoDoExe + 4 || tamanho <= kInicioDoExe ||
        std::memcmp(inicio, kMarcaExe.data(), kMarcaExe.size()) != 0)
        return std::nullopt;
    return std::int64_t{valor(Forma::Le32, inicio + kEnderecoDoExe)} - kInicioDoExe;
}
using caminhos::Faixa;
using caminhos::kMaisFaixas;
using caminhos::kPalavrasDoGrupo;

// Where a base comes from, from the weakest to the strongest.
enum class Origem : std::uint8_t { Inferida, Tabela, Conhecida };

// A slot as its file sees it.
struct NoArquivo {
    std::int64_t deslocamento;
    std::int64_t fim;  // one past its last byte in the file
    std::int64_t offset;
};

// A word that points at a slot (an index into the file's slots) with some base.
struct Achado {
    std::int64_t deslocamento;
    std::uint32_t valor;
    std::uint32_t espaco;
};

struct Chave {
    Forma forma;
    std::int64_t base;
    bool operator==(const Chave&) const = default;
};
struct HashDaChave {
    std::size_t operator()(const Chave& c) const {
        return std::hash<std::int64_t>()(c.base) * 31 + static_cast<std::size_t>(c.forma);
    }
};

struct Grupo {
    Origem origem = Origem::Inferida;
    std::vector<Achado> achados;
    std::int64_t noMeio = 0;  // words that point inside a slot, past its first byte
};

// One file's work: its slots, in the order of their offsets in it.
struct Tarefa {
    const disco::Arquivo* arquivo;
    const disco::Arquivo* dado;  // the same file, as the search was given it (Ponteiro::arquivo)
    std::vector<NoArquivo> espacos;
    // Slots given, in Offset order, that may lie in the file: those in its sectors and in the
    // one before them (a slot that starts past a sector's data is moved into the next one's).
    std::span<const Espaco> porMapear;
};

// Where slot `e` lies in the file that `lugar` names, or nothing when that is none or a Form 2
// file's.
std::optional<NoArquivo> noArquivo(const disco::Mapa::Lugar& lugar, const Espaco& e) {
    if (!lugar.arquivo || lugar.arquivo->form2) return std::nullopt;
    const std::int64_t fim = std::min(lugar.deslocamento + std::max<std::int64_t>(e.tamanho, 1),
                                      lugar.arquivo->tamanho);
    return NoArquivo{lugar.deslocamento, fim, e.offset};
}

void mapeia(Tarefa& t, const disco::Mapa& mapa) {
    for (const Espaco& e : t.porMapear) {
        const disco::Mapa::Lugar lugar = mapa.doEspaco(e.offset);
        if (lugar.arquivo != t.arquivo) continue;
        if (const auto no = noArquivo(lugar, e)) t.espacos.push_back(*no);
    }
}

// The slot that starts at a file offset, for every word that may point at one: an open-addressing
// table at least twice as large as the file's slots, each cell a start and its slot's index (a
// lookup that misses, as most do, looks at a cell or two of a table that a cache holds). Offsets
// outside the slots' stretch miss at once, and so do, when the stretch is short enough that a
// bit for each of its bytes takes no more room than the table, those where no slot starts.
class Inicios {
public:
    explicit Inicios(const std::vector<NoArquivo>& espacos) {
        while ((std::size_t{1} << bits_) < 2 * espacos.size())
            ++bits_;
        celulas_.assign(std::size_t{1} << bits_, kVazia);
        if (espacos.empty()) return;
        primeiro_ = espacos.front().deslocamento;
        vao_ = static_cast<std::uint64_t>(espacos.back().deslocamento - primeiro_);
        if (vao_ / 64 < celulas_.size()) marcas_.assign(vao_ / 64 + 1, 0);
        for (std::size_t k = 0; k < espacos.size(); ++k) {
            const auto chave = static_cast<std::uint32_t>(espacos[k].deslocamento);
            std::size_t c = celula(chave);
            while (celulas_[c] != kVazia)
                c = (c + 1) & (celulas_.size() - 1);
            celulas_[c] = std::uint64_t{chave} << 32 | k;
            if (!marcas_.empty()) {
                const auto d = static_cast<std::uint64_t>(espacos[k].deslocamento - primeiro_);
                marcas_[d / 64] |= std::uint64_t{1} << (d % 64);
            }
        }
    }

    // The index of the slot that starts at `o`, or -1.
    std::int64_t de(std::int64_t o) const {
        // (File offsets fit in 32 bits, as an ISO 9660 file's size does.)
        const auto d = static_cast<std::uint64_t>(o - primeiro_);
        if (d > vao_ || (!marcas_.empty() && (marcas_[d / 64] >> (d % 64) & 1) == 0)) return -1;
        const auto chave = static_cast<std::uint32_t>(o);
        for (std::size_t c = celula(chave);; c = (c + 1) & (celulas_.size() - 1)) {
            const std::uint64_t x = celulas_[c];
            if (x == kVazia) return -1;
            if (x >> 32 == chave) return static_cast<std::int64_t>(x & 0xFFFFFFFF);
        }
    }

private:
    static constexpr std::uint64_t kVazia = ~std::uint64_t{0};
    std::size_t celula(std::uint32_t chave) const {
        return (chave * 0x9E3779B1u) >> (32 - bits_);
    }
    int bits_ = 4;
    std::vector<std::uint64_t> celulas_;
    // The slots' stretch: the first start and how far past it the last one is (none: nothing).
    std::int64_t primeiro_ = 0;
    std::uint64_t vao_ = 0;
    std::vector<std::uint64_t> marcas_;  // a bit for each byte of the stretch, or nothing
};

// A set of 32-bit numbers (not ~0) of a size known beforehand, without a node for each.
class Conjunto {
public:
    explicit Conjunto(std::size_t quantos) {
        while ((std::size_t{1} << bits_) < 2 * quantos)
            ++bits_;
        celulas_.assign(std::size_t{1} << bits_, kVazia);
    }
    bool tem(std::uint32_t x) const { return celulas_[procura(x)] == x; }
    void poe(std::uint32_t x) { celulas_[procura(x)] = x; }

private:
    static constexpr std::uint32_t kVazia = ~std::uint32_t{0};
    // The cell that holds `x`, or the empty one where it would go.
    std::size_t procura(std::uint32_t x) const {
        std::size_t c = (x * 0x9E3779B1u) >> (32 - bits_);
        while (celulas_[c] != x && celulas_[c] != kVazia)
            c = (c + 1) & (celulas_.size() - 1);
        return c;
    }
    int bits_ = 4;
    std::vector<std::uint32_t> celulas_;
};

// The value of a word, as valor() reads it, at hand in the search's loop.
inline std::uint32_t leValor(Forma forma, const unsigned char* b) {
    switch (forma) {
        case Forma::Le32:
            return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                   std::uint32_t{b[3]} << 24;
        case Forma::Le16:
            return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8;
        case Forma::Be32:
            return std::uint32_t{b[3]} | std::uint32_t{b[2]} << 8 | std::uint32_t{b[1]} << 16 |
                   std::uint32_t{b[0]} << 24;
        case Forma::Be16:
            return std::uint32_t{b[1]} | std::uint32_t{b[0]} << 8;
    }
    return 0;
}

// `valores` in increasing order of their 32-bit `chave`, kBitsDoDigito bits at a time from the
// lowest (a radix sort, so those of equal keys keep their order), counted from the least of
// them: the votes for a file's bases are many, and a sort that compares them costs several
// times more; they lie within a few megabytes of each other, so two passes sort them.
template <typename T, typename Chave>
void ordena(std::vector<T>& valores, Chave chave) {
    if (valores.empty()) return;
    constexpr int kBitsDoDigito = 12;
    constexpr std::uint32_t kDigitos = std::uint32_t{1} << kBitsDoDigito;
    std::uint32_t menor = chave(valores.front()), maior = menor;
    for (const T& v : valores)
        menor = std::min(menor, chave(v)), maior = std::max(maior, chave(v));
    const int bits = std::bit_width(maior - menor);
    std::vector<T> outros(valores.size());
    for (int deslocamento = 0; deslocamento < bits; deslocamento += kBitsDoDigito) {
        std::uint32_t inicio[kDigitos + 1] = {};
        const auto digito = [&](const T& v) {
            return (chave(v) - menor) >> deslocamento & (kDigitos - 1);
        };
        for (const T& v : valores)
            ++inicio[digito(v) + 1];
        for (std::uint32_t k = 0; k < kDigitos; ++k)
            inicio[k + 1] += inicio[k];
        for (T& v : valores)
            outros[inicio[digito(v)]++] = std::move(v);
        valores.swap(outros);
    }
}

// The values [de, ate) that a word of `largura` bytes can hold, as a Faixa, or nothing.
std::optional<Faixa> faixa(std::int64_t de, std::int64_t ate, int largura) {
    const std::int64_t maior = largura == 4 ? 0xFFFFFFFF : 0xFFFF;
    de = std::max<std::int64_t>(de, 0), ate = std::min(ate, maior + 1);
    if (de >= ate) return std::nullopt;
    return Faixa{static_cast<std::uint32_t>(de), static_cast<std::uint32_t>(ate - 1 - de)};
}
std::int64_t ultimo(const Faixa& fx) {
    return std::int64_t{fx.inicio} + fx.alem;
}

// The search over one file.
class Busca {
public:
    Busca(const funcoes::ArquivoIso& imagem, const Tarefa& tarefa, const Opcoes& opcoes,
          const std::function<void(std::int64_t)>& avanco)
        : imagem_(imagem), tarefa_(tarefa), opcoes_(opcoes), avanco_(avanco),
          tamanho_(tarefa.arquivo->tamanho), inicios_(tarefa.espacos),
          marcas_((tarefa.espacos.size() + 63) / 64) {
        const auto& espacos = tarefa_.espacos;
        algumAte64K_ = !espacos.empty() && espacos.front().deslocamento <= 0xFFFF;
        for (const NoArquivo& e : espacos)
            if (e.deslocamento <= 0xFFFF) ultimoAte64K_ = e.deslocamento;
        // The bytes that slots cover, as disjoint runs in order.
        for (const NoArquivo& e : espacos) {
            if (!ocupados_.empty() && e.deslocamento <= ocupados_.back().second)
                ocupados_.back().second = std::max(ocupados_.back().second, e.fim);
            else
                ocupados_.emplace_back(e.deslocamento, e.fim);
        }
        for (const Forma f : opcoes_.formas)
            formas_.push_back({f, largura(f), {}, {}, {}, {}, {}, 0, 0, 0});
    }

    // The file's pointers to its own texts; the base it is loaded at, when its header says or
    // its words do; its words in main memory that are no pointer of its own (they may point
    // at another file's texts); and its slot starts, which those of the other files look up.
    struct Resultado {
        std::vector<Ponteiro> ponteiros;
        std::optional<std::int64_t> base;
        std::vector<std::pair<std::uint32_t, std::int64_t>> enderecos;  // value, offset
        std::optional<Inicios> inicios;
    };

    // `bruto`: room for kSetoresPorLeitura raw sectors, from a page.
    Resultado executa(unsigned char* bruto) {
        le(bruto);
        infere();
        Resultado r;
        r.ponteiros = resolve(r.base, r.enderecos);
        r.inicios = std::move(inicios_);
        return r;
    }

private:
    struct Base {
        std::int64_t valor;
        Origem origem;
        Grupo* grupo = nullptr;  // its pointers, once it has one
    };
    // A run of consecutive words that each point at a slot with the same base.
    struct Tabela {
        std::int64_t base = 0;
        std::vector<Achado> achados;
    };
    // A form's state along the file: its bases, the table it is reading (offsets from the
    // table's first word) and, for the 16-bit forms, the run of offsets from the file's start
    // (on their own those match by chance too often).
    struct PorForma {
        Forma forma;
        int largura;
        std::vector<Base> bases;
        Tabela daTabela;
        Tabela doInicio;
        std::vector<std::pair<std::uint32_t, std::int64_t>> enderecos;  // value, offset
        std::vector<Faixa> faixas;  // the values its bases and addresses look at
        std::int64_t proximo = 0;   // the next word to look at
        std::size_t ocupado = 0;    // the first run of ocupados_ that ends after it
        std::size_t inicio = 0;     // the first slot that starts at or after it
    };

    // The slot that starts at file offset `o`, or -1.
    std::int64_t espacoEm(std::int64_t o) const { return o < tamanho_ ? inicios_.de(o) : -1; }

    // Whether file offset `o`, where no slot starts, lies inside a slot: words with an inferred
    // base that point there count against it.
    bool dentroDeEspaco(std::int64_t o) const {
        auto depois = std::upper_bound(
            ocupados_.begin(), ocupados_.end(), o,
            [](std::int64_t x, const std::pair<std::int64_t, std::int64_t>& r) { return x < r.first; });
        return depois != ocupados_.begin() && o < std::prev(depois)->second;
    }

    void registra(Forma forma, std::int64_t base, Origem origem, const Achado& a) {
        Grupo& g = grupos_[{forma, base}];
        g.origem = std::max(g.origem, origem);
        g.achados.push_back(a);
    }

    void fechaTabela(Forma forma, Tabela& t) {
        if (t.achados.size() >= static_cast<std::size_t>(kMinimoDaTabela))
            for (const Achado& a : t.achados)
                registra(forma, t.base, Origem::Tabela, a);
        t.achados.clear();
    }
    void fechaTabelas(PorForma& p) {
        if (!p.daTabela.achados.empty()) fechaTabela(p.forma, p.daTabela);
        if (!p.doInicio.achados.empty()) fechaTabela(p.forma, p.doInicio);
    }

    // The bases each form tries at every word, once the file's first bytes are known.
    void defineBases(const unsigned char* inicio, std::int64_t n) {
        const std::optional<std::int64_t> doExe = baseDoCabecalho(inicio, n, tamanho_);
        doExe_ = doExe.has_value();
        baseDoExe_ = doExe.value_or(0);
        for (PorForma& p : formas_) {
            if (doExe && p.forma == Forma::Le32) p.bases.push_back({*doExe, Origem::Conhecida});
            for (const std::int64_t b : opcoes_.bases)
                p.bases.push_back({b, Origem::Conhecida});
            if (p.largura == 4 &&
                std::none_of(p.bases.begin(), p.bases.end(), [](const Base& b) { return b.valor == 0; }))
                p.bases.push_back({0, Origem::Inferida});
            // What percorre() looks at besides the tables: where the bases point into the file,
            // the addresses that vote for a base, the 16-bit offsets from the file's start.
            const auto junta = [&](std::int64_t de, std::int64_t ate) {
                if (const auto fx = faixa(de, ate, p.largura)) p.faixas.push_back(*fx);
            };
            for (const Base& b : p.bases)
                junta(b.valor, b.valor + tamanho_);
            if (p.forma == Forma::Le32) junta(kInicioDaMemoria, kFimDaMemoria);
            if (p.largura == 2 && algumAte64K_) junta(0, ultimoAte64K_ + 1);
            // Ranges that overlap or touch as one: fewer comparisons for each word.
            std::sort(p.faixas.begin(), p.faixas.end(),
                      [](const Faixa& a, const Faixa& b) { return a.inicio < b.inicio; });
            std::vector<Faixa> unidas;
            for (const Faixa& fx : p.faixas) {
                if (!unidas.empty() && std::int64_t{fx.inicio} <= ultimo(unidas.back()) + 1)
                    unidas.back().alem = static_cast<std::uint32_t>(
                        std::max(ultimo(unidas.back()), ultimo(fx)) - unidas.back().inicio);
                else
                    unidas.push_back(fx);
            }
            p.faixas = std::move(unidas);
        }
    }

    // The words of one form from where it stopped up to `ate` (one past the last byte read),
    // in the order of the file; `bruto` holds the raw sectors of the file's bytes from file
    // offset `origem` (a sector's first) on. An aligned word never crosses a sector gap, and
    // neither does a group of them that starts at a multiple of its size.
    template <Forma F>
    void percorre(PorForma& p, std::int64_t ate, const unsigned char* bruto, std::int64_t origem) {
        constexpr int kLargura = F == Forma::Le32 || F == Forma::Be32 ? 4 : 2;
        constexpr std::int64_t kBytesDoGrupo = kPalavrasDoGrupo * kLargura;
        const std::int64_t fim = std::min(ate, tamanho_);
        const auto& espacos = tarefa_.espacos;
        const auto bytes = [&](std::int64_t f) {
            const std::int64_t d = f - origem;
            return bruto + d / kTamanhoDados * kTamanhoSetor + kInicioDados + d % kTamanhoDados;
        };
        const auto tabelaAberta = [&] {
            return !p.daTabela.achados.empty() || !p.doInicio.achados.empty();
        };
        // The first look sees every range, unless they are too many.
        const bool exato = p.faixas.size() <= kMaisFaixas;
        std::size_t ocupado = p.ocupado, inicio = p.inicio;
        std::int64_t f = p.proximo;
        while (f + kLargura <= fim) {
            // Bytes of a text are not a pointer: the words over a run of slots end the tables.
            while (ocupado < ocupados_.size() && ocupados_[ocupado].second <= f)
                ++ocupado;
            if (ocupado < ocupados_.size() && f + kLargura > ocupados_[ocupado].first) {
                fechaTabelas(p);
                f = (ocupados_[ocupado].second + kLargura - 1) / kLargura * kLargura;
                continue;
            }
            std::int64_t proximoInicio = tamanho_;
            if constexpr (kLargura == 2) {
                while (inicio < espacos.size() && espacos[inicio].deslocamento < f)
                    ++inicio;
                if (inicio < espacos.size()) proximoInicio = espacos[inicio].deslocamento;
            }
            // Words one by one up to the next multiple of a group, and at the end of the data.
            if (f % kBytesDoGrupo != 0 || f + kBytesDoGrupo > fim) {
                const std::uint32_t v = leValor(F, bytes(f));
                const std::optional<Faixa> daTabela =
                    kLargura == 2 ? faixa(proximoInicio - f, tamanho_ - f, kLargura) : std::nullopt;
                if (possivel(p, v, daTabela) || (kLargura == 2 && tabelaAberta()))
                    palavra<F>(p, f, v, ocupado, inicio);
                else if (kLargura == 4)
                    fechaTabelas(p);
                f += kLargura;
                continue;
            }
            if constexpr (kLargura == 4) {
                // The groups of this sector with no word in a range: no pointers, and the end of
                // a table (a table's word lies in base 0's range).
                const std::int64_t fimDoSetor =
                    std::min(fim, (f / kTamanhoDados + 1) * kTamanhoDados);
                const unsigned char* b = bytes(f);
                const std::int64_t de = f;
                std::uint32_t quais = ~std::uint32_t{0};
                if (exato && f + kBytesDoGrupo <= fimDoSetor) {
                    const std::int64_t sem = static_cast<std::int64_t>(caminho_.primeiroGrupo(
                        F, b, static_cast<std::size_t>((fimDoSetor - f) / kBytesDoGrupo),
                        p.faixas.data(), p.faixas.size(), quais));
                    f += sem * kBytesDoGrupo, b += sem * kBytesDoGrupo;
                }
                if (f > de) fechaTabelas(p);
                if (f + kBytesDoGrupo > fimDoSetor) continue;
                if (exato) {
                    // Each word in a range, in order; those between them end the tables.
                    int k = 0;
                    for (std::uint32_t resto = quais; resto != 0; resto &= resto - 1) {
                        const int j = std::countr_zero(resto);
                        if (j > k) fechaTabelas(p);
                        palavra<F>(p, f + j * kLargura, leValor(F, b + j * kLargura), ocupado,
                                   inicio);
                        k = j + 1;
                    }
                    if (k < kPalavrasDoGrupo) fechaTabelas(p);
                } else {
                    for (int k = 0; k < kPalavrasDoGrupo; ++k) {
                        const std::uint32_t v = leValor(F, b + k * kLargura);
                        if (possivel(p, v, std::nullopt))
                            palavra<F>(p, f + k * kLargura, v, ocupado, inicio);
                        else
                            fechaTabelas(p);
                    }
                }
                f += kBytesDoGrupo;
                continue;
            }
            // A 16-bit table's first word holds an offset from itself, so a slot starts close
            // enough after it: no 16-bit word before a slot's start less the largest offset
            // starts one, nor any after the last slot.
            if (p.faixas.empty() && !tabelaAberta()) {
                if (inicio == espacos.size()) {
                    f = fim;
                    break;
                }
                if (proximoInicio - (f + kBytesDoGrupo - kLargura) > 0xFFFF) {
                    f = std::max(f + kBytesDoGrupo, (proximoInicio - 0xFFFF) / 2 * 2);
                    continue;
                }
                // Only a table can start here: its word points at a slot from itself, at the
                // next one or past it. The first look passes the words that point before the
                // next slot even from the group's last word.
                const unsigned char* b = bytes(f);
                const std::int64_t menor = proximoInicio - (f + kBytesDoGrupo - kLargura);
                std::uint32_t quais = ~std::uint32_t{0};
                if (menor > 0) {
                    const Faixa fx{static_cast<std::uint32_t>(menor),
                                   static_cast<std::uint32_t>(0xFFFF - menor)};
                    quais = 0;
                    caminho_.primeiroGrupo(F, b, 1, &fx, 1, quais);
                }
                const std::int64_t doGrupo = f;
                f += kBytesDoGrupo;
                for (; quais != 0; quais &= quais - 1) {
                    const int j = std::countr_zero(quais);
                    const std::int64_t g = doGrupo + j * kLargura;
                    const std::uint32_t v = leValor(F, b + j * kLargura);
                    if (g + v < proximoInicio || espacoEm(g + v) < 0) continue;
                    palavra<F>(p, g, v, ocupado, inicio);
                    if (tabelaAberta()) {
                        f = g + kLargura;
                        break;
                    }
                }
                continue;
            }
            const std::optional<Faixa> daTabela =
                faixa(proximoInicio - (f + kBytesDoGrupo - kLargura), tamanho_ - f, kLargura);
            // The other words are no pointers; they are followed while a table is read.
            const unsigned char* b = bytes(f);
            if (algumPossivel<F>(p, b, daTabela) == 0 && !tabelaAberta()) {
                f += kBytesDoGrupo;
                continue;
            }
            for (int k = 0; k < kPalavrasDoGrupo; ++k, f += kLargura, b += kLargura) {
                const std::uint32_t v = leValor(F, b);
                if (possivel(p, v, daTabela) || tabelaAberta()) palavra<F>(p, f, v, ocupado, inicio);
            }
        }
        p.ocupado = ocupado, p.inicio = inicio, p.proximo = f;
    }

    // The word of form F at file offset `f`, of value `v`: a pointer with a base of the form,
    // an address that votes, a word of a table; `ocupado` and `inicio` follow `f` along the
    // file (ocupados_ and the slots).
    template <Forma F>
    void palavra(PorForma& p, std::int64_t f, std::uint32_t v, std::size_t& ocupado,
                 std::size_t& inicio) {
        constexpr int kLargura = F == Forma::Le32 || F == Forma::Be32 ? 4 : 2;
        const auto& espacos = tarefa_.espacos;
        const std::int64_t tamanho = tamanho_;
        while (ocupado < ocupados_.size() && ocupados_[ocupado].second <= f)
            ++ocupado;
        while (inicio < espacos.size() && espacos[inicio].deslocamento < f)
            ++inicio;
        const std::int64_t proximoOcupado =
            ocupado < ocupados_.size() ? ocupados_[ocupado].first : INT64_MAX;
        // Bytes of a text are not a pointer.
        if (f + kLargura > proximoOcupado) {
            fechaTabelas(p);
            return;
        }
        for (Base& b : p.bases) {
            const std::int64_t o = std::int64_t{v} - b.valor;
            if (static_cast<std::uint64_t>(o) >= static_cast<std::uint64_t>(tamanho)) continue;
            const std::int64_t e = espacoEm(o);
            if (e < 0 && (b.origem != Origem::Inferida || !dentroDeEspaco(o))) continue;
            if (!b.grupo) {
                b.grupo = &grupos_[{F, b.valor}];  // a map's elements stay where they are
                b.grupo->origem = std::max(b.grupo->origem, b.origem);
            }
            if (e >= 0)
                b.grupo->achados.push_back({f, v, static_cast<std::uint32_t>(e)});
            else
                ++b.grupo->noMeio;
        }
        if constexpr (F == Forma::Le32)
            if (v - static_cast<std::uint32_t>(kInicioDaMemoria) <
                static_cast<std::uint32_t>(kFimDaMemoria - kInicioDaMemoria))
                p.enderecos.emplace_back(v, f);
        if constexpr (kLargura == 2) {
            if (algumAte64K_) {
                const std::int64_t e = espacoEm(v);
                if (e >= 0)
                    p.doInicio.achados.push_back({f, v, static_cast<std::uint32_t>(e)});
                else if (!p.doInicio.achados.empty())
                    fechaTabela(F, p.doInicio);
            }
        }
        Tabela& t = p.daTabela;
        if (!t.achados.empty()) {
            const std::int64_t e = espacoEm(v - t.base);
            if (e >= 0) {
                t.achados.push_back({f, v, static_cast<std::uint32_t>(e)});
                return;
            }
            fechaTabela(F, t);
        }
        // A new table may start at this word, its offsets counted from here: not before the
        // next slot's start.
        const std::int64_t proximoInicio =
            inicio < espacos.size() ? espacos[inicio].deslocamento : INT64_MAX;
        if (f + v < proximoInicio) return;
        const std::int64_t e = espacoEm(f + v);
        if (e >= 0) {
            t.base = -f;
            t.achados.push_back({f, v, static_cast<std::uint32_t>(e)});
        }
    }

    // Which of the kPalavrasDoGrupo words of form F from `bytes` have a value in one of the
    // form's ranges or in `daTabela`; every one when the ranges are too many to compare.
    template <Forma F>
    std::uint32_t algumPossivel(const PorForma& p, const unsigned char* bytes,
                                       const std::optional<Faixa>& daTabela) {
        const std::size_t n = p.faixas.size() + (daTabela ? 1 : 0);
        if (n > kMaisFaixas) return ~std::uint32_t{0};
        Faixa todas[kMaisFaixas];
        std::copy(p.faixas.begin(), p.faixas.end(), todas);
        if (daTabela) todas[n - 1] = *daTabela;
        std::uint32_t quais = 0;
        caminho_.primeiroGrupo(F, bytes, 1, todas, n, quais);
        return quais;
    }

    static bool possivel(const PorForma& p, std::uint32_t v, const std::optional<Faixa>& daTabela) {
        for (const Faixa& fx : p.faixas)
            if (v - fx.inicio <= fx.alem) return true;
        return daTabela && v - daTabela->inicio <= daTabela->alem;
    }

    void percorre(PorForma& p, std::int64_t ate, const unsigned char* bruto, std::int64_t origem) {
        switch (p.forma) {
            case Forma::Le32:
                return percorre<Forma::Le32>(p, ate, bruto, origem);
            case Forma::Le16:
                return percorre<Forma::Le16>(p, ate, bruto, origem);
            case Forma::Be32:
                return percorre<Forma::Be32>(p, ate, bruto, origem);
            case Forma::Be16:
                return percorre<Forma::Be16>(p, ate, bruto, origem);
        }
    }

    // Reads the file in blocks of sectors into `bruto` (room for kSetoresPorLeitura raw
    // sectors) and looks at every word of it, form by form.
    void le(unsigned char* bruto) {
        const disco::Arquivo& a = *tarefa_.arquivo;
        for (std::int64_t lido = 0; lido < tamanho_;) {
            const std::int64_t setor = lido / kTamanhoDados;
            const std::int64_t n = std::min(kSetoresPorLeitura * kTamanhoDados, tamanho_ - lido);
            const std::int64_t setores = (n + kTamanhoDados - 1) / kTamanhoDados;
            const std::int64_t noUltimo = n - (setores - 1) * kTamanhoDados;
            imagem_.le((a.lba + setor) * kTamanhoSetor, reinterpret_cast<char*>(bruto),
                       (setores - 1) * kTamanhoSetor + kInicioDados + noUltimo);
            if (lido == 0) {
                defineBases(bruto + kInicioDados, std::min(n, kTamanhoDados));
                // A PS-X EXE's header is not loaded: its words are no pointers.
                for (PorForma& p : formas_)
                    p.proximo = doExe_ ? kInicioDoExe : 0;
            }
            for (PorForma& p : formas_)
                percorre(p, lido + n, bruto, lido);
            lido += n;
            if (avanco_) avanco_(n);
        }
        for (PorForma& p : formas_)
            fechaTabelas(p);
    }

    // The bases of a file loaded where the disc does not say: the words that look like
    // addresses vote with a sample of the slots, and the most voted are checked with all.
    void infere() {
        const auto& espacos = tarefa_.espacos;
        for (PorForma& p : formas_) {
            if (p.forma == Forma::Le32) enderecos_ = p.enderecos;
            // A file is loaded at one address: where its header says, or where its words say.
            if (p.enderecos.empty() || espacos.empty() || doExe_) continue;
            std::vector<std::int64_t> amostras;
            const std::size_t m = std::min(
                {kAmostras, espacos.size(), std::max(kMenosAmostras, kVotos / p.enderecos.size())});
            for (std::size_t k = 0; k < m; ++k)
                amostras.push_back(espacos[k * espacos.size() / m].deslocamento);
            // An address less a slot's offset: above 0, as addresses start at kInicioDaMemoria
            // and files are smaller.
            std::vector<std::uint32_t> votos;
            votos.reserve(p.enderecos.size() * amostras.size());
            for (const auto& [v, f] : p.enderecos)
                for (const std::int64_t o : amostras)
                    votos.push_back(static_cast<std::uint32_t>(std::int64_t{v} - o));
            ordena(votos, [](std::uint32_t v) { return v; });
            std::vector<std::pair<int, std::int64_t>> maisVotadas;
            for (std::size_t k = 0, fim; k < votos.size(); k = fim) {
                for (fim = k + 1; fim < votos.size() && votos[fim] == votos[k];)
                    ++fim;
                const auto n = static_cast<int>(fim - k);
                const std::int64_t base = votos[k];
                if (n >= 2 && std::none_of(p.bases.begin(), p.bases.end(),
                                           [&](const Base& x) { return x.valor == base; }))
                    maisVotadas.emplace_back(-n, base);
            }
            if (maisVotadas.size() > kCandidatas) {
                std::partial_sort(maisVotadas.begin(), maisVotadas.begin() + kCandidatas,
                                  maisVotadas.end());
                maisVotadas.resize(kCandidatas);
            } else {
                std::sort(maisVotadas.begin(), maisVotadas.end());
            }
            for (const auto& [menosVotos, base] : maisVotadas) {
                Grupo& g = grupos_[{p.forma, base}];
                for (const auto& [v, f] : p.enderecos) {
                    const std::int64_t o = std::int64_t{v} - base;
                    if (const std::int64_t e = espacoEm(o); e >= 0)
                        g.achados.push_back({f, v, static_cast<std::uint32_t>(e)});
                    else if (dentroDeEspaco(o))
                        ++g.noMeio;
                }
            }
            p.enderecos = {};
        }
    }

    // How many slots `achados` point at.
    int distintos(const std::vector<Achado>& achados) {
        int n = 0;
        for (const Achado& a : achados) {
            std::uint64_t& marca = marcas_[a.espaco / 64];
            const std::uint64_t bit = std::uint64_t{1} << (a.espaco % 64);
            n += (marca & bit) == 0;
            marca |= bit;
        }
        for (const Achado& a : achados)
            marcas_[a.espaco / 64] = 0;
        return n;
    }

    bool aceita(Origem origem, int confianca, std::size_t palavras, std::int64_t noMeio) const {
        switch (origem) {
            case Origem::Conhecida:
                return confianca >= kMinimoConhecida;
            case Origem::Tabela:
                return confianca >= kMinimoDaTabela;
            case Origem::Inferida:
                // Most of its words that point into the texts point at a text's start: a base
                // off by some bytes sends words into the middle of texts as often as at them.
                return confianca >= kMinimoInferida &&
                       static_cast<std::size_t>(confianca) * kParteInferida >=
                           tarefa_.espacos.size() &&
                       noMeio * 2 <= static_cast<std::int64_t>(palavras);
        }
        return false;
    }

    // Each word to one base: the known first, then those that explain more slots. Also the
    // file's address base and its addresses left (Resultado).
    std::vector<Ponteiro> resolve(std::optional<std::int64_t>& base,
                                  std::vector<std::pair<std::uint32_t, std::int64_t>>& enderecos) {
        struct Ordem {
            Chave chave;
            Grupo* grupo;
            int confianca;
        };
        std::vector<Ordem> ordem;
        for (auto& [chave, g] : grupos_) {
            const auto antes = [](const Achado& a, const Achado& b) {
                return a.deslocamento < b.deslocamento;
            };
            // Most groups come in the order of the file already.
            if (!std::is_sorted(g.achados.begin(), g.achados.end(), antes))
                std::sort(g.achados.begin(), g.achados.end(), antes);
            g.achados.erase(std::unique(g.achados.begin(), g.achados.end(),
                                        [](const Achado& a, const Achado& b) {
                                            return a.deslocamento == b.deslocamento;
                                        }),
                            g.achados.end());
            ordem.push_back({chave, &g, distintos(g.achados)});
        }
        std::sort(ordem.begin(), ordem.end(), [](const Ordem& a, const Ordem& b) {
            const bool ca = a.grupo->origem == Origem::Conhecida;
            const bool cb = b.grupo->origem == Origem::Conhecida;
            if (ca != cb) return ca;
            if (a.confianca != b.confianca) return a.confianca > b.confianca;
            if (largura(a.chave.forma) != largura(b.chave.forma))
                return largura(a.chave.forma) > largura(b.chave.forma);
            if (a.chave.forma != b.chave.forma) return a.chave.forma < b.chave.forma;
            return a.chave.base < b.chave.base;
        });
        std::size_t palavras = 0;
        for (const Ordem& o : ordem)
            palavras += o.grupo->achados.size() * static_cast<std::size_t>(largura(o.chave.forma) / 2);
        Conjunto tomados(palavras + enderecos_.size());  // halfwords of the file taken by a pointer
        const auto livre = [&](const Achado& a, int n) {
            for (int k = 0; k < n; k += 2)
                if (tomados.tem(static_cast<std::uint32_t>((a.deslocamento + k) / 2))) return false;
            return true;
        };
        // What each pointer will be, in the order of its slot and then of its place (the order
        // of the slots' offsets and of the positions in the file).
        struct Proposto {
            std::uint32_t espaco;
            std::uint32_t valor;
            std::int64_t deslocamento;
            const Ordem* ordem;
            int confianca;
        };
        std::vector<Proposto> propostos;
        std::unordered_set<int> comEndereco;  // forms whose addresses have their inferred base
        for (const Ordem& o : ordem) {
            const int n = largura(o.chave.forma);
            std::vector<Achado> livres;
            for (const Achado& a : o.grupo->achados)
                if (livre(a, n)) livres.push_back(a);
            const int confianca = distintos(livres);
            const bool endereco = o.grupo->origem == Origem::Inferida && o.chave.base != 0;
            if (endereco && comEndereco.count(static_cast<int>(o.chave.forma))) continue;
            if (!aceita(o.grupo->origem, confianca, livres.size(), o.grupo->noMeio)) continue;
            if (endereco) comEndereco.insert(static_cast<int>(o.chave.forma));
            if (endereco && o.chave.forma == Forma::Le32) base = o.chave.base;
            for (const Achado& a : livres) {
                for (int k = 0; k < n; k += 2)
                    tomados.poe(static_cast<std::uint32_t>((a.deslocamento + k) / 2));
                propostos.push_back({a.espaco, a.valor, a.deslocamento, &o, confianca});
            }
        }
        const auto antes = [](const Proposto& a, const Proposto& b) {
            return a.espaco != b.espaco ? a.espaco < b.espaco : a.deslocamento < b.deslocamento;
        };
        if (!std::is_sorted(propostos.begin(), propostos.end(), antes))
            std::sort(propostos.begin(), propostos.end(), antes);
        std::vector<Ponteiro> saida;
        saida.reserve(propostos.size());
        for (const Proposto& p : propostos) {
            const Chave& chave = p.ordem->chave;
            saida.push_back({tarefa_.espacos[p.espaco].offset,
                             disco::posicaoBruta(*tarefa_.arquivo, p.deslocamento),
                             tarefa_.dado, p.deslocamento, chave.base, p.valor, p.confianca,
                             chave.forma});
        }
        if (doExe_) base = baseDoExe_;
        for (const auto& [v, f] : enderecos_)
            if (livre({f, v, 0}, 4)) enderecos.emplace_back(v, f);
        return saida;
    }

    const funcoes::ArquivoIso& imagem_;
    const Tarefa& tarefa_;
    const Opcoes& opcoes_;
    const std::function<void(std::int64_t)>& avanco_;
    const caminhos::Caminho& caminho_ = caminhos::atual();  // how the first look is taken
    const std::int64_t tamanho_;
    Inicios inicios_;
    std::vector<std::pair<std::int64_t, std::int64_t>> ocupados_;
    bool algumAte64K_ = false;  // a slot starts where a 16-bit offset reaches
    std::int64_t ultimoAte64K_ = 0;  // the last of those
    std::vector<PorForma> formas_;
    bool doExe_ = false;  // the file is a PS-X EXE, its base known
    std::int64_t baseDoExe_ = 0;
    std::vector<std::pair<std::uint32_t, std::int64_t>> enderecos_;  // 32-bit, in main memory
    std::unordered_map<Chave, Grupo, HashDaChave> grupos_;
    std::vector<std::uint64_t> marcas_;  // a bit for each slot, for distintos(); all clear
};

// Each slot given to the file that holds it (`porArquivo`, one for each file of `mapa`), a
// part of them on each thread of the team.
void mapeiaNaEquipe(std::vector<Tarefa>& porArquivo, const disco::Mapa& mapa,
                    const std::vector<Espaco>& espacos, paralelo::Equipe& equipe) {
    const auto& lista = mapa.arquivos();
    // Where each slot lies: the index of its Form 1 file (none: lista.size()) and its place.
    struct Lugar {
        std::size_t arquivo;
        NoArquivo noArquivo;
    };
    std::vector<Lugar> lugares(espacos.size());
    constexpr std::size_t kEspacosPorPedaco = 4096;
    paralelo::repartePedacos(
        equipe, (espacos.size() + kEspacosPorPedaco - 1) / kEspacosPorPedaco,
        [&](std::size_t, std::size_t pedaco) {
            const std::size_t ate = std::min(espacos.size(), (pedaco + 1) * kEspacosPorPedaco);
            for (std::size_t k = pedaco * kEspacosPorPedaco; k < ate; ++k) {
                const disco::Mapa::Lugar lugar = mapa.doEspaco(espacos[k].offset);
                if (const auto no = noArquivo(lugar, espacos[k]))
                    lugares[k] = {static_cast<std::size_t>(lugar.arquivo - lista.data()), *no};
                else
                    lugares[k].arquivo = lista.size();
            }
        });
    std::vector<std::size_t> quantos(lista.size() + 1);
    for (const Lugar& l : lugares)
        ++quantos[l.arquivo];
    for (std::size_t k = 0; k < lista.size(); ++k)
        porArquivo[k].espacos.reserve(quantos[k]);
    for (const Lugar& l : lugares)
        if (l.arquivo < lista.size()) porArquivo[l.arquivo].espacos.push_back(l.noArquivo);
}

// The files to scan, the largest first, each with its slots (not yet in order: ordenaEspacos)
// or, when they come in Offset order, those for its own part of the team's round to map
// (mapeia). `mapa` is made of `dados`, the files given.
std::vector<Tarefa> tarefas(const funcoes::ArquivoIso& imagem,
                            const std::vector<disco::Arquivo>& dados, const disco::Mapa& mapa,
                            const std::vector<Espaco>& espacos, const Opcoes& opcoes,
                            paralelo::Equipe& equipe) {
    const auto& lista = mapa.arquivos();
    // The map holds a copy of the files in the order of their first bytes (a stable sort).
    std::vector<const disco::Arquivo*> comoDados(dados.size());
    for (std::size_t k = 0; k < dados.size(); ++k)
        comoDados[k] = &dados[k];
    std::stable_sort(comoDados.begin(), comoDados.end(),
                     [](const disco::Arquivo* a, const disco::Arquivo* b) {
                         return a->inicio < b->inicio;
                     });
    for (const std::string& pedido : opcoes.arquivos)
        if (std::none_of(lista.begin(), lista.end(),
                         [&](const disco::Arquivo& a) { return a.caminho == pedido; }))
            throw funcoes::Erro(formata(mensagens::kArquivoDesconhecido, {imagem.nome(), pedido}));
    std::vector<Tarefa> porArquivo(lista.size());
    for (std::size_t k = 0; k < lista.size(); ++k)
        porArquivo[k].arquivo = &lista[k], porArquivo[k].dado = comoDados[k];
    const auto antes = [](const Espaco& a, const Espaco& b) { return a.offset < b.offset; };
    if (std::is_sorted(espacos.begin(), espacos.end(), antes)) {
        // As the catalogue gives them: each file's are the ones between its sectors' bounds,
        // mapped by its own round.
        for (Tarefa& t : porArquivo) {
            const std::int64_t de = (t.arquivo->lba - 1) * kTamanhoSetor;
            const std::int64_t ate = (t.arquivo->fim / kTamanhoSetor + 1) * kTamanhoSetor;
            const auto primeiro = std::lower_bound(espacos.begin(), espacos.end(), Espaco{de, 0}, antes);
            const auto ultimo = std::lower_bound(primeiro, espacos.end(), Espaco{ate, 0}, antes);
            t.porMapear = {primeiro, ultimo};
        }
    } else {
        mapeiaNaEquipe(porArquivo, mapa, espacos, equipe);
    }

    // A file with no slot may be a PS-X EXE, which may point at the texts of the others: the
    // search reads its first bytes to tell.
    std::vector<Tarefa> saida;
    for (Tarefa& t : porArquivo) {
        const bool pedido =
            opcoes.arquivos.empty() || std::find(opcoes.arquivos.begin(), opcoes.arquivos.end(),
                                                 t.arquivo->caminho) != opcoes.arquivos.end();
        const bool algum = !t.espacos.empty() || !t.porMapear.empty();
        if (pedido && (algum || (t.arquivo->tamanho > kInicioDoExe && !t.arquivo->form2)))
            saida.push_back(std::move(t));
    }
    // The largest first, so that no thread is left with a large file at the end.
    std::stable_sort(saida.begin(), saida.end(), [](const Tarefa& a, const Tarefa& b) {
        return a.arquivo->tamanho > b.arquivo->tamanho;
    });
    return saida;
}

// A file's slots in the order of their offsets in it, one for each offset.
void ordenaEspacos(Tarefa& t) {
    std::sort(t.espacos.begin(), t.espacos.end(), [](const NoArquivo& a, const NoArquivo& b) {
        return a.deslocamento < b.deslocamento;
    });
    t.espacos.erase(std::unique(t.espacos.begin(), t.espacos.end(),
                                [](const NoArquivo& a, const NoArquivo& b) {
                                    return a.deslocamento == b.deslocamento;
                                }),
                    t.espacos.end());
}

// The pointers from one file to another's texts: the words of each file in main memory that
// are no pointer of its own, against the files whose base is known (a PS-X EXE's) or inferred
// from their own pointers. A word that points at a text's start in exactly one other file is
// a pointer to it (in more, as overlays loaded at one address can, it says nothing); a file's
// words to another are proposed when they point at kMinimoConhecida of its texts or more.
std::vector<Ponteiro> entreArquivos(const std::vector<Tarefa>& lista,
                                    const std::vector<Busca::Resultado>& resultados) {
    // The files with a base, by base (overlays may share one), each base with a bit for each
    // file offset where a slot of one of them starts, over the stretch of those starts that a
    // word in main memory reaches (2 MB at most): most words are passed by that bit, and the
    // others ask each file of the base (its own table of starts, Inicios).
    struct DaBase {
        std::vector<std::size_t> arquivos;
        std::int64_t de = 0, ate = 0;  // the stretch [de, ate) of the bits
        std::vector<std::uint64_t> marcas;
    };
    std::map<std::int64_t, DaBase> porBase;
    for (std::size_t k = 0; k < lista.size(); ++k)
        if (resultados[k].base && !lista[k].espacos.empty())
            porBase[*resultados[k].base].arquivos.push_back(k);
    for (auto& [base, b] : porBase) {
        b.de = kFimDaMemoria - base, b.ate = kInicioDaMemoria - base;
        for (const std::size_t k : b.arquivos) {
            b.de = std::min(b.de, lista[k].espacos.front().deslocamento);
            b.ate = std::max(b.ate, lista[k].espacos.back().deslocamento + 1);
        }
        b.de = std::max(b.de, kInicioDaMemoria - base);
        b.ate = std::max(b.de, std::min(b.ate, kFimDaMemoria - base));
        b.marcas.assign(static_cast<std::size_t>(b.ate - b.de + 63) / 64, 0);
        for (const std::size_t k : b.arquivos)
            for (const NoArquivo& e : lista[k].espacos)
                if (e.deslocamento >= b.de && e.deslocamento < b.ate) {
                    const auto d = static_cast<std::uint64_t>(e.deslocamento - b.de);
                    b.marcas[d / 64] |= std::uint64_t{1} << (d % 64);
                }
    }
    std::vector<Ponteiro> saida;
    for (std::size_t x = 0; x < lista.size(); ++x) {
        // By the file pointed at and its base.
        std::map<std::pair<std::size_t, std::int64_t>, std::vector<Achado>> porAlvo;
        for (const auto& [v, f] : resultados[x].enderecos) {
            std::optional<std::pair<std::pair<std::size_t, std::int64_t>, std::uint32_t>> unico;
            int quantos = 0;
            for (const auto& [base, b] : porBase) {
                const std::int64_t o = std::int64_t{v} - base;
                if (o < b.de || o >= b.ate) continue;
                const auto d = static_cast<std::uint64_t>(o - b.de);
                if ((b.marcas[d / 64] >> (d % 64) & 1) == 0) continue;
                for (const std::size_t k : b.arquivos) {
                    const std::int64_t e = k == x ? -1 : resultados[k].inicios->de(o);
                    if (e >= 0) ++quantos, unico = {{{k, base}, static_cast<std::uint32_t>(e)}};
                }
            }
            if (quantos == 1) porAlvo[unico->first].push_back({f, v, unico->second});
        }
        for (const auto& [a, achados] : porAlvo) {
            std::vector<std::uint32_t> textos;
            for (const Achado& achado : achados)
                textos.push_back(achado.espaco);
            std::sort(textos.begin(), textos.end());
            const auto confianca =
                static_cast<int>(std::unique(textos.begin(), textos.end()) - textos.begin());
            if (confianca < kMinimoConhecida) continue;
            const Tarefa& y = lista[a.first];
            for (const Achado& achado : achados)
                saida.push_back({y.espacos[achado.espaco].offset,
                                 disco::posicaoBruta(*lista[x].arquivo, achado.deslocamento),
                                 lista[x].dado, achado.deslocamento, a.second, achado.valor,
                                 confianca, Forma::Le32});
        }
    }
    return saida;
}

}  // namespace

std::string_view nome(Forma forma) {
    switch (forma) {
        case Forma::Le32:
            return "le32";
        case Forma::Le16:
            return "le16";
        case Forma::Be32:
            return "be32";
        case Forma::Be16:
            return "be16";
    }
    return {};
}

std::optional<Forma> formaDe(std::string_view n) {
    for (const Forma f : kFormas)
        if (nome(f) == n) return f;
    return std::nullopt;
}

int largura(Forma forma) {
    return forma == Forma::Le32 || forma == Forma::Be32 ? 4 : 2;
}

std::uint32_t valor(Forma forma, const unsigned char* b) {
    return leValor(forma, b);
}

std::string bytes(Forma forma, std::uint32_t v) {
    std::string s(static_cast<std::size_t>(largura(forma)), '\0');
    const int n = largura(forma);
    const bool grande = forma == Forma::Be32 || forma == Forma::Be16;
    for (int k = 0; k < n; ++k)
        s[static_cast<std::size_t>(grande ? n - 1 - k : k)] = static_cast<char>(v >> (8 * k));
    return s;
}

std::vector<Espaco> espacosDoCatalogo(const std::string& catalogo, int idioma) {
    sqlite::Conexao conexao(catalogo, sqlite::Abertura::Existente,
                            sqlite::redacaoCom(mensagens::kCatalogoNaoAlterado, catalogo));
    tabelas::Leitor leitor(conexao, tabelas::deTraducao(idioma), tabelas::Leitor::Ordem::PorOffset,
                           false);
    std::vector<Espaco> saida;
    for (tabelas::Entrada e; leitor.proxima(e);)
        if (e.offset && e.tamanho) saida.push_back({*e.offset, *e.tamanho});
    return saida;
}

std::vector<Ponteiro> procura(const funcoes::ArquivoIso& imagem,
                              const std::vector<disco::Arquivo>& arquivos,
                              const std::vector<Espaco>& espacos, const Opcoes& opcoes,
                              const Progresso& progresso) {
    paralelo::Equipe equipe;
    const disco::Mapa mapa(arquivos);
    std::vector<Tarefa> lista = tarefas(imagem, arquivos, mapa, espacos, opcoes, equipe);
    std::int64_t total = 0;
    for (const Tarefa& t : lista)
        total += t.arquivo->tamanho;

    const auto ordem = [](const Ponteiro& a, const Ponteiro& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.posicao < b.posicao;
    };
    std::mutex mutex;
    std::int64_t feitos = 0;
    const std::function<void(std::int64_t)> avanco = [&](std::int64_t n) {
        if (!progresso) return;
        std::lock_guard trava(mutex);
        feitos += n;
        progresso(feitos, total);
    };
    // A file at a time on each thread, with a read buffer of its own; the team ends with it
    // (what follows is the calling thread's).
    std::vector<funcoes::BufferAlinhado> brutos;
    for (std::size_t k = 0; k < equipe.tamanho(); ++k)
        brutos.push_back(
            funcoes::bufferAlinhado(static_cast<std::size_t>(kSetoresPorLeitura * kTamanhoSetor)));
    std::vector<Busca::Resultado> resultados(lista.size());
    paralelo::repartePedacos(equipe, lista.size(), [&](std::size_t parte, std::size_t k) {
        Tarefa& t = lista[k];
        mapeia(t, mapa);
        if (t.espacos.empty() && !baseDoExecutavel(imagem, *t.arquivo))
            return avanco(t.arquivo->tamanho);
        ordenaEspacos(t);
        resultados[k] = Busca(imagem, t, opcoes, avanco).executa(brutos[parte].get());
    }, paralelo::Rodada::Ultima);

    // A file's slots and pointers lie in its own sectors: each file's in order, the files in
    // the order of their places on the disc, make the whole in order.
    std::vector<std::size_t> porLugar(lista.size());
    for (std::size_t k = 0; k < porLugar.size(); ++k)
        porLugar[k] = k;
    std::sort(porLugar.begin(), porLugar.end(), [&](std::size_t a, std::size_t b) {
        return lista[a].arquivo->lba < lista[b].arquivo->lba;
    });
    std::vector<Ponteiro> deOutros = entreArquivos(lista, resultados);
    std::size_t quantos = deOutros.size();
    for (const auto& r : resultados)
        quantos += r.ponteiros.size();
    std::vector<Ponteiro> saida;
    saida.reserve(quantos);
    for (const std::size_t k : porLugar)
        std::move(resultados[k].ponteiros.begin(), resultados[k].ponteiros.end(),
                  std::back_inserter(saida));
    if (!deOutros.empty()) {
        std::sort(deOutros.begin(), deOutros.end(), ordem);
        const auto meio = static_cast<std::ptrdiff_t>(saida.size());
        std::move(deOutros.begin(), deOutros.end(), std::back_inserter(saida));
        std::inplace_merge(saida.begin(), saida.begin() + meio, saida.end(), ordem);
    }
    return saida;
}

std::string bytesEm(const funcoes::ArquivoIso& imagem, std::int64_t posicao, Forma forma) {
    if (!funcoes::posicaoDeDados(posicao))
        throw funcoes::Erro(formata(mensagens::kPonteiroForaDosDados, {std::to_string(posicao)}));
    std::string bytes;
    funcoes::paraCadaTrecho(posicao, largura(forma), [&](std::int64_t p, std::int64_t n) {
        if (p + n > imagem.tamanho())
            throw funcoes::Erro(formata(mensagens::kPonteiroForaDaImagem, {std::to_string(posicao)}));
        std::string parte(static_cast<std::size_t>(n), '\0');
        imagem.le(p, parte.data(), n);
        bytes += parte;
    });
    return bytes;
}

std::optional<std::int64_t> baseDoExecutavel(const funcoes::ArquivoIso& imagem,
                                             const disco::Arquivo& arquivo) {
    if (arquivo.form2 || arquivo.tamanho < kEnderecoDoExe + 4) return std::nullopt;
    unsigned char cabecalho[kEnderecoDoExe + 4];
    imagem.le(disco::posicaoBruta(arquivo, 0), reinterpret_cast<char*>(cabecalho),
              sizeof cabecalho);
    return baseDoCabecalho(cabecalho, sizeof cabecalho, arquivo.tamanho);
}

std::string confere(const funcoes::ArquivoIso& imagem, const disco::Mapa& mapa,
                    std::int64_t offset, std::int64_t posicao, Forma forma, std::int64_t base) {
    const disco::Mapa::Lugar lugar = mapa.doEspaco(offset);
    if (!lugar.arquivo)
        throw funcoes::Erro(formata(mensagens::kEspacoForaDosArquivos, {std::to_string(offset)}));
    const std::string bytes = bytesEm(imagem, posicao, forma);
    const std::int64_t v = valor(forma, reinterpret_cast<const unsigned char*>(bytes.data()));
    if (v - base != lugar.deslocamento)
        throw funcoes::Erro(formata(
            mensagens::kPonteiroNaoAponta,
            {std::to_string(posicao), std::string(nome(forma)), std::to_string(v - base),
             lugar.arquivo->caminho, std::to_string(offset), std::to_string(lugar.deslocamento)}));
    return bytes;
}

}  // namespace ponteiros
