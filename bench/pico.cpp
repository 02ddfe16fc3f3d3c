/*
 * Starts a command through the launcher and reads back, over a pipe, the one line the launcher
 * prints: exit status and peak in kB. The result comes from that line alone, so a launcher that
 * fails to start or prints nothing gives a failed run with a peak of 0.
 */
#include "pico.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace bancada {

const char* lancador() {
    return REMENDO_LANCADOR;
}

std::vector<std::string> argumentosDaSonda(int megabytes) {
    return {"--sonda", std::to_string(megabytes)};
}

Execucao executaMedindo(const std::filesystem::path& pasta, const std::string& programa,
                        const std::vector<std::string>& argumentos) {
    std::vector<std::string> linha{lancador(), pasta.string(), programa};
    linha.insert(linha.end(), argumentos.begin(), argumentos.end());
    // Points into the strings of linha, which must not change from here until the spawn.
    std::vector<char*> argv;
    for (std::string& a : linha)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int tubo[2];
    // Both ends close on exec; the copy that dup2 puts on descriptor 1 does not, so the launcher
    // keeps just its stdout.
    if (::pipe2(tubo, O_CLOEXEC) != 0) return {false, 0};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], 1);
    pid_t filho = -1;
    // The launcher's own peak starts from this process's resident size, as any child's would;
    // the child it forks from itself starts from the launcher's few megabytes.
    const int falha = ::posix_spawn(&filho, lancador(), &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    ::close(tubo[1]);
    Execucao execucao{false, 0};
    if (falha == 0) {
        std::FILE* saida = ::fdopen(tubo[0], "r");
        int estado = -1;
        long kb = 0;
        // "0 20480" becomes success with 20 MB; "127 2048" a failure with 2 MB.
        if (std::fscanf(saida, "%d %ld", &estado, &kb) == 2)
            execucao = {estado == 0, static_cast<double>(kb) / 1024.0};
        std::fclose(saida);
        int fim = 0;
        while (::waitpid(filho, &fim, 0) < 0 && errno == EINTR) {
        }
    } else {
        ::close(tubo[0]);
    }
    return execucao;
}

}  // namespace bancada
