/*
 * Wraps a caller's in-place writes between saving the old bytes and voiding that copy. A failed
 * open, write or sync here aborts the process, so the caller never gets control back after one.
 */
#include "duravel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bancada {

void comoUmaMudanca(const std::filesystem::path& imagem, int fd, std::string_view guardados,
                    const std::function<void()>& escreve) {
    const std::filesystem::path copia = imagem.string() + ".guarda";
    const std::filesystem::path pasta = imagem.parent_path();
    const int guarda = ::open(copia.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    // A bare file name has an empty parent path, which stands for the current folder.
    const int daPasta = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY);
    const auto n = static_cast<ssize_t>(guardados.size());
    if (guarda < 0 || daPasta < 0 || ::pwrite(guarda, guardados.data(), guardados.size(), 0) != n ||
        ::fdatasync(guarda) != 0 || ::fsync(daPasta) != 0)
        std::abort();
    escreve();
    const std::string vazio(guardados.size(), '\0');
    // The image is synced before the copy is zeroed: the other way round, a crash could leave
    // neither whole.
    if (::fdatasync(fd) != 0 || ::pwrite(guarda, vazio.data(), vazio.size(), 0) != n ||
        ::fdatasync(guarda) != 0)
        std::abort();
    ::close(guarda);
    ::close(daPasta);
    ::unlink(copia.c_str());
}

}  // namespace bancada
