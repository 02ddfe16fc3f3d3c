// Parts of a test that run in a child process: as an ordinary user (usuario.h), or on a small
// file system of their own. What the part returns comes back through a pipe; the parent's state
// is never touched.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace teste {

// Runs `parte` in a child process and gives back what it returned (an exception it let out, as
// "erro inesperado: ...").
std::string noFilho(const std::function<std::string()>& parte);

// Runs `parte` in a child process with a tmpfs of `tamanho` ("64k") mounted at the existing
// folder `pasta`, in a mount namespace of its own; nothing where this machine mounts no file
// system for a test.
std::optional<std::string> numDiscoPequeno(const std::filesystem::path& pasta,
                                           const std::string& tamanho,
                                           const std::function<std::string()>& parte);

}  // namespace teste
