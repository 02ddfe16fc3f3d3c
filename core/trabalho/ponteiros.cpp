#include "trabalho/ponteiros.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/erro.h"
#include "base/mensagens.h"
#include "base/paralelo.h"
#include "catalogo/sqlite.h"
#include "catalogo/tabelas.h"
#include "disco/setores.h"

namespace ponteiros {
namespace {

using funcoes::kInicioDados;
using funcoes::kTamanhoDados;
using funcoes::kTamanhoSetor;
using mensagens::formata;

// The sectors of one read of a file.
constexpr std::int64_t kSetoresPorLeitura = 64;
// How many of a file's slots its words vote on, and how many of the most voted bases are then
// checked against all of them.
constexpr std::size_t kAmostras = 32;
constexpr std::size_t kCandidatas = 8;
// The PS-X EXE header: its mark, where its load address is, and where the loaded part starts.
constexpr std::string_view kMarcaExe = "PS-X EXE";
constexpr std::int64_t kEnderecoDoExe = 0x18;
constexpr std::int64_t kInicioDoExe = 0x800;
// Bits of the filter of slot starts: a first look at a file offset before the map is asked.
constexpr std::int64_t kBitsDoFiltro = std::int64_t{1} << 20;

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
    std::vector<NoArquivo> espacos;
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

std::string bytesDoValor(Forma forma, std::uint32_t v) {
    std::string s(static_cast<std::size_t>(largura(forma)), '\0');
    const int n = largura(forma);
    const bool grande = forma == Forma::Be32 || forma == Forma::Be16;
    for (int k = 0; k < n; ++k)
        s[static_cast<std::size_t>(grande ? n - 1 - k : k)] = static_cast<char>(v >> (8 * k));
    return s;
}

// The search over one file.
class Busca {
public:
    Busca(const funcoes::ArquivoIso& imagem, const Tarefa& tarefa, const Opcoes& opcoes,
          const std::function<void(std::int64_t)>& avanco)
        : imagem_(imagem), tarefa_(tarefa), opcoes_(opcoes), avanco_(avanco),
          tamanho_(tarefa.arquivo->tamanho) {
        const auto& espacos = tarefa_.espacos;
        mapa_.reserve(espacos.size());
        filtro_.assign(static_cast<std::size_t>(kBitsDoFiltro / 64), 0);
        for (std::size_t k = 0; k < espacos.size(); ++k) {
            mapa_.emplace(espacos[k].deslocamento, static_cast<std::uint32_t>(k));
            const std::int64_t bit = espacos[k].deslocamento & (kBitsDoFiltro - 1);
            filtro_[static_cast<std::size_t>(bit / 64)] |= std::uint64_t{1} << (bit % 64);
        }
        algumAte64K_ = !espacos.empty() && espacos.front().deslocamento <= 0xFFFF;
        // The bytes that slots cover, as disjoint runs in order.
        for (const NoArquivo& e : espacos) {
            if (!ocupados_.empty() && e.deslocamento <= ocupados_.back().second)
                ocupados_.back().second = std::max(ocupados_.back().second, e.fim);
            else
                ocupados_.emplace_back(e.deslocamento, e.fim);
        }
        for (const Forma f : opcoes_.formas)
            formas_.push_back({f, largura(f), {}, {}, {}, {}, 0, 0, 0});
    }

    std::vector<Ponteiro> executa() {
        le();
        infere();
        return resolve();
    }

private:
    struct Base {
        std::int64_t valor;
        Origem origem;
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
        std::int64_t proximo = 0;   // the next word to look at
        std::size_t ocupado = 0;    // the first run of ocupados_ that ends after it
        std::size_t inicio = 0;     // the first slot that starts at or after it
    };

    // The slot that starts at file offset `o`, or -1.
    std::int64_t espacoEm(std::int64_t o) const {
        if (o < 0 || o >= tamanho_) return -1;
        const std::int64_t bit = o & (kBitsDoFiltro - 1);
        if (!(filtro_[static_cast<std::size_t>(bit / 64)] >> (bit % 64) & 1)) return -1;
        const auto achado = mapa_.find(o);
        return achado == mapa_.end() ? std::int64_t{-1} : std::int64_t{achado->second};
    }

    // Whether file offset `o` lies inside a slot, past its first byte.
    bool noMeioDeEspaco(std::int64_t o) const {
        auto depois = std::upper_bound(
            ocupados_.begin(), ocupados_.end(), o,
            [](std::int64_t x, const std::pair<std::int64_t, std::int64_t>& r) { return x < r.first; });
        return depois != ocupados_.begin() && o < std::prev(depois)->second && !mapa_.count(o);
    }

