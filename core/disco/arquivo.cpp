#include "disco/arquivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/erro.h"
#include "base/mensagens.h"

namespace arquivo {
namespace {

[[noreturn]] void falha(const std::string& destino, int erro) {
    throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoGravadoPorque,
                                           {destino, funcoes::mensagemDoSistema(erro)}));
}

void sincroniza(const std::string& caminho, int modo, const std::string& destino) {
    const int fd = ::open(caminho.c_str(), modo | O_CLOEXEC);
    if (fd < 0) falha(destino, errno);
    const bool sincronizado = ::fsync(fd) == 0;
    const int erro = errno;
    ::close(fd);
    if (!sincronizado) falha(destino, erro);
}

std::string pastaDe(const std::string& caminho) {
    const std::string pasta = std::filesystem::path(caminho).parent_path().string();
    return pasta.empty() ? "." : pasta;
}

}  // namespace

Provisorio::Provisorio(std::string destino, Substituicao substituicao)
    : destino_(std::move(destino)), substituicao_(substituicao) {
    std::error_code semAcesso;
    if (substituicao_ == Substituicao::Proibida && std::filesystem::exists(destino_, semAcesso))
        throw funcoes::Erro(mensagens::formata(mensagens::kCatalogoJaExiste, {destino_}));
    caminho_ = (std::filesystem::path(pastaDe(destino_)) /
                ("." + std::filesystem::path(destino_).filename().string() + ".remendo-XXXXXX"))
                   .string();
    const int fd = ::mkstemp(caminho_.data());
    if (fd < 0) falha(destino_, errno);
    // The permissions a new file gets, or those of the file it replaces.
    struct stat anterior {};
    if (::stat(destino_.c_str(), &anterior) == 0) {
        ::fchmod(fd, anterior.st_mode & 07777);
    } else {
        const mode_t mascara = ::umask(0);
        ::umask(mascara);
        ::fchmod(fd, 0666 & ~mascara);
    }
    ::close(fd);
}

Provisorio::~Provisorio() {
    if (!publicado_) ::unlink(caminho_.c_str());
}

void Provisorio::publica() {
    sincroniza(caminho_, O_RDONLY, destino_);
    const int renomeado =
        substituicao_ == Substituicao::Proibida
            ? ::renameat2(AT_FDCWD, caminho_.c_str(), AT_FDCWD, destino_.c_str(), RENAME_NOREPLACE)
            : ::rename(caminho_.c_str(), destino_.c_str());
    if (renomeado != 0) {
        if (errno == EEXIST)
            throw funcoes::Erro(mensagens::formata(mensagens::kCatalogoJaExiste, {destino_}));
        falha(destino_, errno);
    }
    publicado_ = true;
    sincroniza(pastaDe(destino_), O_RDONLY | O_DIRECTORY, destino_);
}

void gravaInteiro(const std::string& destino, Substituicao substituicao,
                  const std::function<void(const std::string& temporario)>& escreve) {
    Provisorio provisorio(destino, substituicao);
    escreve(provisorio.caminho());
    provisorio.publica();
}

std::string conteudo(const std::string& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {caminho}));
    std::string bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    if (entrada.bad())
        throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {caminho}));
    return bytes;
}

bool mesmoArquivo(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

bool pareceImagem(const std::string& caminho) {
    std::FILE* f = std::fopen(caminho.c_str(), "rb");
    if (!f) return false;
    std::array<unsigned char, 12> inicio{};
    const bool lido = std::fread(inicio.data(), 1, inicio.size(), f) == inicio.size();
    std::fclose(f);
    static constexpr std::array<unsigned char, 12> kSincronismo = {
        0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return lido && inicio == kSincronismo;
}

}  // namespace arquivo
