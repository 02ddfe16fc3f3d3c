#include "disco/diario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/chamadas.h"
#include "disco/somas.h"

namespace diario {
namespace {

using chamadas::Alvo;

constexpr std::size_t kTamanhoAssinatura = 16;  // without the terminator
constexpr char kAssinatura[] = "REMENDO-DIARIO-2";
// The journal of a pass that grows the image: its header ends with the size to cut back to.
constexpr char kAssinaturaV3[] = "REMENDO-DIARIO-3";
constexpr char kAssinaturaV1[] = "REMENDO-DIARIO-1";
constexpr std::size_t kCabecalho = 48;
constexpr std::size_t kCabecalhoV1 = 32;
constexpr char kLote[] = "LOTE";
constexpr std::size_t kCabecalhoDoLote = 8;  // "LOTE" and the count
constexpr std::size_t kTamanhoDaPeca = 16;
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

[[noreturn]] void falhaNoDiario(const std::string& caminho, int erro) {
    throw funcoes::Erro(mensagens::formata(mensagens::kDiarioNaoGravado,
                                           {caminho, funcoes::mensagemDoSistema(erro)}));
}

[[noreturn]] void recusa(const std::string& caminho) {
    throw funcoes::Erro(mensagens::formata(mensagens::kDiarioRecusado, {caminho}));
}

[[noreturn]] void recusaDeOutra(const std::string& caminho, std::string_view motivo) {
    throw funcoes::Erro(
        mensagens::formata(mensagens::kDiarioDeOutraIso, {caminho, std::string(motivo)}));
}

void escreveTudo(int fd, std::string_view bytes, std::int64_t posicao, const std::string& caminho) {
    while (!bytes.empty()) {
        const ssize_t n = chamadas::pwrite(Alvo::Diario, fd, bytes.data(), bytes.size(), posicao);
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

// The batches of a journal from `p` on, into `conteudo`: each whole batch whose sum matches; a
// torn last batch was never written to the image. Refuses runs and pieces outside an image of
// `tamanho` bytes, and a broken batch with more after it.
void leLotes(std::string_view dados, std::size_t p, std::int64_t tamanho, int versao,
             const std::string& caminho, Conteudo& conteudo) {
    const auto foraDaImagem = [&](std::int64_t posicao, std::uint64_t n) {
        return posicao < 0 || n > static_cast<std::uint64_t>(tamanho) ||
               static_cast<std::uint64_t>(posicao) > static_cast<std::uint64_t>(tamanho) - n;
    };
    while (p < dados.size()) {
        const std::size_t inicio = p;
        if (dados.size() - p < 8 || dados.substr(p, 4) != "LOTE") break;
        const std::uint64_t quantos = inteiro(dados.substr(p + 4, 4));
        p += 8;
        std::vector<Trecho> doLote;
        std::vector<Peca> pecas;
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
            if (foraDaImagem(posicao, n)) recusa(caminho);
            doLote.push_back({posicao, std::string(dados.substr(p, n))});
            p += n;
        }
        if (completo && versao >= 2) {
            if (dados.size() - p < 4) {
                completo = false;
            } else {
                const std::uint64_t nPecas = inteiro(dados.substr(p, 4));
                p += 4;
                if ((dados.size() - p) / kTamanhoDaPeca < nPecas) {
                    completo = false;
                } else {
                    for (std::uint64_t k = 0; k < nPecas; ++k, p += kTamanhoDaPeca) {
                        const Peca peca{
                            static_cast<std::int64_t>(inteiro(dados.substr(p, 8))),
                            static_cast<std::int64_t>(inteiro(dados.substr(p + 8, 4))),
                            static_cast<std::uint32_t>(inteiro(dados.substr(p + 12, 4)))};
                        if (foraDaImagem(peca.posicao, static_cast<std::uint64_t>(peca.tamanho)))
                            recusa(caminho);
                        pecas.push_back(peca);
                    }
                }
            }
        }
        if (!completo || dados.size() - p < 4) break;  // torn: none of it was written
        if (inteiro(dados.substr(p, 4)) != crc(dados.substr(inicio, p - inicio))) {
            if (p + 4 < dados.size()) recusa(caminho);  // a broken batch with more after it
            break;                                      // the last one, torn
        }
        p += 4;
        for (Trecho& t : doLote)
            conteudo.trechos.push_back(std::move(t));
        conteudo.pecas.insert(conteudo.pecas.end(), pecas.begin(), pecas.end());
    }
}

}  // namespace

std::uint32_t crc(std::string_view bytes) {
    return somas::crc32(0, bytes.data(), bytes.size());
}

std::string caminhoDo(const std::string& imagem) {
    return imagem + ".remendo-diario";
}

bool existe(const std::string& imagem) {
    struct stat info {};
    return ::lstat(caminhoDo(imagem).c_str(), &info) == 0;
}

Escritor::Escritor(const std::string& imagem, const Identidade& identidade)
    : caminho_(caminhoDo(imagem)), identidade_(identidade) {
    // A journal that cannot be made stops the pass before it writes anything.
    const auto nadaGravado = [&](int erro) {
        throw funcoes::Erro(mensagens::formata(mensagens::kDiarioNaoGravado,
                                               {caminho_, funcoes::mensagemDoSistema(erro)}) +
                            std::string(mensagens::kIsoComoEstava));
    };
    fd_ = ::open(caminho_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (errno == EEXIST) recusa(caminho_);
        nadaGravado(errno);
    }
    const std::string inicio = cabecalho();
    int erro = 0;
    for (std::size_t feitos = 0; erro == 0 && feitos < inicio.size();) {
        const ssize_t n = chamadas::pwrite(Alvo::Diario, fd_, inicio.data() + feitos,
                                           inicio.size() - feitos, static_cast<off_t>(feitos));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            erro = n < 0 ? errno : ENOSPC;
        else
            feitos += static_cast<std::size_t>(n);
    }
    if (erro != 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(caminho_.c_str());
        nadaGravado(erro);
    }
    // Not synced yet: nothing of the image changes before the first sync, which makes the
    // header durable with what follows it (a journal without its header reads as finished).
    inicioDosLotes_ = fim_ = kCabecalho;
}

Escritor::~Escritor() {
    if (fd_ >= 0) ::close(fd_);
}

std::string Escritor::cabecalho() const {
    const bool cresce = tamanhoOriginal_ >= 0;
    std::string bytes(cresce ? kAssinaturaV3 : kAssinatura, kTamanhoAssinatura);
    acrescentaInteiro(bytes, static_cast<std::uint64_t>(identidade_.tamanho), 8);
    acrescentaInteiro(bytes, identidade_.dispositivo, 8);
    acrescentaInteiro(bytes, identidade_.inode, 8);
    acrescentaInteiro(bytes, cresce ? static_cast<std::uint64_t>(tamanhoOriginal_) : 0, 8);
    return bytes;
}

void Escritor::permiteCrescer(std::int64_t ate) {
    if (ate <= identidade_.tamanho) return;
    if (tamanhoOriginal_ < 0) tamanhoOriginal_ = identidade_.tamanho;
    identidade_.tamanho = ate;
    // The header lies in the journal's first block, which a write cut short leaves whole: the
    // journal reads as the old one or as the new one, never as a mix.
    escreveTudo(fd_, cabecalho(), 0, caminho_);
    // One sync makes it durable together with the batch being made, when there is one.
    if (emLote_)
        sincroniza();
    else
        sincronizaArquivo();
}

void Escritor::sincronizaArquivo() {
    if (chamadas::fdatasync(Alvo::Diario, fd_) != 0) falhaNoDiario(caminho_, errno);
    // The folder's entry of the new journal reaches the disk before anything it guards changes.
    if (!pastaSincronizada_) sincronizaPasta(caminho_);
    pastaSincronizada_ = true;
}

void Escritor::comecaLote() {
    if (emLote_) return;
    emLote_ = true;
    inicioDoLote_ = fim_;
    gravadosDoLote_ = 0;
    crcDoResto_ = 0;
    lote_.append(kLote, 4);
    acrescentaInteiro(lote_, kContaProvisoria, 4);
}

void Escritor::acrescenta(std::int64_t posicao, std::string_view bytes) {
    comecaLote();
    acrescentaInteiro(lote_, static_cast<std::uint64_t>(posicao), 8);
    acrescentaInteiro(lote_, bytes.size(), 8);
    lote_.append(bytes);
    ++trechosNoLote_;
    if (lote_.size() >= kParteDoLote) despeja();
}

void Escritor::anuncia(std::int64_t posicao, std::string_view novos) {
    comecaLote();
    while (!novos.empty()) {
        const std::int64_t fimDoBloco = (posicao / kBlocoInteiro + 1) * kBlocoInteiro;
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(fimDoBloco - posicao, static_cast<std::int64_t>(novos.size())));
        acrescentaInteiro(pecas_, static_cast<std::uint64_t>(posicao), 8);
        acrescentaInteiro(pecas_, n, 4);
        acrescentaInteiro(pecas_, crc(novos.substr(0, n)), 4);
        ++pecasNoLote_;
        novos.remove_prefix(n);
        posicao += static_cast<std::int64_t>(n);
    }
}

void Escritor::despeja() {
    escreveTudo(fd_, lote_, inicioDoLote_ + gravadosDoLote_, caminho_);
    // The sum of everything after the count, which is known only at the end.
    const std::string_view resto =
        std::string_view(lote_).substr(gravadosDoLote_ == 0 ? kCabecalhoDoLote : 0);
    crcDoResto_ = somas::crc32(static_cast<std::uint32_t>(crcDoResto_), resto.data(), resto.size());
    gravadosDoLote_ += static_cast<std::int64_t>(lote_.size());
    lote_.clear();
}

void Escritor::sincroniza() {
    if (!emLote_) return;
    acrescentaInteiro(lote_, pecasNoLote_, 4);
    lote_ += pecas_;
    despeja();
    std::string cabecalho(kLote, 4);
    acrescentaInteiro(cabecalho, trechosNoLote_, 4);
    escreveTudo(fd_, cabecalho, inicioDoLote_, caminho_);
    const auto tamanhoDoResto = static_cast<z_off_t>(gravadosDoLote_) - kCabecalhoDoLote;
    std::string soma;
    acrescentaInteiro(soma, crc32_combine(crc(cabecalho), crcDoResto_, tamanhoDoResto), 4);
    escreveTudo(fd_, soma, inicioDoLote_ + gravadosDoLote_, caminho_);
    sincronizaArquivo();
    fim_ = inicioDoLote_ + gravadosDoLote_ + 4;
    emLote_ = false;
    trechosNoLote_ = 0;
    pecas_.clear();
    pecasNoLote_ = 0;
}

std::vector<Trecho> Escritor::guardados() {
    // A header that a `conclui` zeroed is made whole again first, so that the journal that a
    // rollback cut short leaves is still read as one.
    if (cabecalhoZerado_) {
        escreveTudo(fd_, cabecalho(), 0, caminho_);
        if (chamadas::fdatasync(Alvo::Diario, fd_) != 0) falhaNoDiario(caminho_, errno);
        cabecalhoZerado_ = false;
    }
    std::string dados(static_cast<std::size_t>(fim_ - inicioDosLotes_), '\0');
    for (std::size_t lidos = 0; lidos < dados.size();) {
        const ssize_t n = ::pread(fd_, dados.data() + lidos, dados.size() - lidos,
                                  inicioDosLotes_ + static_cast<std::int64_t>(lidos));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) recusa(caminho_);
        lidos += static_cast<std::size_t>(n);
    }
    Conteudo conteudo;
    leLotes(dados, 0, identidade_.tamanho, 2, caminho_, conteudo);
    return std::move(conteudo.trechos);
}