    // Words with an inferred base that point at no slot's start: inside a slot, they count
    // against it.
    void contaNoMeio(Forma forma, std::int64_t base, std::int64_t o) {
        if (o >= 0 && o < tamanho_ && noMeioDeEspaco(o)) ++grupos_[{forma, base}].noMeio;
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
        std::optional<std::int64_t> doExe;
        if (n >= kEnderecoDoExe + 4 && tamanho_ > kInicioDoExe &&
            std::memcmp(inicio, kMarcaExe.data(), kMarcaExe.size()) == 0)
            doExe = std::int64_t{valor(Forma::Le32, inicio + kEnderecoDoExe)} - kInicioDoExe;
        doExe_ = doExe.has_value();
        for (PorForma& p : formas_) {
            if (doExe && p.forma == Forma::Le32) p.bases.push_back({*doExe, Origem::Conhecida});
            for (const std::int64_t b : opcoes_.bases)
                p.bases.push_back({b, Origem::Conhecida});
            if (p.largura == 4 &&
                std::none_of(p.bases.begin(), p.bases.end(), [](const Base& b) { return b.valor == 0; }))
                p.bases.push_back({0, Origem::Inferida});
        }
    }

    // The words of one form from where it stopped up to `ate` (one past the last byte read),
    // in the order of the file; `dados` holds the file's bytes from file offset `origem` on.
    template <Forma F>
    void percorre(PorForma& p, std::int64_t ate, const unsigned char* dados, std::int64_t origem) {
        constexpr int kLargura = F == Forma::Le32 || F == Forma::Be32 ? 4 : 2;
        const std::int64_t limite = std::min(ate, tamanho_) - kLargura + 1;
        const auto& espacos = tarefa_.espacos;
        const std::int64_t tamanho = tamanho_;
        std::size_t ocupado = p.ocupado, inicio = p.inicio;
        std::int64_t f = p.proximo;
        for (; f < limite; f += kLargura) {
            while (ocupado < ocupados_.size() && ocupados_[ocupado].second <= f)
                ++ocupado;
            while (inicio < espacos.size() && espacos[inicio].deslocamento < f)
                ++inicio;
            const std::int64_t proximoOcupado =
                ocupado < ocupados_.size() ? ocupados_[ocupado].first : INT64_MAX;
            // Bytes of a text are not a pointer.
            if (f + kLargura > proximoOcupado) {
                fechaTabelas(p);
                continue;
            }
            const std::uint32_t v = leValor(F, dados + (f - origem));
            for (const Base& b : p.bases) {
                const std::int64_t o = std::int64_t{v} - b.valor;
                if (static_cast<std::uint64_t>(o) >= static_cast<std::uint64_t>(tamanho)) continue;
                const std::int64_t e = espacoEm(o);
                if (e >= 0)
                    registra(F, b.valor, b.origem, {f, v, static_cast<std::uint32_t>(e)});
                else if (b.origem == Origem::Inferida)
                    contaNoMeio(F, b.valor, o);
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
                    continue;
                }
                fechaTabela(F, t);
            }
            // A new table may start at this word, its offsets counted from here: not before the
            // next slot's start.
            const std::int64_t proximoInicio =
                inicio < espacos.size() ? espacos[inicio].deslocamento : INT64_MAX;
            if (f + v < proximoInicio) continue;
            const std::int64_t e = espacoEm(f + v);
            if (e >= 0) {
                t.base = -f;
                t.achados.push_back({f, v, static_cast<std::uint32_t>(e)});
            }
        }
        p.ocupado = ocupado, p.inicio = inicio, p.proximo = f;
    }

    void percorre(PorForma& p, std::int64_t ate, const unsigned char* dados, std::int64_t origem) {
        switch (p.forma) {
            case Forma::Le32:
                return percorre<Forma::Le32>(p, ate, dados, origem);
            case Forma::Le16:
                return percorre<Forma::Le16>(p, ate, dados, origem);
            case Forma::Be32:
                return percorre<Forma::Be32>(p, ate, dados, origem);
            case Forma::Be16:
                return percorre<Forma::Be16>(p, ate, dados, origem);
        }
    }

