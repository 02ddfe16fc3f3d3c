// gettext PO, for translation platforms and editors: each entry with its Offset as msgctxt, the
// original, its kind, budget and (with a map) its file in an extracted comment, the file and
// offset as its reference, and the flag `max-length:N` that platforms check while typing (the
// characters the slot holds in its kind). The translation as exported goes as the entry's
// previous text. Written here; read by gettext's library, in the charset its header declares.
#include <gettext-po.h>

#include <algorithm>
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

// The program that wrote a file, in its header; and the header field with the id of the
// catalogue's record of its export.
constexpr std::string_view kGerador = "Remendo";
constexpr const char* kCampoExportacao = "X-Remendo-Exportacao";

// A field of a PO file's header, empty when it has none.
std::string campoDoCabecalho(po_file_t po, const char* nome) {
    const std::unique_ptr<char, void (*)(void*)> cabecalho(
        const_cast<char*>(po_file_domain_header(po, nullptr)), std::free);
    if (!cabecalho) return {};
    const std::unique_ptr<char, void (*)(void*)> valor(po_header_field(cabecalho.get(), nome),
                                                       std::free);
    return valor ? std::string(valor.get()) : std::string();
}

// A reference as FILE:POSITION, when `texto` is one.
std::optional<std::pair<std::string, std::int64_t>> referencia(const std::string& texto) {
    const auto doisPontos = texto.rfind(':');
    if (doisPontos == std::string::npos || doisPontos == 0) return std::nullopt;
    const auto posicao = comum::inteiro(texto.substr(doisPontos + 1));
    if (!posicao || *posicao < 0) return std::nullopt;
    return std::pair(texto.substr(0, doisPontos), *posicao);
}

// The places a message's references (#: FILE:POSITION) name: a file of the disc and the position
// of the slot in it, as the export writes them.
template <class EmUtf8>
std::vector<std::pair<std::string, std::int64_t>> referencias(po_message_t m,
                                                              const EmUtf8& emUtf8) {
    std::vector<std::pair<std::string, std::int64_t>> lugares;
    for (int k = 0;; ++k) {
        const po_filepos_t lugar = po_message_filepos(m, k);
        if (!lugar) break;
        const std::size_t posicao = po_filepos_start_line(lugar);
        if (posicao != static_cast<std::size_t>(-1))
            lugares.emplace_back(emUtf8(po_filepos_file(lugar)),
                                 static_cast<std::int64_t>(posicao));
    }
    return lugares;
}

// The line where each message of a PO file starts (its msgctxt, or its msgid), in the order
// gettext's library hands them out, obsolete ones included: the library gives no lines.
std::vector<std::size_t> linhasDasMensagens(const std::string& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    std::vector<std::size_t> linhas;
    bool depoisDoContexto = false;
    std::size_t numero = 0;
    for (std::string linha; std::getline(entrada, linha);) {
        ++numero;
        std::string_view texto = linha;
        if (texto.starts_with("#~")) texto.remove_prefix(texto.find_first_not_of("#~ \t"));
        const bool contexto = texto.starts_with("msgctxt ") || texto.starts_with("msgctxt\t");
        const bool id = texto.starts_with("msgid ") || texto.starts_with("msgid\t");
        if (contexto || (id && !depoisDoContexto)) linhas.push_back(numero);
        if (contexto || id) depoisDoContexto = contexto;
    }
    return linhas;
}

// The header of a PO file, with the fields that editors and platforms look for, in gettext's
// order; a template's has no language. gettext's tools keep a field they do not know, so the
// export's id survives them.
std::string cabecalhoDoPo(const Cabecalho& cabecalho) {
    std::string idioma = cabecalho.modelo ? std::string() : cabecalho.idioma;
    std::replace(idioma.begin(), idioma.end(), '-', '_');  // gettext's spelling: pt_BR
    const std::string plurais = cabecalho.modelo    ? "nplurals=INTEGER; plural=EXPRESSION;"
                                : idioma == "pt_BR" ? "nplurals=2; plural=(n > 1);"
                                                    : "nplurals=2; plural=(n != 1);";
    std::string s = "msgid \"\"\nmsgstr \"\"\n";
    const auto campo = [&](std::string_view nome, const std::string& valor) {
        s += "\"" + std::string(nome) + ": " + valor + "\\n\"\n";
    };
    campo("Project-Id-Version", "traduz.dat");
    // Who translates is the team's to say: the fields are there, empty, for their editors.
    campo("PO-Revision-Date", "");
    campo("Last-Translator", "");
    campo("Language-Team", "");
    campo("Language", idioma);
    campo("MIME-Version", "1.0");
    campo("Content-Type", "text/plain; charset=UTF-8");
    campo("Content-Transfer-Encoding", "8bit");
    campo("Plural-Forms", plurais);
    campo("X-Generator", std::string(kGerador));
    if (!cabecalho.exportacao.empty()) campo(kCampoExportacao, cabecalho.exportacao);
    return s;
}

