// The one error type of the core, and the wording of the system's own failures.
//
// Every failure is raised as Erro, whose what() is the exact user-visible message in UTF-8.
// Nothing in the core catches: an error ends the running command where it arises.
#pragma once

#include <stdexcept>
#include <string>

namespace funcoes {

struct Erro : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The Portuguese message for a failure of a file with system error number `erro`.
std::string mensagemDoSistema(int erro);

}  // namespace funcoes
