// Making new catalogues: the only place where a catalogue file is ever created.
//
// Needs: a destination (arquivo::Destino: a new file, or one the rule lets it replace).
// Guarantees: the file holds the project's schema, the entries added, and one settings record;
// it appears whole at `conclui` (never over a file that appeared meanwhile unless the
// destination allows it), and nothing of a catalogue left unfinished is left behind. On
// failure: funcoes::Erro.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "catalogo/catalogue.h"
#include "catalogo/sqlite.h"
#include "disco/arquivo.h"

namespace catalogo {

class CatalogoNovo {
public:
    explicit CatalogoNovo(arquivo::Destino destino);
    ~CatalogoNovo();
    CatalogoNovo(const CatalogoNovo&) = delete;
    CatalogoNovo& operator=(const CatalogoNovo&) = delete;

    // Adds an entry to `tabela` (port, Esp or Orig); `texto` is Windows-1252.
    void entrada(const std::string& tabela, std::int32_t offset, const std::string& tipo,
                 int tamanho, const std::string& texto);
    // Writes the settings record from `configuracoes` (the language -1 is stored as 0).
    void config(const Configuracoes& configuracoes);
    void conclui();

private:
    // The catalogue is made in a temporary file beside the target, which becomes the target at
    // `conclui`. It is the first member, so that it goes last, after the connection has closed.
    arquivo::Provisorio arquivo_;
    sqlite::Conexao conexao_;
    sqlite::Transacao transacao_;
    std::map<std::string, std::unique_ptr<sqlite::Instrucao>> insercoes_;  // one per table
};

}  // namespace catalogo
