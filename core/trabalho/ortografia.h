// Spelling of translations, with Hunspell and Debian's dictionaries (pt_BR for port, es_ES for
// Esp). The markup (#, *, @) is no word; in the double-byte kind neither are the button letters
// (Ç Á Ó É), which that kind writes as the pictures of the controller's buttons, while in the
// single-byte kind they are letters ("ATENÇÃO"); words with digits (NV.99, 120/120) are left
// alone. A project word list, one word a line in UTF-8 (the
// names of characters and places), adds to the dictionary.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace ortografia {

// The words of a translation text (Windows-1252) of the kind `tipo` ("0" or "1"), as UTF-8,
// in order.
std::vector<std::string> palavras(const std::string& texto, const std::string& tipo = "1");

// In the double-byte kind, each word that begins with or holds a button letter, which the game
// would show as a button: "'Éter': É vira o botão ✕ no jogo"; once each, in order.
std::vector<std::string> botoesEmPalavras(const std::string& texto);

class Verificador {
public:
    // The dictionary of `idioma` (0 Portuguese, 1 Spanish) and, when the file exists, the words
    // of `listaDoProjeto`. On failure (no dictionary installed): funcoes::Erro.
    Verificador(int idioma, const std::filesystem::path& listaDoProjeto);
    ~Verificador();
    Verificador(const Verificador&) = delete;
    Verificador& operator=(const Verificador&) = delete;

    // The words of `texto` (of the kind `tipo`) that neither knows, each once, in order.
    std::vector<std::string> desconhecidas(const std::string& texto,
                                           const std::string& tipo = "1") const;
    std::vector<std::string> sugestoes(const std::string& palavra) const;

private:
    std::unique_ptr<Hunspell> hunspell_;
};

}  // namespace ortografia
