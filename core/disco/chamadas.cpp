#include "disco/chamadas.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

namespace chamadas {
namespace {

// Set only by the tests; read on every call, so kept behind one flag that is cheap to test.
std::atomic<bool> haFalha{false};
std::mutex guarda;
Falha falha{};
long contadas = 0;
bool veio = false;
bool parcialFeita = false;

// The error that this call fails with, or 0; for a write, `metade` says to take half of it
// (and, with `mata`, to end the process after it).
int erroDe(Alvo alvo, Chamada chamada, bool& metade, bool& mata) {
    metade = false;
    mata = false;
    if (!haFalha.load(std::memory_order_acquire)) return 0;
    const std::lock_guard<std::mutex> trava(guarda);
    if (falha.alvo != alvo || falha.chamada != chamada) return 0;
    if (veio && (falha.persistente || parcialFeita)) {
        parcialFeita = false;
        return falha.erro;
    }
    if (veio || ++contadas != falha.n) return 0;
    veio = true;
    if (falha.mata && !(falha.parcial && chamada == Chamada::Escrita)) ::raise(SIGKILL);
    if (falha.parcial && chamada == Chamada::Escrita) {
        metade = true;
        mata = falha.mata;
        parcialFeita = true;
        return 0;
    }
    return falha.erro;
}

}  // namespace

ssize_t pwrite(Alvo alvo, int fd, const void* bytes, std::size_t n, off_t posicao) {
    bool metade = false, mata = false;
    if (const int erro = erroDe(alvo, Chamada::Escrita, metade, mata)) {
        errno = erro;
        return -1;
    }
    if (mata) {
        // A kill cuts a write at a 512-byte unit of the file, the unit the disk writes whole:
        // every unit of this one but the one of its last byte reaches the file.
        const off_t corte = (posicao + static_cast<off_t>(n) - 1) / 512 * 512 - posicao;
        if (corte > 0) ::pwrite(fd, bytes, static_cast<std::size_t>(corte), posicao);
        ::raise(SIGKILL);
    }
    if (metade && n > 1) n /= 2;
    return ::pwrite(fd, bytes, n, posicao);
}

int fsync(Alvo alvo, int fd) {
    bool metade = false, mata = false;
    if (const int erro = erroDe(alvo, Chamada::Sincronia, metade, mata)) {
        errno = erro;
        return -1;
    }
    return ::fsync(fd);
}

int fdatasync(Alvo alvo, int fd) {
    bool metade = false, mata = false;
    if (const int erro = erroDe(alvo, Chamada::Sincronia, metade, mata)) {
        errno = erro;
        return -1;
    }
    return ::fdatasync(fd);
}

void defineFalha(const Falha& nova) {
    const std::lock_guard<std::mutex> trava(guarda);
    falha = nova;
    contadas = 0;
    veio = false;
    parcialFeita = false;
    haFalha.store(true, std::memory_order_release);
}

void semFalha() {
    const std::lock_guard<std::mutex> trava(guarda);
    haFalha.store(false, std::memory_order_release);
    veio = false;
    parcialFeita = false;
}

bool falhou() {
    const std::lock_guard<std::mutex> trava(guarda);
    return veio;
}

}  // namespace chamadas