void Escritor::conclui() {
    cabecalhoZerado_ = true;
    escreveTudo(fd_, std::string(kCabecalho, '\0'), 0, caminho_);
    if (chamadas::fdatasync(Alvo::Diario, fd_) != 0) falhaNoDiario(caminho_, errno);
    ::close(fd_);
    fd_ = -1;
    // Its folder is not synced: a journal whose removal did not reach the disk reads as
    // finished, by its zeroed header, and the next opening removes it.
    ::unlink(caminho_.c_str());
}

void Escritor::descarta() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Without a batch, nothing was synced but a header: a journal whose removal did not reach
    // the disk reads as finished, and the next opening removes it, so the folder is not synced.
    ::unlink(caminho_.c_str());
}

Estado le(const std::string& imagem, const Identidade& identidade, Conteudo& conteudo) {
    conteudo = {};
    const std::string caminho = caminhoDo(imagem);
    // Never a link, and never waiting on a pipe: anything but a plain file is refused unread.
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Estado::Nenhum;
        if (errno == ELOOP)
            throw funcoes::Erro(mensagens::formata(mensagens::kDiarioNaoEArquivo, {caminho}));
        recusa(caminho);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw funcoes::Erro(mensagens::formata(mensagens::kDiarioNaoEArquivo, {caminho}));
    }
    std::string dados;
    char bloco[1 << 16];
    for (ssize_t n; (n = ::read(fd, bloco, sizeof bloco)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            recusa(caminho);
        }
        dados.append(bloco, static_cast<std::size_t>(n));
    }
    ::close(fd);

    // Torn before anything was kept, or finished.
    if (dados.size() < kCabecalhoV1) return Estado::Concluido;
    const std::string_view assinatura = std::string_view(dados).substr(0, kTamanhoAssinatura);
    const int versao = assinatura == std::string_view(kAssinaturaV3, kTamanhoAssinatura)   ? 3
                       : assinatura == std::string_view(kAssinatura, kTamanhoAssinatura)   ? 2
                       : assinatura == std::string_view(kAssinaturaV1, kTamanhoAssinatura) ? 1
                                                                                           : 0;
    const std::size_t tamanhoDoCabecalho = versao == 1 ? kCabecalhoV1 : kCabecalho;
    const std::string_view cabecalho =
        std::string_view(dados).substr(0, std::min(dados.size(), tamanhoDoCabecalho));
    if (cabecalho.find_first_not_of('\0') == std::string_view::npos) return Estado::Concluido;
    if (versao == 0) recusa(caminho);
    if (dados.size() < tamanhoDoCabecalho) return Estado::Concluido;  // torn at its start
    const std::uint64_t tamanho = inteiro(cabecalho.substr(16, 8));
    const auto agora = static_cast<std::uint64_t>(identidade.tamanho);
    if (versao == 3) {
        // A pass that grew the image: its size lies from the one it had up to the one it grew
        // to, wherever the pass stopped.
        const std::uint64_t original = inteiro(cabecalho.substr(40, 8));
        if (original > tamanho || agora < original || agora > tamanho)
            recusaDeOutra(caminho, mensagens::kOutroTamanho);
        conteudo.tamanhoOriginal = static_cast<std::int64_t>(original);
    } else if (tamanho != agora) {
        recusaDeOutra(caminho, mensagens::kOutroTamanho);
    }
    if (versao >= 2 && (inteiro(cabecalho.substr(24, 8)) != identidade.dispositivo ||
                        inteiro(cabecalho.substr(32, 8)) != identidade.inode))
        recusaDeOutra(caminho, mensagens::kOutroArquivo);

    conteudo.versao = versao;
    leLotes(dados, tamanhoDoCabecalho, static_cast<std::int64_t>(tamanho), versao, caminho,
            conteudo);
    // Without a whole batch, nothing of the image was overwritten; an image that grew is still
    // to be cut back.
    return conteudo.trechos.empty() && conteudo.tamanhoOriginal < 0 ? Estado::Concluido
                                                                    : Estado::Pendente;
}

