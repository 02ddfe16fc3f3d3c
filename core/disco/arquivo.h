// Files that Remendo writes, other than the image in place: whole or untouched.
//
// Guarantees: `gravaInteiro` lets its caller write a temporary file beside the target, syncs
// it, then renames it over the target and syncs the folder: a failure, a full disk, a kill or
// a power cut leaves the old file (or none), never a part of the new one. On failure:
// funcoes::Erro naming the file, and the temporary file is gone.
#pragma once

#include <functional>
#include <string>

namespace arquivo {

enum class Substituicao {
    Permitida,  // an existing target is replaced
    Proibida,   // an existing target is refused, even one that appears while writing
};

// A new, empty temporary file beside `destino`, for a writer that takes more than one call:
// `publica` makes it `destino`; without that it is removed.
class Provisorio {
public:
    Provisorio(std::string destino, Substituicao substituicao);
    ~Provisorio();
    Provisorio(const Provisorio&) = delete;
    Provisorio& operator=(const Provisorio&) = delete;

    const std::string& caminho() const { return caminho_; }
    // Syncs the file, renames it over `destino` and syncs the folder.
    void publica();

private:
    std::string destino_;
    Substituicao substituicao_;
    std::string caminho_;
    bool publicado_ = false;
};

// Calls `escreve` with the name of a new, empty temporary file beside `destino`; once it
// returns, the file becomes `destino`.
void gravaInteiro(const std::string& destino, Substituicao substituicao,
                  const std::function<void(const std::string& temporario)>& escreve);

// The whole content of a file. On failure: funcoes::Erro naming it.
std::string conteudo(const std::string& caminho);

// True when both names lead to the same file (through links or other spellings).
bool mesmoArquivo(const std::string& a, const std::string& b);
// True for an existing file that begins as a raw CD image does (a sector's sync pattern).
bool pareceImagem(const std::string& caminho);

}  // namespace arquivo
