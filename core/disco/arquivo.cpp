/*
 * Replaces files through a locked temporary neighbour. `gravaInteiro` makes a Provisorio, which
 * checks its Destino and then has a Temporario sweep the folder and create the file; the caller
 * fills it by name and `publica` moves it into place. Escrita writes through a descriptor of its
 * own, while Temporario's descriptor only holds the lock. Sweeps and makers in different processes
 * agree through that lock and a comparison of device and inode.
 */
#include "disco/arquivo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/erro.h"
#include "base/mensagens.h"

namespace arquivo {
namespace {

[[noreturn]] void falha(const std::string& destino, int erro) {
    throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoGravadoPorque,
                                           {destino, funcoes::mensagemDoSistema(erro)}));
}

[[noreturn]] void recusa(std::string_view modelo, const std::string& caminho) {
    throw funcoes::Erro(mensagens::formata(modelo, {caminho}));
}

// Syncing acts on the file, not on one descriptor's writes, so a fresh descriptor also covers
// bytes written through one already closed. `destino` serves only the error message.
void sincroniza(const std::string& caminho, int modo, const std::string& destino) {
    const int fd = ::open(caminho.c_str(), modo | O_CLOEXEC);
    if (fd < 0) falha(destino, errno);
    const bool sincronizado = ::fsync(fd) == 0;
    // Saved before close, which may change errno.
    const int erro = errno;
    ::close(fd);
    if (!sincronizado) falha(destino, erro);
}

std::string pastaDe(const std::string& caminho) {
    // A bare name such as "a.bin" has no parent path, which means the current folder.
    const std::string pasta = std::filesystem::path(caminho).parent_path().string();
    return pasta.empty() ? "." : pasta;
}

