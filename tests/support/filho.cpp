/*
 * Runs test code in a forked child and carries its string answer back through a pipe, which the
 * parent drains before reaping the child. The small-disc variant wraps the caller's part in one
 * that first mounts a tmpfs in a private namespace, and a failed setup travels over the same pipe
 * as a reserved answer.
 */
#include "filho.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace teste {
namespace {

constexpr const char* kSemTmpfs = "\x01sem tmpfs";  // no part answers this

}  // namespace

std::string noFilho(const std::function<std::string()>& parte) {
    int canal[2];
    if (::pipe(canal) != 0) return "pipe falhou";
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        std::string resposta;
        try {
            resposta = parte();
        } catch (const std::exception& e) {
            resposta = std::string("erro inesperado: ") + e.what();
        }
        // The child leaves by _exit, so it runs no exit handlers and flushes no stdio buffers
        // inherited from the parent.
        [[maybe_unused]] auto n = ::write(canal[1], resposta.data(), resposta.size());
        ::_exit(0);
    }
    ::close(canal[1]);
    std::string resposta;
    char bloco[512];
    // End of file arrives only when no write end is left open, hence the parent closes its own
    // first. Reading before waitpid keeps a child with an answer larger than the pipe's buffer
    // from blocking for ever.
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
        resposta.append(bloco, static_cast<std::size_t>(n));
    ::close(canal[0]);
    ::waitpid(filho, nullptr, 0);
    return resposta;
}

std::optional<std::string> numDiscoPequeno(const std::filesystem::path& pasta,
                                           const std::string& tamanho,
                                           const std::function<std::string()>& parte) {
    std::string resposta = noFilho([&]() -> std::string {
        const std::string opcoes = "size=" + tamanho;
        // The order matters: new namespace, then private propagation, then the mount, so that the
        // tmpfs does not spread to the parent's mounts.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", pasta.c_str(), "tmpfs", 0, opcoes.c_str()) != 0)
            return kSemTmpfs;
        return parte();
    });
    if (resposta == kSemTmpfs) return std::nullopt;
    return resposta;
}

}  // namespace teste
