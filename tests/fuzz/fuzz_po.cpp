// The po reader of translation files: any file is read whole, or refused with a message.
#include "base/erro.h"
#include "comum.h"
#include "trabalho/arquivos_de_traducao.h"

// gettext's PO library keeps a few strings of each parse past po_file_free (the file's name in
// its lexer, comments and the joined lines of a broken entry in its grammar): its own, known by
// the frames they come from, which only the slow unwinder sees through the library. Any other
// leak still ends the run.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgettextpo_lex_start\n"
           "leak:libgettextpo_string_list_append\n"
           "leak:libgettextpo_po_gram_lex\n"
           "leak:libgettextpo_string_list_concat\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    static const arquivos_de_traducao::Formato& formato =
        arquivos_de_traducao::formatoChamado("po");
    const std::string arquivo = fuzz::grava("traducao.po", dados, tamanho);
    try {
        formato.le(arquivo, "");
    } catch (const funcoes::Erro&) {
    }
    return 0;
}
