#include "disco/edc.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <shared_mutex>

#include "base/mensagens.h"
#include "base/paralelo.h"
#include "disco/alinhado.h"
#include "disco/diario.h"
#include "disco/edc_caminhos.h"

namespace edc {
namespace {

constexpr std::size_t kSetor = funcoes::kTamanhoSetor;
constexpr std::size_t kCabecalho = 12;  // the header's first byte, after the sync pattern
constexpr std::size_t kModo = 15;
constexpr std::size_t kSubcabecalho = 16;
constexpr std::size_t kSubmodo = 18;
constexpr unsigned char kBitForma2 = 0x20;
constexpr std::size_t kEdcModo1 = 2064;   // EDC over bytes 0..2063
constexpr std::size_t kEdcForma1 = 2072;  // EDC over bytes 16..2071
constexpr std::size_t kEdcForma2 = 2348;  // EDC over bytes 16..2347
constexpr std::size_t kParidadeP = 2076;  // 172 bytes
constexpr std::size_t kParidadeQ = 2248;  // 104 bytes
constexpr std::size_t kBytesP = 172, kBytesQ = 104;
constexpr unsigned char kSincronismo[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint32_t crc(const unsigned char* dados, std::size_t n) {
    return caminhos::atual().crc(dados, n);
}

std::uint32_t leEdc(const unsigned char* p) {
    return le32(p);
}

void gravaEdc(unsigned char* p, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<unsigned char>(v >> (8 * k));
}

// The P and Q parity that `setor` should carry; Mode 2 takes its header as zero.
void calculaEcc(const unsigned char* setor, bool cabecalhoZero, unsigned char* p,
                unsigned char* q) {
    caminhos::atual().paridades(setor + kCabecalho, cabecalhoZero, p, q);
}

}  // namespace

std::string nomeDoTipo(Tipo tipo) {
    switch (tipo) {
        case Tipo::Modo1:
            return std::string(mensagens::kModo1);
        case Tipo::Modo2Forma1:
            return std::string(mensagens::kModo2Forma1);
        case Tipo::Modo2Forma2:
            return std::string(mensagens::kModo2Forma2);
        default:
            return std::string(mensagens::kOutroModo);
    }
}

Tipo tipoDoSetor(const unsigned char* setor) {
    if (std::memcmp(setor, kSincronismo, sizeof kSincronismo) != 0) return Tipo::Outro;
    if (setor[kModo] == 1) return Tipo::Modo1;
    if (setor[kModo] == 2)
        return (setor[kSubmodo] & kBitForma2) ? Tipo::Modo2Forma2 : Tipo::Modo2Forma1;
    return Tipo::Outro;
}

Verificacao verifica(const unsigned char* setor) {
    Verificacao v;
    v.tipo = tipoDoSetor(setor);
    if (v.tipo == Tipo::Outro) return v;
    if (v.tipo == Tipo::Modo2Forma2) {
        const std::uint32_t guardado = leEdc(setor + kEdcForma2);
        v.edc = guardado == 0 || guardado == crc(setor + kSubcabecalho, kEdcForma2 - kSubcabecalho);
        return v;
    }
    const bool modo1 = v.tipo == Tipo::Modo1;
    const std::size_t lugar = modo1 ? kEdcModo1 : kEdcForma1;
    const std::size_t inicio = modo1 ? 0 : kSubcabecalho;
    v.edc = leEdc(setor + lugar) == crc(setor + inicio, lugar - inicio);
    unsigned char p[kBytesP], q[kBytesQ];
    calculaEcc(setor, !modo1, p, q);
    v.eccP = std::memcmp(p, setor + kParidadeP, kBytesP) == 0;
    v.eccQ = std::memcmp(q, setor + kParidadeQ, kBytesQ) == 0;
    return v;
}

bool recalcula(unsigned char* setor) {
    const Tipo tipo = tipoDoSetor(setor);
    if (tipo == Tipo::Outro) return false;
    if (tipo == Tipo::Modo2Forma2) {
        if (leEdc(setor + kEdcForma2) == 0) return false;  // no EDC, and none is added
        gravaEdc(setor + kEdcForma2, crc(setor + kSubcabecalho, kEdcForma2 - kSubcabecalho));
        return true;
    }
    const bool modo1 = tipo == Tipo::Modo1;
    if (modo1) {
        gravaEdc(setor + kEdcModo1, crc(setor, kEdcModo1));
    } else {
        gravaEdc(setor + kEdcForma1, crc(setor + kSubcabecalho, kEdcForma1 - kSubcabecalho));
    }
    calculaEcc(setor, !modo1, setor + kParidadeP, setor + kParidadeQ);
    return true;
}

namespace {

constexpr std::int64_t kSetoresPorLeitura = 512;  // 1.2 MB
constexpr std::size_t kBytesPorLeitura = kSetoresPorLeitura * kSetor;
constexpr auto kSetorBruto = static_cast<std::int64_t>(kSetor);

// One part per core, each with whole reads to do: fewer for a small image.
std::size_t partesPara(std::int64_t setores) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(
        setores / kSetoresPorLeitura, 1, static_cast<std::int64_t>(paralelo::nucleos())));
}

}  // namespace

