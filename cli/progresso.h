// How far long work has gone, on standard error when it is a terminal; nothing goes to a pipe
// or a file, where the lines would only be noise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/progresso.h"

namespace cli {

class Progresso {
public:
    explicit Progresso(std::string_view rotulo);
    ~Progresso();  // the line is cleared
    Progresso(const Progresso&) = delete;
    Progresso& operator=(const Progresso&) = delete;

    // Redraws the line when the whole percent has changed.
    void mostra(std::int64_t feitos, std::int64_t total);
    // What the core's long work calls as it goes: mostra, while this line lives.
    funcoes::Progresso mostrador() {
        return [this](std::int64_t feitos, std::int64_t total) { mostra(feitos, total); };
    }

private:
    bool terminal_;
    std::string rotulo_;
    int mostrado_ = -1;
};

}  // namespace cli
