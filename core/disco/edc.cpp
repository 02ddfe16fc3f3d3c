#include "disco/edc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <numeric>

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

// A changed sector of a block: its place in the block, and the bytes it had where it changed.
struct Mudado {
    std::size_t indice;
    diario::Trecho trecho;
};

// A correction's work, a block of sectors at a time so that memory does not grow with the
// image: the team recomputes the block's sectors a piece at a time, in place in one buffer,
// then the changed bytes go to the journal, synced, and each run of consecutive changed sectors
// over the old ones in one write.
class Correcao {
public:
    Correcao(funcoes::ArquivoIso& imagem, std::int64_t setores)
        : imagem_(imagem),
          equipe_(partesPara(setores)),
          porBloco_(equipe_.tamanho() * kSetoresPorLeitura),
          bytes_(funcoes::bufferAlinhado(porBloco_ * kSetor)) {}

    std::size_t setoresPorBloco() const { return porBloco_; }

    // The block's sectors (ascending, each once, at most setoresPorBloco()); how many were
    // rewritten. A failure to read ends the pass, which puts back the blocks before it.
    std::size_t corrige(const std::vector<std::int64_t>& bloco) {
        const std::size_t pedacos = (bloco.size() + kSetoresPorPedaco - 1) / kSetoresPorPedaco;
        porPedaco_.assign(pedacos, {});
        try {
            paralelo::repartePedacos(equipe_, pedacos,
                           [&](std::size_t, std::size_t p) { recalculaPedaco(bloco, p); });
        } catch (...) {
            imagem_.falhaNaPassagem(std::current_exception());
        }
        std::vector<funcoes::ArquivoIso::Reescrita> reescritas;
        std::size_t reescritos = 0;
        std::size_t inicio = 0, fim = 0;  // the block's sectors of the run being made
        for (auto& pedaco : porPedaco_)
            for (Mudado& mudado : pedaco) {
                ++reescritos;
                const std::size_t k = mudado.indice;
                if (reescritas.empty() || fim != k || bloco[k] != bloco[k - 1] + 1) {
                    reescritas.push_back({bloco[k] * kSetorBruto, {}, {}});
                    inicio = k;
                }
                fim = k + 1;
                auto& r = reescritas.back();
                r.novos =
                    std::string_view(reinterpret_cast<const char*>(bytes_.get()) + inicio * kSetor,
                                     (fim - inicio) * kSetor);
                r.mudancas.push_back(std::move(mudado.trecho));
            }
        imagem_.reescreve(reescritas);
        return reescritos;
    }

private:
    static constexpr std::size_t kSetoresPorPedaco = 64;

    void recalculaPedaco(const std::vector<std::int64_t>& bloco, std::size_t pedaco) {
        const std::size_t de = pedaco * kSetoresPorPedaco;
        const std::size_t ate = std::min(bloco.size(), de + kSetoresPorPedaco);
        for (std::size_t i = de; i < ate;) {
            std::size_t j = i + 1;  // a run of consecutive sectors, read at once
            while (j < ate && bloco[j] == bloco[j - 1] + 1)
                ++j;
            imagem_.le(bloco[i] * kSetorBruto, reinterpret_cast<char*>(bytes_.get() + i * kSetor),
                       static_cast<std::int64_t>(j - i) * kSetorBruto);
            i = j;
        }
        for (std::size_t k = de; k < ate; ++k) {
            unsigned char* s = bytes_.get() + k * kSetor;
            unsigned char antes[kSetor - kInicioDerivado];
            std::memcpy(antes, s + kInicioDerivado, sizeof antes);
            if (recalcula(s) && std::memcmp(antes, s + kInicioDerivado, sizeof antes) != 0)
                porPedaco_[pedaco].push_back(
                    {k, trechoMudado(bloco[k] * kSetorBruto + kInicioDerivado, antes,
                                     s + kInicioDerivado, sizeof antes)});
        }
    }

    funcoes::ArquivoIso& imagem_;
    paralelo::Equipe equipe_;
    std::size_t porBloco_;
    funcoes::BufferAlinhado bytes_;
    std::vector<std::vector<Mudado>> porPedaco_;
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
    Correcao correcao(imagem, static_cast<std::int64_t>(lista.size()));
    std::size_t reescritos = 0;
    for (std::size_t inicio = 0; inicio < lista.size(); inicio += correcao.setoresPorBloco()) {
        const std::size_t fim = std::min(lista.size(), inicio + correcao.setoresPorBloco());
        reescritos += correcao.corrige({lista.begin() + static_cast<std::ptrdiff_t>(inicio),
                                        lista.begin() + static_cast<std::ptrdiff_t>(fim)});
    }
    passagem.conclui();
    return reescritos;
}

std::size_t corrigeFaixa(funcoes::ArquivoIso& imagem, std::int64_t primeiro, std::int64_t ultimo) {
    const std::int64_t total = imagem.tamanho() / kSetorBruto;
    primeiro = std::max<std::int64_t>(primeiro, 0);
    ultimo = std::min(ultimo, total - 1);
    funcoes::Passagem passagem(imagem);
    Correcao correcao(imagem, std::max<std::int64_t>(0, ultimo - primeiro + 1));
    const auto porBloco = static_cast<std::int64_t>(correcao.setoresPorBloco());
    std::size_t reescritos = 0;
    std::vector<std::int64_t> bloco;
    for (std::int64_t inicio = primeiro; inicio <= ultimo; inicio += porBloco) {
        bloco.resize(static_cast<std::size_t>(std::min(porBloco, ultimo - inicio + 1)));
        std::iota(bloco.begin(), bloco.end(), inicio);
        reescritos += correcao.corrige(bloco);
    }
    passagem.conclui();
    return reescritos;
}

}  // namespace edc
