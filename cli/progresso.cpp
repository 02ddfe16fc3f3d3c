#include "progresso.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace cli {

Progresso::Progresso(std::string_view rotulo)
    : terminal_(::isatty(STDERR_FILENO) == 1), rotulo_(rotulo) {
    // What the command has told so far comes before the line, not after it.
    if (terminal_) std::cout.flush();
}

Progresso::~Progresso() {
    if (terminal_ && mostrado_ >= 0) std::fputs("\r\033[K", stderr);
}

void Progresso::mostra(std::int64_t feitos, std::int64_t total) {
    if (!terminal_ || total <= 0) return;
    const int por100 = static_cast<int>(100 * feitos / total);
    if (por100 == mostrado_) return;
    mostrado_ = por100;
    std::fprintf(stderr, "\r%s: %d%%", rotulo_.c_str(), por100);
    std::fflush(stderr);
}

}  // namespace cli
