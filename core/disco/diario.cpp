#include "disco/diario.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/erro.h"
#include "base/mensagens.h"

namespace diario {
namespace {

constexpr char kAssinatura[] = "REMENDO-DIARIO-1";  // 16 bytes, without the terminator
constexpr std::size_t kTamanhoAssinatura = 16;
constexpr std::size_t kCabecalho = 32;
constexpr char kLote[] = "LOTE";
constexpr std::size_t kCabecalhoDoLote = 8;  // "LOTE" and the count
// The count that a batch has in the file until it is synced: more runs than any file holds,
// so that a batch cut short anywhere reads as torn.
constexpr std::uint32_t kContaProvisoria = 0xFFFFFFFF;
// A batch goes to the file a part at a time as it is made, so that its memory stays small.
constexpr std::size_t kParteDoLote = 1 << 20;

void acrescentaInteiro(std::string& saida, std::uint64_t valor, int bytes) {
    char bloco[8];
    for (int k = 0; k < bytes; ++k)
        bloco[k] = static_cast<char>((valor >> (8 * k)) & 0xFF);
    saida.append(bloco, static_cast<std::size_t>(bytes));
}

std::uint64_t inteiro(std::string_view bytes) {
    std::uint64_t valor = 0;
    for (std::size_t k = bytes.size(); k-- > 0;)
        valor = valor << 8 | static_cast<unsigned char>(bytes[k]);
    return valor;
}

std::uint32_t crc(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

[[noreturn]] void falhaNoDiario(const std::string& caminho, int erro) {
    throw funcoes::Erro(mensagens::formata(mensagens::kDiarioNaoGravado,
                                           {caminho, funcoes::mensagemDoSistema(erro)}));
}

[[noreturn]] void recusa(const std::string& caminho) {
    throw funcoes::Erro(mensagens::formata(mensagens::kDiarioRecusado, {caminho}));
}

void escreveTudo(int fd, std::string_view bytes, std::int64_t posicao, const std::string& caminho) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), posicao);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) falhaNoDiario(caminho, n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        posicao += n;
    }
}

