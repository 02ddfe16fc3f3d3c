// The launcher through which the benchmarks measure a command's peak memory, as /usr/bin/time
// does: a small process that starts the command and waits for it, so that the figure is the
// command's own. (A child forked from the benchmark program starts with that program's
// resident size as its peak, whatever the command does after exec.)
//
//   remendo_bench_pico PASTA PROGRAMA [ARGUMENTOS...]
//       runs PROGRAMA in PASTA, its output thrown away, and prints on stdout its exit status
//       (127 when it could not start, 128 + the signal when one ended it) and its peak
//       resident memory in kB
//   remendo_bench_pico --sonda MB
//       takes MB megabytes of memory, touches every page and ends: the command that shows a
//       memory target can be missed
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int sonda(long megabytes) {
    const std::size_t tamanho = static_cast<std::size_t>(megabytes) << 20;
    auto* bytes = static_cast<volatile char*>(std::malloc(tamanho ? tamanho : 1));
    if (!bytes) return 1;
    for (std::size_t k = 0; k < tamanho; k += 4096)
        bytes[k] = 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--sonda") == 0) return sonda(std::atol(argv[2]));
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s PASTA PROGRAMA [ARGUMENTOS...]\n", argv[0]);
        return 2;
    }
    const pid_t filho = ::fork();
    if (filho < 0) return 1;
    if (filho == 0) {
        const int nada = ::open("/dev/null", O_WRONLY);
        ::dup2(nada, 1);
        ::dup2(nada, 2);
        if (::chdir(argv[1]) != 0) ::_exit(127);
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    int estado = 0;
    rusage uso{};
    while (::wait4(filho, &estado, 0, &uso) < 0)
        if (errno != EINTR) return 1;
    const int saida = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    std::printf("%d %ld\n", saida, uso.ru_maxrss);
    return 0;
}
