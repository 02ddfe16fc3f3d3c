#include "po_do_gettext.h"

#include <gettext-po.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>
#include <type_traits>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"
#include "erros.h"
#include "trabalho/arquivos_de_traducao/comum.h"

// Under LeakSanitizer: gettext's PO library keeps a few strings of each parse (the file's name
// in its lexer, comments in its grammar) past po_file_free. Those are its own, known by the
// frames they come from, which only the slow unwinder sees through the library; and the joined
// lines of a broken entry, which its grammar keeps too.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgettextpo_lex_start\n"
           "leak:libgettextpo_string_list_append\n"
           "leak:libgettextpo_po_gram_lex\n"
           "leak:libgettextpo_string_list_concat\n";
}

namespace teste {
namespace {

using arquivos_de_traducao::comum::malformado;
namespace comum = arquivos_de_traducao::comum;

constexpr std::string_view kGerador = "Remendo";
constexpr const char* kCampoExportacao = "X-Remendo-Exportacao";
constexpr std::string_view kMarcaApagada = "apagada de propósito";

// The PO reader's complaint in Portuguese: the common ones by their words, any other as a
// syntax error (the line goes with it).
std::string motivo(std::string_view texto) {
    const std::pair<std::string_view, std::string_view> conhecidos[] = {
        {"end-of-line within string", mensagens::kPoFimDeLinha},
        {"end-of-file within string", mensagens::kPoFimDeArquivo},
        {"invalid control sequence", mensagens::kPoEscapeInvalido},
        {"unknown", mensagens::kPoPalavraDesconhecida},
        {"missing 'msgstr'", mensagens::kPoSemMsgstr},
        {"duplicate message definition", mensagens::kPoRepetida},
        {"multibyte sequence", mensagens::kPoMultibyte},
    };
    for (const auto& [ingles, portugues] : conhecidos)
        if (texto.find(ingles) != std::string_view::npos) return std::string(portugues);
    return std::string(mensagens::kPoSintaxe);
}

struct Erros {
    static thread_local std::string primeiro;
    static void xerror(int severidade, po_message_t, const char*, size_t linha, size_t, int,
                       const char* texto) {
        if (severidade >= PO_SEVERITY_ERROR && primeiro.empty())
            primeiro = (linha != static_cast<size_t>(-1)
                            ? mensagens::formata(mensagens::kNaLinha, {std::to_string(linha)})
                            : "") +
                       motivo(texto);
        if (severidade == PO_SEVERITY_FATAL_ERROR) {
            std::fprintf(stderr, "%s\n", primeiro.c_str());
            std::exit(1);  // the library must not go on; nothing has been stored yet
        }
    }
    static void xerror2(int severidade, po_message_t m, const char* f, size_t l, size_t c, int ml,
                        const char* t, po_message_t, const char*, size_t, size_t, int,
                        const char*) {
        xerror(severidade, m, f, l, c, ml, t);
    }
};
thread_local std::string Erros::primeiro;
const po_xerror_handler kErros = {Erros::xerror, Erros::xerror2};

struct Libera {
    void operator()(po_file_t arquivo) const { po_file_free(arquivo); }
    void operator()(po_message_iterator_t iterador) const { po_message_iterator_free(iterador); }
};
using ArquivoPo = std::unique_ptr<std::remove_pointer_t<po_file_t>, Libera>;
using Iterador = std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, Libera>;

// A field of a PO file's header, empty when it has none.
std::string campoDoCabecalho(po_file_t po, const char* nome) {
    const std::unique_ptr<char, void (*)(void*)> cabecalho(
        const_cast<char*>(po_file_domain_header(po, nullptr)), std::free);
    if (!cabecalho) return {};
    const std::unique_ptr<char, void (*)(void*)> valor(po_header_field(cabecalho.get(), nome),
                                                       std::free);
    return valor ? std::string(valor.get()) : std::string();
}

// The line where each message of a PO file starts (its msgctxt, or its msgid), in the order
// gettext's library hands them out, obsolete ones included: the library gives no lines. The
// keywords are found as words out of strings and comments, wherever they are on their lines,
// once every backslash that ends a line is taken out with its line break (as gettext does).
std::vector<std::size_t> linhasDasMensagens(const std::string& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    const std::string bruto((std::istreambuf_iterator<char>(entrada)),
                            std::istreambuf_iterator<char>());
    std::string texto;
    std::vector<std::size_t> linhaDe;  // of each byte of `texto`
    for (std::size_t k = 0, linha = 1; k < bruto.size(); ++k) {
        if (bruto[k] == '\\' && k + 1 < bruto.size() && bruto[k + 1] == '\n') {
            ++k, ++linha;
            continue;
        }
        texto += bruto[k];
        linhaDe.push_back(linha);
        linha += bruto[k] == '\n';
    }
    const auto dePalavra = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    };
    std::vector<std::size_t> linhas;
    bool depoisDoContexto = false;
    bool anterior = false;  // after "#|" on this line
    bool padrao = true;     // in the default domain
    for (std::size_t k = 0; k < texto.size();) {
        const char c = texto[k];
        if (c == '\n') {
            ++k, anterior = false;
        } else if (c == '#') {
            const std::size_t marca = texto.compare(k, 2, "#~") == 0 ? k + 2 : k + 1;
            if (marca < texto.size() && texto[marca] == '|') {
                anterior = true, k = marca + 1;
            } else if (marca == k + 2) {
                k = marca;
            } else {
                k = std::min(texto.find('\n', k), texto.size());
            }
        } else if (c == '"') {
            for (++k; k < texto.size() && texto[k] != '"' && texto[k] != '\n'; ++k)
                k += texto[k] == '\\' && k + 1 < texto.size() && texto[k + 1] != '\n';
            k += k < texto.size() && texto[k] == '"';
        } else if (dePalavra(c)) {
            const std::size_t inicio = k;
            while (k < texto.size() && dePalavra(texto[k]))
                ++k;
            const std::string_view palavra = std::string_view(texto).substr(inicio, k - inicio);
            const bool contexto = palavra == "msgctxt", id = palavra == "msgid";
            if (anterior) continue;
            if (palavra == "domain") {  // the messages of another domain are not handed out
                const std::size_t aspa = texto.find('"', k);
                padrao = aspa != std::string::npos && texto.compare(aspa, 10, "\"messages\"") == 0;
            }
            if (!padrao) continue;
            if (contexto || (id && !depoisDoContexto)) linhas.push_back(linhaDe[inicio]);
            if (contexto || id) depoisDoContexto = contexto;
        } else {
            ++k;
        }
    }
    return linhas;
}

// The charset that a PO file's header declares ("charset=..." in its Content-Type).
std::string codificacaoDoPo(po_file_t po) {
    const std::string texto = campoDoCabecalho(po, "Content-Type");
    const auto lugar = texto.find("charset=");
    if (lugar == std::string::npos) return {};
    const std::string resto = texto.substr(lugar + 8);
    return resto.substr(0, resto.find_first_of(" ;\n"));
}

// Whether the translator's comments of `m` mark it erased. gettext's library joins the comments
// into a string of its own each time they are asked for, and leaves it to the caller to free;
// an entry without comments gets a constant "".
bool marcadaApagada(po_message_t m) {
    const char* comentarios = po_message_comments(m);
    if (!comentarios || !*comentarios) return false;
    const bool marcada =
        std::string_view(comentarios).find(kMarcaApagada) != std::string_view::npos;
    std::free(const_cast<char*>(comentarios));
    return marcada;
}

// gettext's library keeps the count of a message's plural forms from one file to the next (it
// starts it again only at a msgid_plural): a file that ends after one form would have the next
// file's first msgstr[0] refused. A file with msgid_plural and no form, read before each, puts
// the count back at 0.
void zeraOGettext(const std::string& ao) {
    const std::string arquivo = ao + ".zero.po";
    std::ofstream(arquivo, std::ios::binary) << "msgid \"a\"\nmsgid_plural \"b\"\n";
    const auto nada = [](int, po_message_t, const char*, size_t, size_t, int, const char*) {};
    const auto nada2 = [](int, po_message_t, const char*, size_t, size_t, int, const char*,
                          po_message_t, const char*, size_t, size_t, int, const char*) {};
    const po_xerror_handler calado = {nada, nada2};
    if (po_file_t lido = po_file_read(arquivo.c_str(), &calado)) po_file_free(lido);
    std::remove(arquivo.c_str());
}

}  // namespace

