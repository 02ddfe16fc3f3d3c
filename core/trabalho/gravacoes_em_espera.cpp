#include "trabalho/gravacoes_em_espera.h"

#include <cerrno>
#include <cstring>

#include "base/erro.h"

namespace operacoes {

namespace {

// What is kept in memory before it goes to the file, and what is read back at a time.
constexpr std::size_t kEmMemoria = 256 * 1024;

// A write as it is kept: its position and its length (4 bytes each, in this machine's order),
// then its bytes.
constexpr std::size_t kCabeca = 8;

[[noreturn]] void falha() {
    throw funcoes::Erro(funcoes::mensagemDoSistema(errno ? errno : EIO));
}

void acrescentaCabeca(std::string& destino, std::int32_t posicao, std::uint32_t tamanho) {
    char cabeca[kCabeca];
    std::memcpy(cabeca, &posicao, 4);
    std::memcpy(cabeca + 4, &tamanho, 4);
    destino.append(cabeca, kCabeca);
}

struct Cabeca {
    std::int32_t posicao;
    std::uint32_t tamanho;
};
Cabeca leCabeca(const char* origem) {
    Cabeca c{};
    std::memcpy(&c.posicao, origem, 4);
    std::memcpy(&c.tamanho, origem + 4, 4);
    return c;
}

}  // namespace

void GravacoesEmEspera::acrescenta(std::int32_t posicao, std::string_view bytes) {
    acrescentaCabeca(memoria_, posicao, static_cast<std::uint32_t>(bytes.size()));
    memoria_.append(bytes);
    ++quantas_;
    if (memoria_.size() >= kEmMemoria) despeja();
}

void GravacoesEmEspera::despeja() {
    errno = 0;
    if (!arquivo_) arquivo_.reset(std::tmpfile());
    if (!arquivo_ ||
        std::fwrite(memoria_.data(), 1, memoria_.size(), arquivo_.get()) != memoria_.size())
        falha();
    memoria_.clear();
}

void GravacoesEmEspera::emLotes(std::size_t porLote, const std::function<void(const Lote&)>& cada) {
    if (arquivo_) {
        if (!memoria_.empty()) despeja();
        errno = 0;
        if (std::fflush(arquivo_.get()) != 0 || std::fseek(arquivo_.get(), 0, SEEK_SET) != 0)
            falha();
    }
    // The bytes of the writes: all in memory, or a batch's read from the file a piece at a
    // time, the start of the next batch after them.
    std::string lidos;
    const std::string& bytes = arquivo_ ? lidos : memoria_;
    std::size_t k = 0;
    struct Marca {
        std::int32_t posicao;
        std::size_t inicio;
        std::uint32_t tamanho;
    };
    std::vector<Marca> marcas;
    Lote lote;
    for (std::size_t entregues = 0; entregues < quantas_; entregues += lote.size()) {
        if (arquivo_) {
            lidos.erase(0, k);
            k = 0;
        }
        marcas.clear();
        while (marcas.size() < porLote && entregues + marcas.size() < quantas_) {
            if (bytes.size() - k >= kCabeca) {
                const Cabeca c = leCabeca(bytes.data() + k);
                if (bytes.size() - k - kCabeca >= c.tamanho) {
                    marcas.push_back({c.posicao, k + kCabeca, c.tamanho});
                    k += kCabeca + c.tamanho;
                    continue;
                }
            }
            if (!arquivo_) falha();  // cannot be: memory holds every write
            const std::size_t antes = lidos.size();
            lidos.resize(antes + kEmMemoria);
            errno = 0;
            const std::size_t n = std::fread(lidos.data() + antes, 1, kEmMemoria, arquivo_.get());
            lidos.resize(antes + n);
            if (n == 0) falha();  // the file holds fewer writes than it was given
        }
        lote.clear();
        for (const Marca& m : marcas)
            lote.push_back({m.posicao, std::string_view(bytes).substr(m.inicio, m.tamanho)});
        cada(lote);
    }
}

}  // namespace operacoes
