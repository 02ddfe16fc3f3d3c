// Making new catalogues: the only place where a catalogue file is ever created.
//
// Needs: a path where no file exists yet. Guarantees: the file holds the project's schema,
// the entries added, and one settings record; everything is committed at `conclui`, and a
// catalogue left unfinished is removed. On failure: funcoes::Erro, and no file is left behind.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "catalogue.h"

namespace catalogo {

class CatalogoNovo {
public:
    explicit CatalogoNovo(std::string arquivo);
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
    void executa(const std::string& sql);
    [[noreturn]] void falha() const;

    std::string arquivo_;
    sqlite3* db_ = nullptr;
    bool concluido_ = false;
};

}  // namespace catalogo
