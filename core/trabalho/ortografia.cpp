#include "trabalho/ortografia.h"

#include <hunspell.hxx>

#include <algorithm>
#include <fstream>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"

namespace ortografia {
namespace {

constexpr const char* kPastaDosDicionarios = "/usr/share/hunspell/";

// A letter of Windows-1252 text; the capitals Ç Á Ó É are the button pictures, not letters.
bool letra(unsigned char c) {
    switch (c) {
        case 0xC7:
        case 0xC1:
        case 0xD3:
        case 0xC9:
            return false;
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
            return true;
        default:
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                   (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
}

bool digito(unsigned char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::vector<std::string> palavras(const std::string& texto) {
    std::vector<std::string> saida;
    for (std::size_t i = 0; i < texto.size();) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (!letra(c) && !digito(c)) {
            ++i;
            continue;
        }
        std::size_t fim = i;
        bool comDigito = false;
        while (fim < texto.size() && (letra(static_cast<unsigned char>(texto[fim])) ||
                                      digito(static_cast<unsigned char>(texto[fim])))) {
            comDigito |= digito(static_cast<unsigned char>(texto[fim]));
            ++fim;
        }
        if (!comDigito) saida.push_back(cp1252::paraUtf8(texto.substr(i, fim - i)));
        i = fim;
    }
    return saida;
}

Verificador::Verificador(int idioma, const std::filesystem::path& listaDoProjeto) {
    const std::string nome = idioma == 1 ? "es_ES" : "pt_BR";
    const std::string base = kPastaDosDicionarios + nome;
    if (!std::filesystem::exists(base + ".aff") || !std::filesystem::exists(base + ".dic"))
        throw funcoes::Erro(mensagens::formata(
            mensagens::kSemDicionario, {nome, idioma == 1 ? "hunspell-es" : "hunspell-pt-br"}));
    hunspell_ = std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
    std::ifstream lista(listaDoProjeto);
    for (std::string palavra; std::getline(lista, palavra);) {
        if (!palavra.empty() && palavra.back() == '\r') palavra.pop_back();
        if (!palavra.empty()) hunspell_->add(palavra);
    }
}

Verificador::~Verificador() = default;

std::vector<std::string> Verificador::desconhecidas(const std::string& texto) const {
    std::vector<std::string> saida;
    for (const std::string& p : palavras(texto))
        if (!hunspell_->spell(p) && std::find(saida.begin(), saida.end(), p) == saida.end())
            saida.push_back(p);
    return saida;
}

std::vector<std::string> Verificador::sugestoes(const std::string& palavra) const {
    return hunspell_->suggest(palavra);
}

}  // namespace ortografia
