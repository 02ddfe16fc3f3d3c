// The system calls that write the image, its journal and the new files a patch makes, and make
// them durable, in one place,
// so that a test can make any one of them fail as a full disk or a failing drive would. Nothing
// sets a failure outside the tests: each call is then the system's own.
//
// Needs: nothing. On failure: what the system call returns, with errno set.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace chamadas {

enum class Alvo { Imagem, Diario, Novo };  // Novo: a file a patch makes (remendos/comum.h)
enum class Chamada { Escrita, Sincronia };

ssize_t pwrite(Alvo alvo, int fd, const void* bytes, std::size_t n, off_t posicao);
int fsync(Alvo alvo, int fd);
int fdatasync(Alvo alvo, int fd);

// For the tests: the `n`-th call of `chamada` on `alvo` from now on (counted from 1) fails with
// `erro`; a failing write takes nothing, or, when `parcial`, the first half of its bytes (it
// then reports them, and the call after it fails). When `persistente`, every later such call
// fails too, as on a drive that is gone. When `mata`, the `n`-th call ends the process with
// SIGKILL instead, as a kill would: for a partial write, after the 512-byte units of the file
// that it covers but the one of its last byte (a write is cut at the units the disk writes
// whole).
// Replaces any failure set before.
struct Falha {
    Alvo alvo;
    Chamada chamada;
    long n;
    int erro;
    bool parcial = false;
    bool persistente = false;
    bool mata = false;
};
void defineFalha(const Falha& falha);
void semFalha();
// Whether the failure set came, since it was set.
bool falhou();

}  // namespace chamadas
