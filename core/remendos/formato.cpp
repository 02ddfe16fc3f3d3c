/*
 * Gives formats the texts they inherit unless they override them; PPF keeps contagem but replaces
 * detalhes.
 */
#include "remendos/formato.h"

#include "base/mensagens.h"

namespace remendos {

std::string FormatoDeRemendo::contagem(const Resumo& resumo) const {
    // Both counts come from the Resumo, so no patch is reread.
    return mensagens::formata(mensagens::kRegistrosEBytes,
                              {std::to_string(resumo.registros), std::to_string(resumo.bytes)});
}

std::string FormatoDeRemendo::detalhes(const Resumo&) const {
    return {};
}

}  // namespace remendos
