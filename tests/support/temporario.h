// Temporary workspaces for tests: a fresh folder that is removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace teste {

class PastaTemporaria {
public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }

private:
    std::filesystem::path caminho_;
};

void gravaArquivo(const std::filesystem::path& caminho, const std::string& conteudo);
std::string leArquivo(const std::filesystem::path& caminho);

}  // namespace teste