    // Reads the file in blocks of sectors and looks at every word of it, form by form.
    void le() {
        const disco::Arquivo& a = *tarefa_.arquivo;
        std::vector<unsigned char> bruto, dados;
        std::int64_t inicioDosDados = 0;  // the file offset of dados[0]
        bool primeiro = true;
        for (std::int64_t lido = 0; lido < tamanho_;) {
            const std::int64_t setor = lido / kTamanhoDados;
            const std::int64_t n = std::min(kSetoresPorLeitura * kTamanhoDados, tamanho_ - lido);
            const std::int64_t setores = (n + kTamanhoDados - 1) / kTamanhoDados;
            const std::int64_t noUltimo = n - (setores - 1) * kTamanhoDados;
            bruto.resize(static_cast<std::size_t>(setores * kTamanhoSetor));
            imagem_.le((a.lba + setor) * kTamanhoSetor, reinterpret_cast<char*>(bruto.data()),
                       (setores - 1) * kTamanhoSetor + kInicioDados + noUltimo);
            // What is left of the last block (a word's first bytes), then this block's data.
            std::int64_t guarda = lido;
            for (const PorForma& p : formas_)
                guarda = std::min(guarda, p.proximo);
            dados.erase(dados.begin(), dados.begin() + (guarda - inicioDosDados));
            inicioDosDados = guarda;
            for (std::int64_t s = 0; s < setores; ++s) {
                const unsigned char* d = bruto.data() + s * kTamanhoSetor + kInicioDados;
                dados.insert(dados.end(), d, d + (s + 1 < setores ? kTamanhoDados : noUltimo));
            }
            lido += n;
            if (primeiro) {
                defineBases(dados.data(), static_cast<std::int64_t>(dados.size()));
                // A PS-X EXE's header is not loaded: its words are no pointers.
                for (PorForma& p : formas_)
                    p.proximo = doExe_ ? kInicioDoExe : 0;
                primeiro = false;
            }
            for (PorForma& p : formas_)
                percorre(p, lido, dados.data(), inicioDosDados);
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
            // A file is loaded at one address: where its header says, or where its words say.
            if (p.enderecos.empty() || espacos.empty() || doExe_) continue;
            std::vector<std::int64_t> amostras;
            const std::size_t m = std::min(kAmostras, espacos.size());
            for (std::size_t k = 0; k < m; ++k)
                amostras.push_back(espacos[k * espacos.size() / m].deslocamento);
            std::unordered_map<std::int64_t, int> votos;
            for (const auto& [v, f] : p.enderecos)
                for (const std::int64_t o : amostras)
                    ++votos[std::int64_t{v} - o];
            std::vector<std::pair<int, std::int64_t>> maisVotadas;
            for (const auto& [base, n] : votos)
                if (n >= 2 && std::none_of(p.bases.begin(), p.bases.end(),
                                           [b = base](const Base& x) { return x.valor == b; }))
                    maisVotadas.emplace_back(-n, base);
            std::sort(maisVotadas.begin(), maisVotadas.end());
            if (maisVotadas.size() > kCandidatas) maisVotadas.resize(kCandidatas);
            for (const auto& [menosVotos, base] : maisVotadas)
                for (const auto& [v, f] : p.enderecos) {
                    const std::int64_t e = espacoEm(std::int64_t{v} - base);
                    if (e >= 0)
                        registra(p.forma, base, Origem::Inferida,
                                 {f, v, static_cast<std::uint32_t>(e)});
                    else
                        contaNoMeio(p.forma, base, std::int64_t{v} - base);
                }
            p.enderecos = {};
        }
    }

