// The program's PO reader against gettext's own library: any file gives the same translations,
// or the same refusal, from both; a difference aborts with both told.
#include <cstdio>
#include <cstdlib>

#include "base/erro.h"
#include "comum.h"
#include "erros.h"
#include "po_do_gettext.h"
#include "trabalho/arquivos_de_traducao.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    // The format is looked up on the first input only and the reference serves every later one.
    static const arquivos_de_traducao::Formato& formato =
        arquivos_de_traducao::formatoChamado("po");
    const std::string arquivo = fuzz::grava("traducao.po", dados, tamanho);
    std::vector<intercambio::Traducao> nossas, doGettext;
    // A reader that throws leaves its vector empty, since the assignment never happens; two equal
    // refusals therefore pass the comparisons below with nothing to compare.
    const std::string recusa = teste::mensagemDe([&] { nossas = formato.le(arquivo, ""); });
    const std::string recusaDoGettext =
        teste::mensagemDe([&] { doGettext = teste::poPeloGettext(arquivo); });
    // The messages must match word for word, so one reader accepting what the other refuses counts
    // as a difference too.
    if (recusa != recusaDoGettext) {
        std::fprintf(stderr, "recusa: \"%s\"\ngettext: \"%s\"\n", recusa.c_str(),
                     recusaDoGettext.c_str());
        std::abort();
    }
    if (nossas.size() != doGettext.size()) {
        std::fprintf(stderr, "%zu traduções; gettext, %zu\n", nossas.size(), doGettext.size());
        std::abort();
    }
    // Indexing both lists by k relies on the equal sizes checked just above.
    for (std::size_t k = 0; k < nossas.size(); ++k)
        if (teste::campos(nossas[k]) != teste::campos(doGettext[k])) {
            std::fprintf(stderr, "a tradução %zu difere\n", k);
            std::abort();
        }
    return 0;
}