// The folder's entry of a new or removed file reaches the disk too.
void sincronizaPasta(const std::string& caminho) {
    const std::string pasta = std::filesystem::path(caminho).parent_path().string();
    const int fd = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string caminhoDo(const std::string& imagem) {
    return imagem + ".remendo-diario";
}

Escritor::Escritor(const std::string& imagem, std::int64_t tamanho)
    : imagem_(imagem), caminho_(caminhoDo(imagem)) {
    fd_ = ::open(caminho_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (errno == EEXIST) recusa(caminho_);
        falhaNoDiario(caminho_, errno);
    }
    lote_.assign(kAssinatura, kTamanhoAssinatura);
    acrescentaInteiro(lote_, static_cast<std::uint64_t>(tamanho), 8);
    acrescentaInteiro(lote_, 0, 8);
    try {
        escreveTudo(fd_, lote_, 0, caminho_);
        if (::fsync(fd_) != 0) falhaNoDiario(caminho_, errno);
    } catch (...) {
        ::close(fd_);
        ::unlink(caminho_.c_str());
        throw;
    }
    sincronizaPasta(caminho_);
    lote_.clear();
    fim_ = kCabecalho;
}

Escritor::~Escritor() {
    if (fd_ >= 0) ::close(fd_);
}

void Escritor::acrescenta(std::int64_t posicao, std::string_view bytes) {
    if (!emLote_) {
        emLote_ = true;
        inicioDoLote_ = fim_;
        gravadosDoLote_ = 0;
        crcDoResto_ = crc32(0, nullptr, 0);
        lote_.append(kLote, 4);
        acrescentaInteiro(lote_, kContaProvisoria, 4);
    }
    acrescentaInteiro(lote_, static_cast<std::uint64_t>(posicao), 8);
    acrescentaInteiro(lote_, bytes.size(), 8);
    lote_.append(bytes);
    ++trechosNoLote_;
    if (lote_.size() >= kParteDoLote) despeja();
}

void Escritor::despeja() {
    escreveTudo(fd_, lote_, inicioDoLote_ + gravadosDoLote_, caminho_);
    // The sum of everything after the count, which is known only at the end.
    const std::string_view resto =
        std::string_view(lote_).substr(gravadosDoLote_ == 0 ? kCabecalhoDoLote : 0);
    crcDoResto_ = crc32(crcDoResto_, reinterpret_cast<const Bytef*>(resto.data()),
                        static_cast<uInt>(resto.size()));
    gravadosDoLote_ += static_cast<std::int64_t>(lote_.size());
    lote_.clear();
}

void Escritor::sincroniza() {
    if (!emLote_) return;
    despeja();
    std::string cabecalho(kLote, 4);
    acrescentaInteiro(cabecalho, trechosNoLote_, 4);
    escreveTudo(fd_, cabecalho, inicioDoLote_, caminho_);
    const auto tamanhoDoResto = static_cast<z_off_t>(gravadosDoLote_) - kCabecalhoDoLote;
    std::string soma;
    acrescentaInteiro(soma, crc32_combine(crc(cabecalho), crcDoResto_, tamanhoDoResto), 4);
    escreveTudo(fd_, soma, inicioDoLote_ + gravadosDoLote_, caminho_);
    if (::fdatasync(fd_) != 0) falhaNoDiario(caminho_, errno);
    fim_ = inicioDoLote_ + gravadosDoLote_ + 4;
    emLote_ = false;
    trechosNoLote_ = 0;
}

void Escritor::conclui() {
    escreveTudo(fd_, std::string(kCabecalho, '\0'), 0, caminho_);
    if (::fdatasync(fd_) != 0) falhaNoDiario(caminho_, errno);
    ::close(fd_);
    fd_ = -1;
    remove(imagem_);
}

Estado le(const std::string& imagem, std::int64_t tamanho, std::vector<Trecho>& trechos) {
    trechos.clear();
    const std::string caminho = caminhoDo(imagem);
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Estado::Nenhum;
        recusa(caminho);
    }
    std::string conteudo;
    char bloco[1 << 16];
    for (ssize_t n; (n = ::read(fd, bloco, sizeof bloco)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            recusa(caminho);
        }
        conteudo.append(bloco, static_cast<std::size_t>(n));
    }
    ::close(fd);

    if (conteudo.size() < kCabecalho) return Estado::Concluido;  // torn before anything was kept
    const std::string_view dados(conteudo);
    if (dados.substr(0, kCabecalho).find_first_not_of('\0') == std::string_view::npos)
        return Estado::Concluido;
    if (dados.substr(0, kTamanhoAssinatura) != std::string_view(kAssinatura, kTamanhoAssinatura) ||
        inteiro(dados.substr(16, 8)) != static_cast<std::uint64_t>(tamanho))
        recusa(caminho);

    // Each whole batch whose sum matches; a torn last batch was never written to the image.
    std::size_t p = kCabecalho;
    while (p < dados.size()) {
        const std::size_t inicio = p;
        if (dados.size() - p < 8 || dados.substr(p, 4) != "LOTE") break;
        const std::uint64_t quantos = inteiro(dados.substr(p + 4, 4));
        p += 8;
        std::vector<Trecho> doLote;
        bool completo = true;  // false when the file ends inside the batch
        for (std::uint64_t k = 0; k < quantos && completo; ++k) {
            if (dados.size() - p < 16) {
                completo = false;
                break;
            }
            const auto posicao = static_cast<std::int64_t>(inteiro(dados.substr(p, 8)));
            const std::uint64_t n = inteiro(dados.substr(p + 8, 8));
            p += 16;
            if (dados.size() - p < n) {
                completo = false;
                break;
            }
            if (posicao < 0 ||
                static_cast<std::uint64_t>(posicao) + n > static_cast<std::uint64_t>(tamanho))
                recusa(caminho);
            doLote.push_back({posicao, std::string(dados.substr(p, n))});
            p += n;
        }
        if (!completo || dados.size() - p < 4) break;  // torn: none of it was written
        if (inteiro(dados.substr(p, 4)) != crc(dados.substr(inicio, p - inicio))) {
            if (p + 4 < dados.size()) recusa(caminho);  // a broken batch with more after it
            break;                                      // the last one, torn
        }
        p += 4;
        for (Trecho& t : doLote)
            trechos.push_back(std::move(t));
    }
    // Without a whole batch, nothing of the image was overwritten.
    return trechos.empty() ? Estado::Concluido : Estado::Pendente;
}

void remove(const std::string& imagem) {
    ::unlink(caminhoDo(imagem).c_str());
    sincronizaPasta(imagem);
}

}  // namespace diario
