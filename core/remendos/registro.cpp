#include "remendos/registro.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "base/erro.h"
#include "base/mensagens.h"

namespace remendos {

// The formats, each given by its own file (its one object). A new format is its file, which
// defines its function, declared here, and its entry at the end of the list: its place is its
// Formato, named in remendos.h only if code other than the registry's readers must name it.
const FormatoDeRemendo& ppf();     // ppf.cpp
const FormatoDeRemendo& bps();     // bps.cpp
const FormatoDeRemendo& xdelta();  // xdelta.cpp

std::span<const FormatoDeRemendo* const> formatos() {
    static const FormatoDeRemendo* const lista[] = {&ppf(), &bps(), &xdelta()};  // as Formato
    return lista;
}

const FormatoDeRemendo& formato(Formato formato) {
    const auto lista = formatos();
    const auto indice = static_cast<std::size_t>(formato);
    if (indice >= lista.size())  // a Formato that no format of the list has
        throw std::out_of_range("remendos::Formato " + std::to_string(indice));
    return *lista[indice];
}

Formato formatoNaPosicao(std::size_t indice) {
    return static_cast<Formato>(indice);
}

std::optional<Formato> formatoDoNome(const std::string& caminho) {
    std::string nome = caminho;  // the ending in any case
    std::transform(nome.begin(), nome.end(), nome.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto lista = formatos();
    for (std::size_t k = 0; k < lista.size(); ++k)
        for (const std::string_view fim : lista[k]->identidade().terminacoes)
            if (nome.ends_with(fim)) return formatoNaPosicao(k);
    return std::nullopt;
}

std::string nomeDoFormato(Formato f) {
    return std::string(formato(f).identidade().nome);
}

std::optional<Formato> formatoDoConteudo(const std::string& remendo) {
    std::ifstream entrada(remendo, std::ios::binary);
    if (!entrada) throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoLido, {remendo}));
    const auto lista = formatos();
    std::size_t maior = 0;
    for (const FormatoDeRemendo* f : lista)
        maior = std::max(maior, f->identidade().assinatura.size());
    std::string inicio(maior, '\0');
    entrada.read(inicio.data(), static_cast<std::streamsize>(maior));
    inicio.resize(static_cast<std::size_t>(entrada.gcount()));
    for (std::size_t k = 0; k < lista.size(); ++k)
        if (inicio.starts_with(lista[k]->identidade().assinatura)) return formatoNaPosicao(k);
    return std::nullopt;
}

}  // namespace remendos
