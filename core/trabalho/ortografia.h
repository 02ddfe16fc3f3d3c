// Spelling of translations, with Hunspell and Debian's dictionaries (pt_BR for port, es_ES for
// Esp). The markup (#, *, @) and the button letters (Ç Á Ó É) are not words; words with
// digits (NV.99, 120/120) are left alone. A project word list, one word a line in UTF-8 (the
// names of characters and places), adds to the dictionary.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace ortografia {

// The words of a translation text (Windows-1252), as UTF-8, in order.
std::vector<std::string> palavras(const std::string& texto);

class Verificador {
public:
    // The dictionary of `idioma` (0 Portuguese, 1 Spanish) and, when the file exists, the words
    // of `listaDoProjeto`. On failure (no dictionary installed): funcoes::Erro.
    Verificador(int idioma, const std::filesystem::path& listaDoProjeto);
    ~Verificador();
    Verificador(const Verificador&) = delete;
    Verificador& operator=(const Verificador&) = delete;

    // The words of `texto` that neither knows, each once, in order.
    std::vector<std::string> desconhecidas(const std::string& texto) const;
    std::vector<std::string> sugestoes(const std::string& palavra) const;

private:
    std::unique_ptr<Hunspell> hunspell_;
};

}  // namespace ortografia
