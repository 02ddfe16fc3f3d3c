/*
 * Cuts Windows-1252 translation text into words, checks them with Hunspell, and warns of words in
 * which the game would draw a letter as a button. One scanner finds the runs of letters and digits
 * for both jobs; its callers differ in whether a button letter counts as a letter. Runs are
 * measured in Windows-1252 bytes and become UTF-8 only once cut out. A Verificador loads its
 * dictionary and the project's words when it is built, and its checks then use that one Hunspell
 * object.
 */
#include "trabalho/ortografia.h"

#include <hunspell.hxx>

#include <algorithm>
#include <fstream>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"

namespace ortografia {
namespace {

// Names are joined straight onto this, so the final slash must stay.
constexpr const char* kPastaDosDicionarios = "/usr/share/hunspell/";

// The button letters of the double-byte kind, and the button each becomes in the game.
struct Botao {
    unsigned char letra;
    const char* figura;
};
// Only these capitals are buttons: a lower-case ç (0xE7) stays an ordinary letter.
constexpr Botao kBotoes[] = {{0xC7, "□"}, {0xC1, "△"}, {0xD3, "○"}, {0xC9, "✕"}};

const Botao* botao(unsigned char c) {
    for (const Botao& b : kBotoes)
        if (b.letra == c) return &b;
    return nullptr;
}

// A letter of Windows-1252 text, the button letters among them.
bool letra(unsigned char c) {
    switch (c) {
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
            return true;
        default:
            // From 0xC0 up all are letters but the signs × (0xD7) and ÷ (0xF7).
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                   (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
}

bool digito(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Hands `cada` each run of letters and digits of `texto` as [begin, end), `comoLetra` saying
// what a letter is.
template <typename ComoLetra, typename Cada>
void percorrePalavras(const std::string& texto, ComoLetra comoLetra, Cada cada) {
    // Digits belong to the run so that "HP2" is dropped whole, instead of leaving "HP" to be
    // checked.
    const auto parte = [&](std::size_t k) {
        const auto c = static_cast<unsigned char>(texto[k]);
        return comoLetra(c) || digito(c);
    };
    for (std::size_t i = 0; i < texto.size();) {
        if (!parte(i)) {
            ++i;
            continue;
        }
        std::size_t fim = i;
        while (fim < texto.size() && parte(fim))
            ++fim;
        cada(i, fim);
        i = fim;
    }
}

bool temDigito(const std::string& texto, std::size_t de, std::size_t ate) {
    return std::any_of(texto.begin() + static_cast<long>(de),
                       texto.begin() + static_cast<long>(ate),
                       [](char c) { return digito(static_cast<unsigned char>(c)); });
}

}  // namespace

std::vector<std::string> palavras(const std::string& texto, const std::string& tipo) {
    const bool byteSimples = tipo == "0";
    std::vector<std::string> saida;
    // A button letter ends a word unless `tipo` is "0": "Éter" gives "Éter" for "0" and "ter" for
    // "1".
    percorrePalavras(
        texto, [&](unsigned char c) { return letra(c) && (byteSimples || !botao(c)); },
        [&](std::size_t de, std::size_t ate) {
            if (!temDigito(texto, de, ate))
                saida.push_back(cp1252::paraUtf8(texto.substr(de, ate - de)));
        });
    return saida;
}

std::vector<std::string> botoesEmPalavras(const std::string& texto) {
    std::vector<std::string> saida;
    percorrePalavras(texto, letra, [&](std::size_t de, std::size_t ate) {
        if (ate - de < 2 || temDigito(texto, de, ate)) return;  // a lone button is meant
        for (std::size_t k = de; k < ate; ++k)
            if (const Botao* b = botao(static_cast<unsigned char>(texto[k]))) {
                const std::string aviso = mensagens::formata(
                    mensagens::kBotaoNaPalavra,
                    {cp1252::paraUtf8(texto.substr(de, ate - de)),
                     cp1252::paraUtf8(std::string(1, static_cast<char>(b->letra))), b->figura});
                if (std::find(saida.begin(), saida.end(), aviso) == saida.end())
                    saida.push_back(aviso);
                // Leaves the lambda, not the function: a word is reported for its first button
                // letter only.
                return;
            }
    });
    return saida;
}

Verificador::Verificador(int idioma, const std::filesystem::path& listaDoProjeto) {
    // Any `idioma` but 1 gets the Portuguese dictionary.
    const std::string nome = idioma == 1 ? "es_ES" : "pt_BR";
    const std::string base = kPastaDosDicionarios + nome;
    // Tested first because Hunspell's constructor does not report missing files to its caller.
    if (!std::filesystem::exists(base + ".aff") || !std::filesystem::exists(base + ".dic"))
        throw funcoes::Erro(mensagens::formata(
            mensagens::kSemDicionario, {nome, idioma == 1 ? "hunspell-es" : "hunspell-pt-br"}));
    hunspell_ = std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
    std::ifstream lista(listaDoProjeto);
    // A list that cannot be opened ends this loop at once, adding nothing.
    for (std::string palavra; std::getline(lista, palavra);) {
        // A list with CRLF line ends would otherwise add words ending in a carriage return.
        if (!palavra.empty() && palavra.back() == '\r') palavra.pop_back();
        if (!palavra.empty()) hunspell_->add(palavra);
    }
}

// Defined here, where Hunspell is a complete type, as unique_ptr needs to delete it.
Verificador::~Verificador() = default;

std::vector<std::string> Verificador::desconhecidas(const std::string& texto,
                                                    const std::string& tipo) const {
    std::vector<std::string> saida;
    for (const std::string& p : palavras(texto, tipo))
        if (!hunspell_->spell(p) && std::find(saida.begin(), saida.end(), p) == saida.end())
            saida.push_back(p);
    return saida;
}

std::vector<std::string> Verificador::sugestoes(const std::string& palavra) const {
    return hunspell_->suggest(palavra);
}

}  // namespace ortografia
