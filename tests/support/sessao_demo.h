// The demo workspace in a temporary folder, with the catalogue, the settings and the
// operations as the main window has them after its first activation, over a test window.
#pragma once

#include <filesystem>
#include <string>

#include "catalogo/catalogue.h"
#include "janela_teste.h"
#include "temporario.h"
#include "trabalho/operations.h"

namespace teste {

class SessaoDemo {
public:
    SessaoDemo();

    std::filesystem::path imagem() const { return pasta / "demo.bin"; }
    std::filesystem::path arquivoCatalogo() const { return pasta / "traduz.dat"; }
    std::string bytesDaImagem() const;
    // Runs SQL on the catalogue around the code under test; reopen the table to see it.
    void executaSql(const std::string& sql) const;
    // Opens demo.bin as "Abir ISO" does, with the file choice answered.
    void abreIso();

    PastaTemporaria pasta;
    catalogo::Catalogo catalogo;
    catalogo::ConfiguracoesEmMemoria configuracoes;
    JanelaDeTeste janela;
    operacoes::Operacoes operacoes;
};

}  // namespace teste
