// The translations of a PO file as gettext's own library reads it, for the tests to hold the
// program's PO reader to: the same translations, or the same refusal (funcoes::Erro with the
// malformed file's message).
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "trabalho/arquivos_de_traducao.h"
#include "trabalho/intercambio.h"

namespace teste {

std::vector<intercambio::Traducao> poPeloGettext(const std::string& arquivo);

// Every field of a translation that the two readers are held to, to compare at once.
inline auto campos(const intercambio::Traducao& t) {
    return std::tie(t.offset, t.texto, t.linha, t.semByte, t.provisoria, t.exportada, t.apagada,
                    t.exportacao, t.fonte, t.marcada, t.esvaziada, t.plural, t.semOffset,
                    t.referencias);
}

// `arquivo` read in `formato`; a PO file is read by gettext's library too, and the test fails
// where the two differ: in any field of a translation, or in the message of a refusal (raised
// as the program raised it).
std::vector<intercambio::Traducao> leComoOGettext(const arquivos_de_traducao::Formato& formato,
                                                  const std::string& arquivo,
                                                  const std::string& codificacao);

}  // namespace teste