std::vector<SetorComProblema> verificaImagem(funcoes::ArquivoIso& imagem) {
    const std::int64_t setores = imagem.tamanho() / kSetorBruto;
    // A read of sectors at a time per piece, each thread with a buffer of its own: nothing is
    // shared but the read-only tables and the file, which positioned reads leave alone.
    paralelo::Equipe equipe(partesPara(setores));
    std::vector<funcoes::BufferAlinhado> buffers(equipe.tamanho());
    const auto pedacos =
        static_cast<std::size_t>((setores + kSetoresPorLeitura - 1) / kSetoresPorLeitura);
    std::vector<std::vector<SetorComProblema>> porPedaco(pedacos);
    paralelo::repartePedacos(equipe, pedacos, [&](std::size_t parte, std::size_t pedaco) {
        if (!buffers[parte]) buffers[parte] = funcoes::bufferAlinhado(kBytesPorLeitura);
        unsigned char* bloco = buffers[parte].get();
        const std::int64_t primeiro = static_cast<std::int64_t>(pedaco) * kSetoresPorLeitura;
        const std::int64_t n = std::min(kSetoresPorLeitura, setores - primeiro);
        imagem.le(primeiro * kSetorBruto, reinterpret_cast<char*>(bloco), n * kSetorBruto);
        for (std::int64_t k = 0; k < n; ++k)
            if (const Verificacao v = verifica(bloco + k * kSetor); !v.valida())
                porPedaco[pedaco].push_back({primeiro + k, v});
    });
    std::vector<SetorComProblema> problemas;
    for (auto& pedaco : porPedaco)
        problemas.insert(problemas.end(), pedaco.begin(), pedaco.end());
    return problemas;
}

namespace {

// Where a recomputation may change a sector: from the first byte of a Mode 1 EDC on (the
// guarantee above), so the bytes before it are never compared.
constexpr std::size_t kInicioDerivado = kEdcModo1;

// The span of a sector's derived bytes (n from raw position `posicao`) from the first that
// `agora` changes to the last, with its bytes from `antes`: one run, whatever lies between, so
// that the pass's record of what it kept holds one entry per changed sector.
diario::Trecho trechoMudado(std::int64_t posicao, const unsigned char* antes,
                            const unsigned char* agora, std::size_t n) {
    std::size_t de = 0, ate = n;
    while (antes[de] == agora[de])
        ++de;
    while (antes[ate - 1] == agora[ate - 1])
        --ate;
    return {posicao + static_cast<std::int64_t>(de),
            std::string(reinterpret_cast<const char*>(antes + de), ate - de)};
}

// The sectors a correction goes over: an ascending list without repeats, or a range.
struct Setores {
    const std::int64_t* lista = nullptr;  // none for the range from `primeiro`
    std::int64_t primeiro = 0;
    std::size_t n = 0;
    std::int64_t operator[](std::size_t i) const {
        return lista ? lista[i] : primeiro + static_cast<std::int64_t>(i);
    }
};

// A changed sector of a piece: its place in the piece, and the bytes it had where it changed.
struct Mudado {
    std::size_t indice;
    diario::Trecho trecho;
};

// A piece of sectors recomputed, with its changes: its buffer holds the new sectors.
struct Recalculado {
    std::size_t pedaco;
    funcoes::BufferAlinhado bytes;
    std::vector<Mudado> mudados;
};

// A correction's work. The team takes pieces of sectors over the whole range, each thread the
// next one free, reads and recomputes it in a buffer of its own, so that no thread waits for
// another while it computes. Only the writes keep an order: the pieces done are taken in
// ascending order, whichever thread ends the first one not yet taken, and their changed sectors
// go out a batch at a time (the changed bytes to the journal, synced, then each run of
// consecutive changed sectors over the old ones in one write) while the others go on
// computing. A piece with changes keeps its buffer until it is written, and the buffers are
// few, so memory does not grow with the image.
class Correcao {
public:
    Correcao(funcoes::ArquivoIso& imagem, Setores setores, const funcoes::Progresso& progresso)
        : imagem_(imagem),
          setores_(setores),
          pedacos_((setores.n + kSetoresPorPedaco - 1) / kSetoresPorPedaco),
          progresso_(progresso),
          equipe_(partesPara(static_cast<std::int64_t>(setores.n))),
          maximoDeBuffers_(equipe_.tamanho() + kPedacosPorLote),
          feitos_(kAdiante, false) {}

