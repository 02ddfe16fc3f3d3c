#include "usuario.h"

#include <unistd.h>

#include "filho.h"

namespace teste {
namespace {
constexpr uid_t kNinguem = 65534;
}

std::string comoUsuarioComum(const std::function<std::string()>& parte) {
    if (::geteuid() != 0) return parte();
    return noFilho([&] {
        return ::setgid(kNinguem) == 0 && ::setuid(kNinguem) == 0 ? parte()
                                                                   : std::string("setuid falhou");
    });
}

void entregaAoUsuarioComum(const std::filesystem::path& caminho) {
    if (::geteuid() == 0 && ::chown(caminho.c_str(), kNinguem, kNinguem) != 0) {
        // A failed chown shows up as a failed expectation in the piece that needed it.
    }
}

}  // namespace teste