std::vector<intercambio::Traducao> poPeloGettext(const std::string& arquivo) {
    zeraOGettext(arquivo);
    Erros::primeiro.clear();
    ArquivoPo po(po_file_read(arquivo.c_str(), &kErros));
    if (!po || !Erros::primeiro.empty())
        malformado(arquivo,
                   Erros::primeiro.empty() ? std::string(mensagens::kIlegivel) : Erros::primeiro);
    const std::string codificacao = codificacaoDoPo(po.get());
    const std::string exportacao = campoDoCabecalho(po.get(), kCampoExportacao);
    const bool marcada =
        !exportacao.empty() || campoDoCabecalho(po.get(), "X-Generator").starts_with(kGerador);
    const std::vector<std::size_t> linhas = linhasDasMensagens(arquivo);
    const auto emUtf8 = [&](std::string texto) {
        return comum::ehUtf8(codificacao) ? texto : comum::emUtf8(arquivo, texto, codificacao);
    };
    std::vector<intercambio::Traducao> traducoes;
    const Iterador iterador(po_message_iterator(po.get(), nullptr));
    std::size_t numero = 0;
    for (po_message_t m; (m = po_next_message(iterador.get())) != nullptr;) {
        ++numero;
        if (po_message_is_obsolete(m)) continue;
        const char* contexto = po_message_msgctxt(m);
        if (!contexto && std::string(po_message_msgid(m)).empty()) continue;  // the header
        const std::size_t linha = numero <= linhas.size() ? linhas[numero - 1] : numero;
        // No Offset: no msgctxt, an empty one, or one of a reference (FILE:POSITION).
        const std::string chave = contexto ? contexto : "";
        const auto doisPontos = chave.rfind(':');
        const auto posicao = doisPontos == std::string::npos || doisPontos == 0
                                 ? std::nullopt
                                 : comum::inteiro(chave.substr(doisPontos + 1));
        const bool lugar = posicao && *posicao >= 0;
        const bool semOffset = chave.empty() || lugar;
        const auto offset = semOffset ? std::optional<std::int64_t>(0) : comum::inteiro(chave);
        if (!offset)
            malformado(arquivo,
                       mensagens::formata(mensagens::kMensagemSemOffset, {std::to_string(linha)}));
        const auto semChave = [&](intercambio::Traducao& t) {
            if (!semOffset) return;
            t.semOffset = true;
            for (int k = 0;; ++k) {
                const po_filepos_t referencia = po_message_filepos(m, k);
                if (!referencia) break;
                const std::size_t onde = po_filepos_start_line(referencia);
                if (onde != static_cast<std::size_t>(-1))
                    t.referencias.emplace_back(emUtf8(po_filepos_file(referencia)),
                                               static_cast<std::int64_t>(onde));
            }
            if (lugar) t.referencias.emplace_back(emUtf8(chave.substr(0, doisPontos)), *posicao);
        };
        if (po_message_msgid_plural(m)) {  // a slot holds one text: no plural forms
            intercambio::Traducao& t =
                traducoes.emplace_back(intercambio::Traducao{*offset, {}, linha});
            t.plural = true;
            semChave(t);
            continue;
        }
        std::string traducao = po_message_msgstr(m);
        const bool apagada = traducao.empty() && marcadaApagada(m);
        if (traducao.empty() && !apagada) continue;  // untranslated: the catalogue keeps its text
        traducao = comum::desescapaControles(emUtf8(traducao));
        if (cp1252::primeiroMalformado(traducao))
            malformado(arquivo, mensagens::formata(mensagens::kNaoUtf8,
                                                   {std::to_string(linhas[numero - 1])}));
        std::optional<std::string> exportada;
        if (const char* anterior = po_message_prev_msgid(m))
            exportada = cp1252::deUtf8(comum::desescapaControles(emUtf8(anterior)));
        traducoes.push_back({*offset, cp1252::deUtf8(traducao), linha, cp1252::semByte(traducao),
                             po_message_is_fuzzy(m) != 0, exportada, apagada, exportacao,
                             emUtf8(po_message_msgid(m)), marcada});
        semChave(traducoes.back());
    }
    return traducoes;
}

}  // namespace teste