    // How many sectors it rewrote. A failure ends the pass, which puts back what it wrote.
    std::size_t executa() {
        equipe_.executa([&](std::size_t) { trabalha(); });
        if (falha_) imagem_.falhaNaPassagem(falha_);
        return reescritos_;
    }

private:
    static constexpr std::size_t kSetoresPorPedaco = 64;  // 150 KB: the buffer stays in cache
    // The pieces a batch spans at most: a correction that changes every sector syncs its
    // journal about once per 7,680 sectors.
    static constexpr std::size_t kPedacosPorLote = 120;
    // How far past the first piece not done the others may go.
    static constexpr std::size_t kAdiante = 1 << 14;

    using Trava = std::unique_lock<std::mutex>;

    // A thread's part. Whatever fails (a read, a write, the progress told) stops every thread,
    // and the failure of the lowest piece is the one raised.
    void trabalha() {
        funcoes::BufferAlinhado bytes;
        std::size_t pedaco = 0;
        try {
            for (bool novoBuffer = false;;) {
                {
                    Trava trava(trava_);
                    if (!tomaPedaco(trava, bytes, pedaco, novoBuffer)) return;
                }
                if (novoBuffer) bytes = funcoes::bufferAlinhado(kSetoresPorPedaco * kSetor);
                std::vector<Mudado> mudados;
                recalcula(pedaco, bytes.get(), mudados);
                Trava trava(trava_);
                feitos_[pedaco % kAdiante] = true;
                if (!mudados.empty())
                    comMudancas_.push_back({pedaco, std::move(bytes), std::move(mudados)});
                if (!escrevendo_) avanca(trava);
            }
        } catch (...) {
            Trava trava(trava_);
            falhou(pedaco, std::current_exception());
        }
    }

    // The next piece, and a buffer for it (one of the free ones, or `novoBuffer`: one more to
    // make); false when there is none to do (all taken, or a failure). Waits while the pieces
    // done ahead or the buffers are at their limit.
    bool tomaPedaco(Trava& trava, funcoes::BufferAlinhado& bytes, std::size_t& pedaco,
                    bool& novoBuffer) {
        for (;;) {
            if (falha_ || proximo_ >= pedacos_) return false;
            const bool haBuffer = bytes || !livres_.empty() || buffers_ < maximoDeBuffers_;
            if (haBuffer && proximo_ < entregues_ + kAdiante) break;
            if (!escrevendo_ && loteDevido()) {
                avanca(trava);
                continue;
            }
            mudou_.wait(trava);
        }
        pedaco = proximo_++;
        novoBuffer = !bytes && livres_.empty();
        if (novoBuffer) {
            ++buffers_;
        } else if (!bytes) {
            bytes = std::move(livres_.back());
            livres_.pop_back();
        }
        return true;
    }

