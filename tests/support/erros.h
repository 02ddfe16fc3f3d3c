// The message of the error that an action raises, or "sem erro".
#pragma once

#include <functional>
#include <string>

#include "base/erro.h"

namespace teste {

inline std::string mensagemDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const funcoes::Erro& e) {
        return e.what();
    }
    return "sem erro";
}

}  // namespace teste
