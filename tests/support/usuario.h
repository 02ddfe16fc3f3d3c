// Runs a piece of a test as an ordinary user. Root may write to any file whatever its
// permissions, so where the suite runs as root the piece runs in a child process that has
// dropped its privileges to the user "nobody".
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace teste {

// Runs `parte` as an ordinary user and returns what it returned.
std::string comoUsuarioComum(const std::function<std::string()>& parte);

// Gives a file or folder to the user that comoUsuarioComum runs as (nothing when not root).
void entregaAoUsuarioComum(const std::filesystem::path& caminho);

}  // namespace teste
