/*
 * Reads a whole file into memory, then hands its useful lines one by one to a callback, stopping
 * at the first error.
 */
#include "catalogo/tbl.h"

#include <sstream>

#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/arquivo.h"

namespace tbl {

void paraCadaLinha(const std::string& arquivo,
                   const std::function<void(std::size_t numero, const std::string& linha)>& cada) {
    std::istringstream linhas(arquivo::conteudo(arquivo));
    std::size_t numero = 0;
    for (std::string linha; std::getline(linhas, linha);) {
        // Counted before blank and comment lines are skipped, so the number reported is the line's
        // real place in the file.
        ++numero;
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.empty() || linha[0] == '#') continue;
        try {
            cada(numero, linha);
        } catch (const funcoes::Erro& e) {
            throw funcoes::Erro(mensagens::formata(mensagens::kTblNaLinha,
                                                   {arquivo, std::to_string(numero), e.what()}));
        }
    }
}

}  // namespace tbl
