// Making new catalogues: the only place where a catalogue file is ever created.
//
// Needs: a path where no file exists yet. Guarantees: the file holds the project's schema,
// the entries added, and one settings record; everything is committed at `conclui`, and a
// catalogue left unfinished is removed. On failure: funcoes::Erro, and no file is left behind.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "catalogue.h"
#include "sqlite.h"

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
    // The file being made, removed when the catalogue is left unfinished. It is the first
    // member, so that it goes last, after the connection has closed the file.
    class ArquivoNovo {
    public:
        explicit ArquivoNovo(std::string caminho);
        ~ArquivoNovo();
        ArquivoNovo(const ArquivoNovo&) = delete;
        ArquivoNovo& operator=(const ArquivoNovo&) = delete;
        const std::string& caminho() const { return caminho_; }
        void mantem() { mantido_ = true; }

    private:
        std::string caminho_;
        bool mantido_ = false;
    };

    ArquivoNovo arquivo_;
    sqlite::Conexao conexao_;
    sqlite::Transacao transacao_;
    std::map<std::string, std::unique_ptr<sqlite::Instrucao>> insercoes_;  // one per table
};

}  // namespace catalogo
