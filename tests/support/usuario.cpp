#include "usuario.h"

#include <sys/wait.h>
#include <unistd.h>

namespace teste {
namespace {
constexpr uid_t kNinguem = 65534;
}

std::string comoUsuarioComum(const std::function<std::string()>& parte) {
    if (::geteuid() != 0) return parte();
    int canal[2];
    if (::pipe(canal) != 0) return "pipe falhou";
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(canal[0]);
        const std::string resposta =
            ::setgid(kNinguem) == 0 && ::setuid(kNinguem) == 0 ? parte() : "setuid falhou";
        [[maybe_unused]] auto n = ::write(canal[1], resposta.data(), resposta.size());
        ::_exit(0);
    }
    ::close(canal[1]);
    std::string resposta;
    char bloco[512];
    for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
        resposta.append(bloco, n);
    ::close(canal[0]);
    ::waitpid(filho, nullptr, 0);
    return resposta;
}

void entregaAoUsuarioComum(const std::filesystem::path& caminho) {
    if (::geteuid() == 0 && ::chown(caminho.c_str(), kNinguem, kNinguem) != 0) {
        // A failed chown shows up as a failed expectation in the piece that needed it.
    }
}

}  // namespace teste
