// A PO file read by the program and by gettext's library, the test failing where they differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "erros.h"
#include "po_do_gettext.h"

namespace teste {

// The program's refusal is held as text while both readings are compared, and raised again only at
// the end. Formats other than "po" skip the comparison.
std::vector<intercambio::Traducao> leComoOGettext(const arquivos_de_traducao::Formato& formato,
                                                  const std::string& arquivo,
                                                  const std::string& codificacao) {
    std::vector<intercambio::Traducao> lidas;
    const std::string recusa = mensagemDe([&] { lidas = formato.le(arquivo, codificacao); });
    if (formato.nome() == "po") {
        std::vector<intercambio::Traducao> doGettext;
        // A successful read yields "sem erro", so this also fails when one reader refuses a file
        // that the other accepts.
        EXPECT_EQ(recusa, mensagemDe([&] { doGettext = poPeloGettext(arquivo); }))
            << "gettext reads " << arquivo << " otherwise";
        EXPECT_EQ(lidas.size(), doGettext.size()) << arquivo;
        // EXPECT_EQ does not stop the test on a size mismatch, so the loop stays within the
        // shorter list.
        for (std::size_t k = 0; k < std::min(lidas.size(), doGettext.size()); ++k) {
            const intercambio::Traducao& a = lidas[k];
            const intercambio::Traducao& b = doGettext[k];
            SCOPED_TRACE(arquivo + ", translation " + std::to_string(k));
            EXPECT_EQ(campos(a), campos(b));
        }
    }
    if (recusa != "sem erro") throw funcoes::Erro(recusa);
    return lidas;
}

}  // namespace teste
