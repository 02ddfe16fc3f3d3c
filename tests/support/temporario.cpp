/*
 * Gives tests a scratch folder that is removed along with its object, and reads or writes whole
 * files as raw bytes, throwing on failure.
 */
#include "temporario.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace teste {

PastaTemporaria::PastaTemporaria() {
    // mkdtemp replaces the X's in place, so the template has to be a writable string and holds the
    // real path afterwards.
    std::string modelo = (std::filesystem::temp_directory_path() / "remendo-XXXXXX").string();
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
    caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
    // A destructor must not throw, so errors are dropped. Owner permissions are added back first,
    // because a folder that a test made read-only could not be emptied.
    std::error_code ignorado;
    std::filesystem::permissions(caminho_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignorado);
    std::filesystem::remove_all(caminho_, ignorado);
}

void gravaArquivo(const std::filesystem::path& caminho, const std::string& conteudo) {
    std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
    saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    if (!saida) throw std::runtime_error("não foi possível gravar " + caminho.string());
}

std::string leArquivo(const std::filesystem::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) throw std::runtime_error("não foi possível ler " + caminho.string());
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

}  // namespace teste