// The charset that a PO file's header declares ("charset=..." in its Content-Type).
std::string codificacaoDoPo(po_file_t po) {
    const std::string texto = campoDoCabecalho(po, "Content-Type");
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
                      const disco::Mapa* mapa, const Cabecalho& cabecalho) const override {
        const std::string& arquivo = destino.caminho();
        std::size_t escritas = 0;
        // Written here, in the order and spelling of gettext's own writer (which writes only
        // the flags it knows, and converts each string on its way, at many times the cost);
        // read back by gettext's library.
        arquivo::gravaInteiro(destino, [&](const std::string& nome) {
            arquivo::Escrita saida(nome, arquivo);
            std::string s = cabecalhoDoPo(cabecalho);
            escritas = entradas([&](const intercambio::Linha& l) {
                const std::string contexto = std::to_string(l.offset);
                // An empty msgid is the header's: a slot without an original gets its
                // position.
                const std::string id =
                    comum::original(l).empty() ? "[" + contexto + "]" : comum::original(l);
                const std::string traducao = comum::escapaControles(cp1252::paraUtf8(l.traducao));
                const disco::Mapa::Lugar lugar = comum::lugarDe(l, mapa);
                s += '\n';
                // An empty msgstr is an untranslated entry to gettext's tools: one erased on
                // purpose says so in a translator's comment, which they keep.
                if (l.traducao.empty() && !l.semTraducao && !cabecalho.modelo)
                    s += kComentarioApagada;
                std::istringstream notas(comum::comentario(l, lugar));
                for (std::string nota; std::getline(notas, nota);)
                    s += "#. " + nota + '\n';
                if (lugar.arquivo)
                    s += "#: " + funcoes::legivelUtf8(lugar.arquivo->caminho) + ':' +
                         std::to_string(lugar.deslocamento) + '\n';
                s += "#, max-length:" + std::to_string(comum::caracteresQueCabem(l));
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
                if (!cabecalho.modelo) {
                    s += "#| msgctxt \"" + contexto + "\"\n#| msgid ";
                    acrescentaCadeia(s, traducao);
                    s += '\n';
                }
                s += "msgctxt \"" + contexto + "\"\nmsgid ";
                acrescentaCadeia(s, id);
                s += "\nmsgstr ";
                acrescentaCadeia(s, cabecalho.modelo ? std::string() : traducao);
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
            // Without an Offset in msgctxt, the import finds the slot by the original and the
            // references: a converter from XLIFF drops msgctxt, and tells entries of one original
            // apart by a msgctxt of a reference (FILE:POSITION) or an empty one.
            const std::string chave = contexto ? contexto : "";
            const std::optional<std::pair<std::string, std::int64_t>> lugar = referencia(chave);
            const bool semContexto = chave.empty() || lugar;
            const auto offset =
                semContexto ? std::optional<std::int64_t>(0) : comum::inteiro(chave);
            if (!offset)
                malformado(arquivo, mensagens::formata(mensagens::kMensagemSemOffset,
                                                       {std::to_string(linha)}));
            if (po_message_msgid_plural(m)) {  // a slot holds one text: no plural forms
                intercambio::Traducao& t =
                    traducoes.emplace_back(intercambio::Traducao{*offset, {}, linha});
                t.plural = true;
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
            intercambio::Traducao& t = traducoes.emplace_back(intercambio::Traducao{
                *offset, cp1252::deUtf8(traducao), linha, cp1252::semByte(traducao),
                po_message_is_fuzzy(m) != 0, exportada, apagada, exportacao,
                emUtf8(po_message_msgid(m)), marcada});
            if (semContexto) {
                t.semOffset = true;
                t.referencias = referencias(m, emUtf8);
                if (lugar) t.referencias.emplace_back(emUtf8(lugar->first), lugar->second);
            }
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
