#include "console.h"

#include <iostream>

#include "mensagens.h"

void JanelaDeConsole::acrescentaLinhas(std::vector<std::u16string> linhas) {
    linhas_.insert(linhas_.end(), std::make_move_iterator(linhas.begin()),
                   std::make_move_iterator(linhas.end()));
}

void JanelaDeConsole::trocaLinha(int linha, const std::u16string& texto) {
    if (linha >= 0 && static_cast<std::size_t>(linha) < linhas_.size())
        linhas_[static_cast<std::size_t>(linha)] = texto;
}

bool JanelaDeConsole::confirma(const std::string& titulo, const std::string& texto) {
    if (sim_) return true;
    std::cerr << mensagens::formata(mensagens::kPerguntaSemSim, {titulo, texto}) << '\n';
    recusou_ = true;
    return false;
}