void remove(const std::string& imagem) {
    ::unlink(caminhoDo(imagem).c_str());
    sincronizaPasta(imagem);
}

std::vector<std::pair<std::int64_t, std::int64_t>> diferencas(std::int64_t posicao,
                                                              std::string_view antes,
                                                              std::string_view agora) {
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    const std::size_t n = std::min(antes.size(), agora.size());
    for (std::size_t k = 0; k < n;) {
        if (antes[k] == agora[k]) {
            ++k;
            continue;
        }
        const std::size_t de = k;
        while (k < n && antes[k] != agora[k])
            ++k;
        runs.emplace_back(posicao + static_cast<std::int64_t>(de),
                          posicao + static_cast<std::int64_t>(k));
    }
    if (agora.size() != antes.size())
        runs.emplace_back(
            posicao + static_cast<std::int64_t>(n),
            posicao + static_cast<std::int64_t>(std::max(antes.size(), agora.size())));
    return runs;
}

bool cobertos(std::vector<std::pair<std::int64_t, std::int64_t>> faltam,
              std::vector<std::pair<std::int64_t, std::int64_t>> cobertos) {
    // The covered runs made disjoint, in order.
    std::sort(cobertos.begin(), cobertos.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> uniao;
    for (const auto& c : cobertos) {
        if (!uniao.empty() && c.first <= uniao.back().second)
            uniao.back().second = std::max(uniao.back().second, c.second);
        else
            uniao.push_back(c);
    }
    for (const auto& [de, ate] : faltam) {
        auto c = std::upper_bound(uniao.begin(), uniao.end(),
                                  std::pair{de, std::numeric_limits<std::int64_t>::max()});
        if (c == uniao.begin() || std::prev(c)->second < ate) return false;
    }
    return true;
}

}  // namespace diario