    void falhou(std::size_t pedaco, std::exception_ptr erro) {
        if (!falha_ || pedaco < pedacoDaFalha_) {
            falha_ = erro;
            pedacoDaFalha_ = pedaco;
        }
        mudou_.notify_all();
    }

    // Reads the piece's sectors into `bytes` and recomputes them in place, keeping each changed
    // one's old bytes where it changed.
    void recalcula(std::size_t pedaco, unsigned char* bytes, std::vector<Mudado>& mudados) const {
        const std::size_t de = pedaco * kSetoresPorPedaco;
        const std::size_t ate = std::min(setores_.n, de + kSetoresPorPedaco);
        {
            std::shared_lock leitura(arquivo_);
            for (std::size_t i = de; i < ate;) {
                std::size_t j = i + 1;  // a run of consecutive sectors, read at once
                while (j < ate && setores_[j] == setores_[j - 1] + 1)
                    ++j;
                imagem_.le(setores_[i] * kSetorBruto,
                           reinterpret_cast<char*>(bytes + (i - de) * kSetor),
                           static_cast<std::int64_t>(j - i) * kSetorBruto);
                i = j;
            }
        }
        for (std::size_t k = 0; k < ate - de; ++k) {
            unsigned char* s = bytes + k * kSetor;
            // A sector whose checks pass would be recomputed into the same bytes.
            if (verifica(s).valida()) continue;
            unsigned char antes[kSetor - kInicioDerivado];
            std::memcpy(antes, s + kInicioDerivado, sizeof antes);
            if (edc::recalcula(s) && std::memcmp(antes, s + kInicioDerivado, sizeof antes) != 0)
                mudados.push_back({k, trechoMudado(setores_[de + k] * kSetorBruto + kInicioDerivado,
                                                   antes, s + kInicioDerivado, sizeof antes)});
        }
    }

    bool semBuffers() const { return livres_.empty() && buffers_ >= maximoDeBuffers_; }
    bool loteDevido() const {
        return !lote_.empty() && (entregues_ - inicioDoLote_ >= kPedacosPorLote ||
                                  entregues_ == pedacos_ || semBuffers());
    }

    // The one thread that writes, while the others compute: takes the pieces done in order
    // into the batch, writes the batch whenever it is due and tells the progress, until
    // nothing more is due. What other threads end meanwhile is taken before it stops.
    void avanca(Trava& trava) {
        escrevendo_ = true;
        for (;;) {
            tomaEmOrdem();
            if (falha_) break;
            if (loteDevido()) {
                std::vector<Recalculado> lote = std::move(lote_);
                lote_.clear();
                trava.unlock();
                try {
                    grava(lote);
                } catch (...) {
                    trava.lock();
                    falhou(lote.front().pedaco, std::current_exception());
                    break;
                }
                trava.lock();
                for (Recalculado& r : lote)
                    livres_.push_back(std::move(r.bytes));
                mudou_.notify_all();
            } else if (progresso_ && entregues_ > mostrados_ &&
                       (entregues_ == pedacos_ || entregues_ >= mostrados_ + kPedacosPorLote)) {
                mostrados_ = entregues_;
                const auto feitos = std::min(setores_.n, entregues_ * kSetoresPorPedaco);
                trava.unlock();
                progresso_(static_cast<std::int64_t>(feitos),
                           static_cast<std::int64_t>(setores_.n));
                trava.lock();
            } else {
                break;
            }
        }
        escrevendo_ = false;
        mudou_.notify_all();
    }

    // The pieces done from the first not taken on, in order, into the batch.
    void tomaEmOrdem() {
        const std::size_t antes = entregues_;
        for (; entregues_ < pedacos_ && feitos_[entregues_ % kAdiante]; ++entregues_) {
            feitos_[entregues_ % kAdiante] = false;
            const auto comMudanca =
                std::find_if(comMudancas_.begin(), comMudancas_.end(),
                             [&](const Recalculado& r) { return r.pedaco == entregues_; });
            if (comMudanca == comMudancas_.end()) continue;
            if (lote_.empty()) inicioDoLote_ = entregues_;
            lote_.push_back(std::move(*comMudanca));
            comMudancas_.erase(comMudanca);
        }
        if (entregues_ != antes) mudou_.notify_all();
    }