    static int distintos(const std::vector<Achado>& achados) {
        std::unordered_set<std::uint32_t> vistos;
        for (const Achado& a : achados)
            vistos.insert(a.espaco);
        return static_cast<int>(vistos.size());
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

    // Each word to one base: the known first, then those that explain more slots.
    std::vector<Ponteiro> resolve() {
        struct Ordem {
            Chave chave;
            Grupo* grupo;
            int confianca;
        };
        std::vector<Ordem> ordem;
        for (auto& [chave, g] : grupos_) {
            std::sort(g.achados.begin(), g.achados.end(),
                      [](const Achado& a, const Achado& b) { return a.deslocamento < b.deslocamento; });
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
        std::unordered_set<std::int64_t> tomados;  // halfwords of the file taken by a pointer
        const auto livre = [&](const Achado& a, int n) {
            for (int k = 0; k < n; k += 2)
                if (tomados.count((a.deslocamento + k) / 2)) return false;
            return true;
        };
        std::vector<Ponteiro> saida;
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
            for (const Achado& a : livres) {
                for (int k = 0; k < n; k += 2)
                    tomados.insert((a.deslocamento + k) / 2);
                saida.push_back({tarefa_.espacos[a.espaco].offset,
                                 disco::posicaoBruta(*tarefa_.arquivo, a.deslocamento),
                                 tarefa_.arquivo->caminho, a.deslocamento, o.chave.forma,
                                 o.chave.base, confianca, bytesDoValor(o.chave.forma, a.valor)});
            }
        }
        return saida;
    }

    const funcoes::ArquivoIso& imagem_;
    const Tarefa& tarefa_;
    const Opcoes& opcoes_;
    const std::function<void(std::int64_t)>& avanco_;
    const std::int64_t tamanho_;
    std::unordered_map<std::int64_t, std::uint32_t> mapa_;  // file offset -> slot
    std::vector<std::uint64_t> filtro_;
    std::vector<std::pair<std::int64_t, std::int64_t>> ocupados_;
    bool algumAte64K_ = false;  // a slot starts where a 16-bit offset reaches
    std::vector<PorForma> formas_;
    bool doExe_ = false;  // the file is a PS-X EXE, its base known
    std::unordered_map<Chave, Grupo, HashDaChave> grupos_;
};

// The files to scan, each with its slots.
std::vector<Tarefa> tarefas(const funcoes::ArquivoIso& imagem, const disco::Mapa& mapa,
                            const std::vector<Espaco>& espacos, const Opcoes& opcoes) {
    const auto& lista = mapa.arquivos();
    for (const std::string& pedido : opcoes.arquivos)
        if (std::none_of(lista.begin(), lista.end(),
                         [&](const disco::Arquivo& a) { return a.caminho == pedido; }))
            throw funcoes::Erro(formata(mensagens::kArquivoDesconhecido, {imagem.nome(), pedido}));
    std::vector<Tarefa> porArquivo(lista.size());
    for (std::size_t k = 0; k < lista.size(); ++k)
        porArquivo[k].arquivo = &lista[k];
    for (const Espaco& e : espacos) {
        const disco::Mapa::Lugar lugar = mapa.doEspaco(e.offset);
        if (!lugar.arquivo || lugar.arquivo->form2) continue;
        Tarefa& t = porArquivo[static_cast<std::size_t>(lugar.arquivo - lista.data())];
        const std::int64_t fim =
            std::min(lugar.deslocamento + std::max<std::int64_t>(e.tamanho, 1), lugar.arquivo->tamanho);
        t.espacos.push_back({lugar.deslocamento, fim, e.offset});
    }
    std::vector<Tarefa> saida;
    for (Tarefa& t : porArquivo) {
        const bool pedido =
            opcoes.arquivos.empty() || std::find(opcoes.arquivos.begin(), opcoes.arquivos.end(),
                                                 t.arquivo->caminho) != opcoes.arquivos.end();
        if (!pedido || t.espacos.empty()) continue;
        std::sort(t.espacos.begin(), t.espacos.end(), [](const NoArquivo& a, const NoArquivo& b) {
            return a.deslocamento < b.deslocamento;
        });
        t.espacos.erase(std::unique(t.espacos.begin(), t.espacos.end(),
                                    [](const NoArquivo& a, const NoArquivo& b) {
                                        return a.deslocamento == b.deslocamento;
                                    }),
                        t.espacos.end());
        saida.push_back(std::move(t));
    }
    // The largest first, so that no thread is left with a large file at the end.
    std::stable_sort(saida.begin(), saida.end(), [](const Tarefa& a, const Tarefa& b) {
        return a.arquivo->tamanho > b.arquivo->tamanho;
    });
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
    const disco::Mapa mapa(arquivos);
    const std::vector<Tarefa> lista = tarefas(imagem, mapa, espacos, opcoes);
    std::int64_t total = 0;
    for (const Tarefa& t : lista)
        total += t.arquivo->tamanho;

    std::mutex mutex;
    std::int64_t feitos = 0;
    std::exception_ptr falha;
    std::atomic<std::size_t> proxima{0};
    std::atomic<bool> parar{false};
    std::vector<std::vector<Ponteiro>> resultados(lista.size());
    const std::function<void(std::int64_t)> avanco = [&](std::int64_t n) {
        if (!progresso) return;
        std::lock_guard trava(mutex);
        feitos += n;
        progresso(feitos, total);
    };
    const auto trabalha = [&] {
        for (std::size_t k; !parar && (k = proxima++) < lista.size();) {
            try {
                resultados[k] = Busca(imagem, lista[k], opcoes, avanco).executa();
            } catch (...) {
                std::lock_guard trava(mutex);
                if (!falha) falha = std::current_exception();
                parar = true;
            }
        }
    };
    std::vector<std::thread> threads;
    const std::size_t n = std::min(paralelo::nucleos(), lista.size());
    for (std::size_t k = 1; k < n; ++k)
        threads.emplace_back(trabalha);
    trabalha();
    for (std::thread& t : threads)
        t.join();
    if (falha) std::rethrow_exception(falha);

    std::vector<Ponteiro> saida;
    for (auto& r : resultados)
        std::move(r.begin(), r.end(), std::back_inserter(saida));
    std::sort(saida.begin(), saida.end(), [](const Ponteiro& a, const Ponteiro& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.posicao < b.posicao;
    });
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
