// How far long work has gone, on standard error when it is a terminal; nothing goes to a pipe
// or a file, where the lines would only be noise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

class Progresso {
public:
    explicit Progresso(std::string_view rotulo);
    ~Progresso();  // the line is cleared
    Progresso(const Progresso&) = delete;
    Progresso& operator=(const Progresso&) = delete;

    // Redraws the line when the whole percent has changed.
    void mostra(std::int64_t feitos, std::int64_t total);

private:
    bool terminal_;
    std::string rotulo_;
    int mostrado_ = -1;
};

}  // namespace cli
