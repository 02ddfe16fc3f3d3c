/*
 * Answers the passes' questions from the --sim flag instead of prompting, and sends refused
 * questions and warnings to standard error.
 */
#include "console.h"

#include <iostream>

#include "base/mensagens.h"

bool JanelaDeConsole::confirma(const std::string& titulo, const std::string& texto) {
    if (sim_) return true;
    std::cerr << mensagens::formata(mensagens::kPerguntaSemSim, {titulo, texto}) << '\n';
    return false;
}

void JanelaDeConsole::avisa(const std::string&, const std::string& texto) {
    std::cerr << mensagens::formata(mensagens::kAviso, {texto}) << '\n';
}
