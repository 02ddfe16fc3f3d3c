// gettext PO, for translation platforms and editors: each entry with its Offset as msgctxt, the
// original, its kind, budget and (with a map) its file in an extracted comment, the file and
// offset as its reference, and the flag `max-length:N` that platforms check while typing (the
// characters the slot holds in its kind). The translation as exported goes as the entry's
// previous text. Written here; read by gettext's library, in the charset its header declares.
#include <gettext-po.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <type_traits>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "disco/arquivo.h"
#include "trabalho/arquivos_de_traducao/comum.h"

namespace arquivos_de_traducao {
namespace {

using comum::malformado;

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

// The characters a slot holds in its kind: most count two bytes in the double-byte kind.
std::int32_t caracteresDoEspaco(const intercambio::Linha& linha) {
    return linha.tipo == "0" ? linha.tamanho : linha.tamanho / 2;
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

// The charset that a PO file's header declares ("charset=..." in its Content-Type).
std::string codificacaoDoPo(po_file_t po) {
    // The library hands out a copy of the header, which is the caller's to free.
    const std::unique_ptr<char, void (*)(void*)> cabecalho(
        const_cast<char*>(po_file_domain_header(po, nullptr)), std::free);
    if (!cabecalho) return {};
    std::unique_ptr<char, void (*)(void*)> tipo(po_header_field(cabecalho.get(), "Content-Type"),
                                                std::free);
    if (!tipo) return {};
    const std::string texto = tipo.get();
    const auto lugar = texto.find("charset=");
    if (lugar == std::string::npos) return {};
    const std::string resto = texto.substr(lugar + 8);
    return resto.substr(0, resto.find_first_of(" ;\n"));
}

// A PO string as gettext writes one, on one line: the backslash, the quote, the line break and
// the tab escaped (the other control characters are \xNN already).
void acrescentaCadeia(std::string& s, const std::string& texto) {
    s += '"';
    for (char c : texto) {
        switch (c) {
            case '\\':
                s += "\\\\";
                break;
            case '"':
                s += "\\\"";
                break;
            case '\n':
                s += "\\n";
                break;
            case '\t':
                s += "\\t";
                break;
            default:
                s += c;
        }
    }
    s += '"';
}

// The translator's comment of an entry whose translation was erased on purpose.
constexpr std::string_view kMarcaApagada = "apagada de propósito";
constexpr std::string_view kComentarioApagada = "# apagada de propósito\n";

// Whether the translator's comments of `m` mark it erased. gettext's library joins the comments
// into a string of its own each time they are asked for, and leaves it to the caller to free;
// an entry without comments gets a constant "".
bool marcadaApagada(po_message_t m) {
    const char* comentarios = po_message_comments(m);
    if (!comentarios || !*comentarios) return false;
    const bool marcada = std::string_view(comentarios).find(kMarcaApagada) != std::string_view::npos;
    std::free(const_cast<char*>(comentarios));
    return marcada;
}

class Po final : public Formato {
public:
    std::string_view nome() const override { return "po"; }
    std::span<const std::string_view> terminacoes() const override { return kTerminacoes; }
    bool leCodificacao() const override { return false; }
    bool usaMapa() const override { return true; }

    std::size_t grava(const arquivo::Destino& destino, const Entradas& entradas,
                      const disco::Mapa* mapa) const override {
        const std::string& arquivo = destino.caminho();
        std::size_t escritas = 0;
        // Written here, in the order and spelling of gettext's own writer (which writes only
        // the flags it knows, and converts each string on its way, at many times the cost);
        // read back by gettext's library.
        arquivo::gravaInteiro(destino, [&](const std::string& nome) {
            arquivo::Escrita saida(nome, arquivo);
            std::string s =
                "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                "\"Content-Transfer-Encoding: 8bit\\n\"\n";
            escritas = entradas([&](const intercambio::Linha& l) {
                const std::string contexto = std::to_string(l.offset);
                // An empty msgid is the header's: a slot without an original gets its
                // position.
                const std::string id =
                    l.original.empty() ? "[" + contexto + "]" : comum::original(l);
                const std::string traducao = comum::escapaControles(cp1252::paraUtf8(l.traducao));
                const disco::Mapa::Lugar lugar = comum::lugarDe(l, mapa);
                s += '\n';
                // An empty msgstr is an untranslated entry to gettext's tools: one erased on
                // purpose says so in a translator's comment, which they keep.
                if (l.traducao.empty() && !l.semTraducao) s += kComentarioApagada;
                std::istringstream notas(comum::comentario(l, lugar));
                for (std::string nota; std::getline(notas, nota);)
                    s += "#. " + nota + '\n';
                if (lugar.arquivo)
                    s += "#: " + funcoes::legivelUtf8(lugar.arquivo->caminho) + ':' +
                         std::to_string(lugar.deslocamento) + '\n';
                s += "#, max-length:" + std::to_string(caracteresDoEspaco(l));
                // The control codes as the placeholders that platforms check are kept.
                const std::vector<std::string> codigos = comum::codigosDoOriginal(l);
                if (!codigos.empty()) {
                    s += ", placeholders";
                    for (const std::string& c : codigos)
                        s += ":\"" + c + '"';
                }
                s += '\n';
                // The translation as exported, as the entry's previous text: the import
                // then takes only what a translator changed since.
                s += "#| msgctxt \"" + contexto + "\"\n#| msgid ";
                acrescentaCadeia(s, traducao);
                s += "\nmsgctxt \"" + contexto + "\"\nmsgid ";
                acrescentaCadeia(s, id);
                s += "\nmsgstr ";
                acrescentaCadeia(s, traducao);
                s += '\n';
                if (s.size() > (1 << 20)) {
                    saida.escreve(s);
                    s.clear();
                }
            });
            saida.escreve(s);
            saida.fecha();
        });
        return escritas;
    }

    // The charset comes from the file's header: `codificacao` is not used.
    std::vector<intercambio::Traducao> le(const std::string& arquivo,
                                          const std::string&) const override {
        Erros::primeiro.clear();
        ArquivoPo po(po_file_read(arquivo.c_str(), &kErros));
        if (!po || !Erros::primeiro.empty())
            malformado(arquivo, Erros::primeiro.empty() ? std::string(mensagens::kIlegivel)
                                                        : Erros::primeiro);
        const std::string codificacao = codificacaoDoPo(po.get());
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
            const auto offset = comum::inteiro(contexto ? contexto : "");
            if (!offset)
                malformado(arquivo, mensagens::formata(mensagens::kMensagemSemOffset,
                                                       {std::to_string(numero)}));
            std::string traducao = po_message_msgstr(m);
            const bool apagada = traducao.empty() && marcadaApagada(m);
            if (traducao.empty() && !apagada) continue;  // untranslated: the catalogue keeps its text
            traducao = comum::desescapaControles(emUtf8(traducao));
            if (cp1252::primeiroMalformado(traducao))
                malformado(arquivo,
                           mensagens::formata(mensagens::kNaoUtf8, {std::to_string(numero)}));
            std::optional<std::string> exportada;
            if (const char* anterior = po_message_prev_msgid(m))
                exportada = cp1252::deUtf8(comum::desescapaControles(emUtf8(anterior)));
            traducoes.push_back({*offset, cp1252::deUtf8(traducao), numero,
                                 cp1252::semByte(traducao), po_message_is_fuzzy(m) != 0,
                                 exportada, apagada});
        }
        return traducoes;
    }

private:
    static constexpr std::string_view kTerminacoes[] = {".po"};
};

}  // namespace

const Formato& po() {
    static const Po formato;
    return formato;
}

}  // namespace arquivos_de_traducao