// Device and inode identify a file whatever name leads to it. An empty `outro`, as when no
// catalogue is in use, matches nothing.
bool mesmo(const struct stat& a, const std::string& outro) {
    struct stat b {};
    return !outro.empty() && ::stat(outro.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// The destination, once more checked: a Provisorio refuses before the work of writing.
Destino verificado(Destino destino) {
    destino.verifica();
    return destino;
}

}  // namespace

Entrada entrada(std::string caminho) {
    return {std::move(caminho), mensagens::kEhUmaEntrada};
}

Destino::Destino(std::string caminho) : caminho_(std::move(caminho)) {
    verifica();
}

Destino::Destino(std::string caminho, bool sobrescreve, std::string catalogoEmUso,
                 std::vector<Entrada> entradas)
    : caminho_(std::move(caminho)),
      sobrescreve_(sobrescreve),
      catalogo_(std::move(catalogoEmUso)),
      entradas_(std::move(entradas)) {
    verifica();
}

Destino Destino::lendo(std::vector<Entrada> entradas) const {
    // Works on a copy, so the original keeps its own shorter list of inputs.
    Destino d = *this;
    d.entradas_.insert(d.entradas_.end(), std::make_move_iterator(entradas.begin()),
                       std::make_move_iterator(entradas.end()));
    d.verifica();
    return d;
}

void Destino::verifica() const {
    struct stat ali {};
    if (::lstat(caminho_.c_str(), &ali) != 0) return;  // nothing there: a new file
    // A link is judged by the file it leads to; one that leads nowhere is no plain file.
    if (S_ISLNK(ali.st_mode) && ::stat(caminho_.c_str(), &ali) != 0)
        recusa(mensagens::kNaoEArquivoComum, caminho_);
    // Must come before `pareceImagem`, whose fopen would block on a FIFO.
    if (!S_ISREG(ali.st_mode)) recusa(mensagens::kNaoEArquivoComum, caminho_);
    if (mesmo(ali, catalogo_)) recusa(mensagens::kEhOCatalogo, caminho_);
    for (const Entrada& e : entradas_)
        if (mesmo(ali, e.caminho)) recusa(e.recusa, caminho_);
    if (pareceImagem(caminho_)) recusa(mensagens::kEhUmaImagem, caminho_);
    // Checked last, so that `sobrescreve` lifts only this rule: a raw image is refused with it or
    // without it.
    if (!sobrescreve_) recusa(mensagens::kNaoSobrescreve, caminho_);
}

namespace {

// Whether `nome` is of the form of a Temporario's: ".NAME.remendo-XXXXXX", the X from mkstemp.
bool ehProvisorio(const std::string& nome) {
    constexpr std::string_view kMeio = ".remendo-";
    constexpr std::size_t kSufixo = 6;
    if (nome.size() < 2 + kMeio.size() + kSufixo || nome[0] != '.') return false;
    // Counted from the end, so NAME may itself contain ".remendo-". The shortest match has 17
    // characters: in ".a.remendo-Ab12Cd", `meio` is 17 - 6 - 9 = 2.
    const std::size_t meio = nome.size() - kSufixo - kMeio.size();
    if (nome.compare(meio, kMeio.size(), kMeio) != 0) return false;
    return std::all_of(nome.end() - kSufixo, nome.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

AvisoDeRemocao& receptorDasRemocoes() {
    static AvisoDeRemocao receptor;
    return receptor;
}

// Uses lstat, so a symbolic link now standing at the name does not count as the open file; neither
// does a missing name.
bool mesmoQue(int fd, const std::string& caminho) {
    struct stat aberto {};
    struct stat ali {};
    return ::fstat(fd, &aberto) == 0 && ::lstat(caminho.c_str(), &ali) == 0 &&
           aberto.st_dev == ali.st_dev && aberto.st_ino == ali.st_ino;
}

}  // namespace

std::vector<std::string> removeProvisoriosAbandonados(const std::string& pasta) {
    std::vector<std::string> removidos;
    std::error_code erro;
    // A folder that cannot be listed, or a listing that fails midway, ends the sweep without an
    // error.
    for (std::filesystem::directory_iterator it(pasta, erro), fim; !erro && it != fim;
         it.increment(erro)) {
        const std::string nome = it->path().filename().string();
        if (!ehProvisorio(nome)) continue;
        const std::string caminho = it->path().string();
        // O_NOFOLLOW skips a link of such a name, and O_NONBLOCK keeps a FIFO from hanging the
        // open.
        const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info {};
        // Free of every lock, and still the file of that name: no command is using it.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && mesmoQue(fd, caminho) &&
            ::unlink(caminho.c_str()) == 0) {
            // Unlinked while locked: a maker waiting in its own flock gets the lock at the close
            // below, finds the name gone and tries again.
            removidos.push_back(caminho);
        }
        ::close(fd);
    }
    return removidos;
}

void avisaRemocoes(AvisoDeRemocao aviso) {
    receptorDasRemocoes() = std::move(aviso);
}

Temporario::Temporario(const std::string& vizinho) {
    const std::string pasta = pastaDe(vizinho);
    // Runs before this object has a file, so an error raised by the receiver leaves nothing of its
    // own behind.
    for (const std::string& removido : removeProvisoriosAbandonados(pasta))
        if (receptorDasRemocoes())
            receptorDasRemocoes()(mensagens::formata(mensagens::kProvisorioRemovido, {removido}));
    const std::string modelo =
        (std::filesystem::path(pasta) /
         ("." + std::filesystem::path(vizinho).filename().string() + ".remendo-XXXXXX"))
            .string();
    // Locked before anyone may take it for abandoned: a sweep that removed it between its
    // making and its lock leaves a name that is no longer this file, and a new one is made.
    for (int tentativa = 0;; ++tentativa) {
        // mkostemp overwrites the X in place, so each try starts from the template.
        caminho_ = modelo;
        fd_ = ::mkostemp(caminho_.data(), O_CLOEXEC);
        if (fd_ < 0) falha(vizinho, errno);
        int travado;
        while ((travado = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (travado == 0 && mesmoQue(fd_, caminho_)) return;
        // Losing the file to a sweep sets no errno; EEXIST is then the reason to report.
        const int erro = travado != 0 ? errno : EEXIST;
        ::close(fd_);
        // A failed flock gives up at once, a lost file after 101 tries (0 to 100). The cleanup is
        // done here because a constructor that raises never reaches its destructor.
        if (travado != 0 || tentativa == 100) {
            ::unlink(caminho_.c_str());
            falha(vizinho, erro);
        }
    }
}

Temporario::~Temporario() {
    // Unlinked before the close drops the lock, so no sweep finds the file unlocked in between.
    if (!solto_) ::unlink(caminho_.c_str());
    ::close(fd_);
}

Provisorio::Provisorio(Destino destino)
    : destino_(verificado(std::move(destino))), temporario_(destino_.caminho()) {
    // The permissions a new file gets, or those of the file it replaces.
    struct stat anterior {};
    // mkostemp creates the file with mode 0600, so the mode has to be set in either case.
    if (::stat(destino_.caminho().c_str(), &anterior) == 0) {
        ::chmod(caminho().c_str(), anterior.st_mode & 07777);
    } else {
        // The mask can be read only by replacing it, so it is put back at once; it belongs to the
        // whole process. With a mask of 022, 0666 becomes 0644.
        const mode_t mascara = ::umask(0);
        ::umask(mascara);
        ::chmod(caminho().c_str(), 0666 & ~mascara);
    }
}

void Provisorio::publica() {
    const std::string& alvo = destino_.caminho();
    // The bytes must be on disk before the rename, or a power cut could leave the final name on an
    // incomplete file.
    sincroniza(caminho(), O_RDONLY, alvo);
    destino_.verifica();  // what may have appeared there while the file was written
    // RENAME_NOREPLACE covers the gap after `verifica`: a file created in that moment gives
    // EEXIST, reported below as the same refusal.
    const int renomeado =
        destino_.sobrescreve()
            ? ::rename(caminho().c_str(), alvo.c_str())
            : ::renameat2(AT_FDCWD, caminho().c_str(), AT_FDCWD, alvo.c_str(), RENAME_NOREPLACE);
    if (renomeado != 0) {
        if (errno == EEXIST) recusa(mensagens::kNaoSobrescreve, alvo);
        falha(alvo, errno);
    }
    // Released before the folder's sync, so that an error there does not make the destructor
    // unlink a name that has already moved.
    temporario_.solta();
    sincroniza(pastaDe(alvo), O_RDONLY | O_DIRECTORY, alvo);
}

void gravaInteiro(const Destino& destino,
                  const std::function<void(const std::string& temporario)>& escreve) {
    Provisorio provisorio(destino);
    // The writer must have flushed its bytes by the time it returns, because `publica` follows. If
    // it raises, `provisorio` removes the file.
    escreve(provisorio.caminho());
    provisorio.publica();
}

void gravaInteiro(const Destino& destino, std::string_view bytes) {
    gravaInteiro(destino, [&](const std::string& temporario) {
        Escrita escrita(temporario, destino.caminho());
        escrita.escreve(bytes);
        // Called explicitly because the destructor ignores an error from close.
        escrita.fecha();
    });
}

// Without O_CREAT the file must already exist, so the writes go into the very file that Temporario
// locked.
Escrita::Escrita(const std::string& temporario, std::string destino)
    : fd_(::open(temporario.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)),
      destino_(std::move(destino)) {
    if (fd_ < 0) falha(destino_, errno);
}

Escrita::~Escrita() {
    if (fd_ >= 0) ::close(fd_);
}

bool Escrita::tenta(std::string_view bytes) noexcept {
    // The first error sticks: later calls write nothing and return false. If 4 of 10 bytes are
    // taken, the next round offers the other 6.
    while (erro_ == 0 && !bytes.empty()) {
        const ssize_t escritos = ::write(fd_, bytes.data(), bytes.size());
        if (escritos < 0 && errno == EINTR) continue;
        // A write that takes less than it was given leaves errno as it was: the next one says
        // why, and one that takes nothing means a full disk.
        if (escritos <= 0)
            erro_ = escritos < 0 ? errno : ENOSPC;
        else
            bytes.remove_prefix(static_cast<std::size_t>(escritos));
    }
    return erro_ == 0;
}

void Escrita::escreve(std::string_view bytes) {
    if (!tenta(bytes)) falha(destino_, erro_);
}

void Escrita::fecha() {
    if (fd_ >= 0) {
        const int fd = fd_;
        // Cleared before the close, so that the destructor cannot close the same number again when
        // this raises.
        fd_ = -1;
        // An earlier write error takes precedence, being the first cause.
        if (::close(fd) != 0 && erro_ == 0) erro_ = errno;
    }
    if (erro_ != 0) falha(destino_, erro_);
}

std::string conteudo(const std::string& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {caminho}));
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    if (entrada.bad())
        throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {caminho}));
    return bytes;
}

std::optional<std::int64_t> espacoLivre(const std::string& caminho) {
    struct statvfs sistema {};
    if (::statvfs(caminho.c_str(), &sistema) != 0) return std::nullopt;
    // Both factors are widened before multiplying: 1000 free blocks of 4096 bytes give 4096000.
    return static_cast<std::int64_t>(sistema.f_bavail) *
           static_cast<std::int64_t>(sistema.f_frsize);
}

bool mesmoArquivo(const std::string& a, const std::string& b) {
    struct stat x {};
    return ::stat(a.c_str(), &x) == 0 && mesmo(x, b);
}

bool pareceImagem(const std::string& caminho) {
    std::FILE* f = std::fopen(caminho.c_str(), "rb");
    if (!f) return false;
    std::array<unsigned char, 12> inicio{};
    // A file shorter than 12 bytes fails here and counts as no image.
    const bool lido = std::fread(inicio.data(), 1, inicio.size(), f) == inicio.size();
    std::fclose(f);
    static constexpr std::array<unsigned char, 12> kSincronismo = {
        0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return lido && inicio == kSincronismo;
}

}  // namespace arquivo