    // The batch's changed sectors, in ascending order: each run of consecutive ones in a
    // piece in one write, after the journal keeps their changed bytes.
    void grava(std::vector<Recalculado>& lote) {
        std::vector<funcoes::ArquivoIso::Reescrita> reescritas;
        std::size_t reescritos = 0;
        for (Recalculado& r : lote) {
            const std::size_t de = r.pedaco * kSetoresPorPedaco;
            std::size_t inicio = 0, fim = 0;  // the piece's sectors of the run being made
            for (std::size_t m = 0; m < r.mudados.size(); ++m) {
                const std::size_t k = r.mudados[m].indice;
                if (m == 0 || fim != k || setores_[de + k] != setores_[de + k - 1] + 1) {
                    reescritas.push_back({setores_[de + k] * kSetorBruto, {}, {}});
                    inicio = k;
                }
                fim = k + 1;
                auto& reescrita = reescritas.back();
                reescrita.novos = std::string_view(
                    reinterpret_cast<const char*>(r.bytes.get()) + inicio * kSetor,
                    (fim - inicio) * kSetor);
                reescrita.mudancas.push_back(std::move(r.mudados[m].trecho));
            }
            reescritos += r.mudados.size();
        }
        // No read of the file while it changes: simulated writes change what reads see.
        std::unique_lock escrita(arquivo_);
        imagem_.reescreve(reescritas);
        reescritos_ += reescritos;
    }

    funcoes::ArquivoIso& imagem_;
    const Setores setores_;
    const std::size_t pedacos_;
    const funcoes::Progresso progresso_;
    paralelo::Equipe equipe_;
    // The team's and a whole batch's: while a batch is written the others go on until they
    // need one more (a correction that changes every sector is bound by its writes anyway).
    const std::size_t maximoDeBuffers_;
    mutable std::shared_mutex arquivo_;  // reads share it, the writes hold it alone

    std::mutex trava_;  // for all below
    std::condition_variable mudou_;
    std::size_t proximo_ = 0;    // the next piece to take
    std::size_t entregues_ = 0;  // the pieces before it are done and in the batch or written
    std::vector<bool> feitos_;   // pieces done, not yet taken in order, by piece % kAdiante
    std::vector<Recalculado> comMudancas_;  // those of them with changes
    std::vector<Recalculado> lote_;         // pieces with changes taken in order, not written
    std::size_t inicioDoLote_ = 0;
    bool escrevendo_ = false;  // a thread is in avanca
    std::vector<funcoes::BufferAlinhado> livres_;
    std::size_t buffers_ = 0;  // made so far, the free ones included
    std::size_t mostrados_ = 0;
    std::size_t reescritos_ = 0;
    std::exception_ptr falha_;
    std::size_t pedacoDaFalha_ = 0;
};

}  // namespace

std::size_t corrigeSetores(funcoes::ArquivoIso& imagem, const std::vector<std::int64_t>& setores) {
    const std::int64_t total = imagem.tamanho() / kSetorBruto;
    std::vector<std::int64_t> lista;
    for (std::int64_t s : setores)
        if (s >= 0 && s < total) lista.push_back(s);
    std::sort(lista.begin(), lista.end());
    lista.erase(std::unique(lista.begin(), lista.end()), lista.end());

    funcoes::Passagem passagem(imagem);
    const std::size_t reescritos =
        Correcao(imagem, {lista.data(), 0, lista.size()}, {}).executa();
    passagem.conclui();
    return reescritos;
}

std::size_t corrigeFaixa(funcoes::ArquivoIso& imagem, std::int64_t primeiro, std::int64_t ultimo,
                         const funcoes::Progresso& progresso) {
    const std::int64_t total = imagem.tamanho() / kSetorBruto;
    primeiro = std::max<std::int64_t>(primeiro, 0);
    ultimo = std::min(ultimo, total - 1);
    funcoes::Passagem passagem(imagem);
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, ultimo - primeiro + 1));
    const std::size_t reescritos = Correcao(imagem, {nullptr, primeiro, n}, progresso).executa();
    passagem.conclui();
    return reescritos;
}

}  // namespace edc
