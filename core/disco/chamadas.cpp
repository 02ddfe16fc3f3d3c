#include "disco/chamadas.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// The error that this call fails with, or 0; for a write, `metade` says to take half of it.
int erroDe(Alvo alvo, Chamada chamada, bool& metade) {
    metade = false;
    if (!haFalha.load(std::memory_order_acquire)) return 0;
    const std::lock_guard<std::mutex> trava(guarda);
    if (falha.alvo != alvo || falha.chamada != chamada) return 0;
    if (veio && (falha.persistente || parcialFeita)) {
        parcialFeita = false;
        return falha.erro;
    }
    if (veio || ++contadas != falha.n) return 0;
    veio = true;
    if (falha.parcial && chamada == Chamada::Escrita) {
        metade = true;
        parcialFeita = true;
        return 0;
    }
    return falha.erro;
}

}  // namespace

ssize_t pwrite(Alvo alvo, int fd, const void* bytes, std::size_t n, off_t posicao) {
    bool metade = false;
    if (const int erro = erroDe(alvo, Chamada::Escrita, metade)) {
        errno = erro;
        return -1;
    }
    if (metade && n > 1) n /= 2;
    return ::pwrite(fd, bytes, n, posicao);
}

int fsync(Alvo alvo, int fd) {
    bool metade = false;
    if (const int erro = erroDe(alvo, Chamada::Sincronia, metade)) {
        errno = erro;
        return -1;
    }
    return ::fsync(fd);
}

int fdatasync(Alvo alvo, int fd) {
    bool metade = false;
    if (const int erro = erroDe(alvo, Chamada::Sincronia, metade)) {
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
