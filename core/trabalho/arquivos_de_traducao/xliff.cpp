// XLIFF 1.2 through libxml2: one trans-unit per slot, its id the Offset, maxwidth its size with
// size-unit "byte", the original as source, the translation as target, the kind, budget and
// file as notes, and the translation as exported in a note of its own. The reader takes every
// trans-unit's target, in the file's order, wherever in the document it stands.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlwriter.h>

#include <functional>
#include <memory>
#include <sstream>
#include <type_traits>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "disco/arquivo.h"
#include "texto/kana.h"
#include "trabalho/arquivos_de_traducao/comum.h"

namespace arquivos_de_traducao {
namespace {

using comum::malformado;

// libxml2's own, freed when done.
struct Libera {
    void operator()(xmlTextWriterPtr w) const { xmlFreeTextWriter(w); }
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
    void operator()(xmlChar* t) const { xmlFree(t); }
};

// libxml2's output into an arquivo::Escrita: its bytes, or -1 for a write that failed.
int escreveXml(void* escrita, const char* bytes, int n) {
    return static_cast<arquivo::Escrita*>(escrita)->tenta(
               std::string_view(bytes, static_cast<std::size_t>(n)))
               ? n
               : -1;
}

// While it lives, libxml2 keeps its errors to itself: it would print a failed write on stderr,
// which the writes' own failure says in the user's words.
class ErrosCalados {
public:
    ErrosCalados() : funcao_(xmlStructuredError), contexto_(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(nullptr, [](void*, auto) {});
    }
    ~ErrosCalados() { xmlSetStructuredErrorFunc(contexto_, funcao_); }
    ErrosCalados(const ErrosCalados&) = delete;
    ErrosCalados& operator=(const ErrosCalados&) = delete;

private:
    xmlStructuredErrorFunc funcao_;
    void* contexto_;
};

// The note that keeps a trans-unit's translation as it was exported.
constexpr const char* kNotaExportada = "remendo:exportada";
// The namespace of the file element's attribute with the id of the catalogue's record of the
// export, this program's mark.
constexpr const char* kEspacoDoRemendo = "urn:x-remendo:exportacao";

// The state of an empty target (XLIFF 1.2's own values): a slot not translated yet, or one
// whose translation was erased on purpose, which the import keeps as the empty text.
constexpr const char* kEstadoSemTraducao = "needs-translation";
constexpr const char* kEstadoApagada = "translated";
constexpr const char* kEstadoTraduzida = "translated";

const xmlChar* x(const char* texto) {
    return reinterpret_cast<const xmlChar*>(texto);
}

// Whether `estado` is one of `ditos`.
bool umDe(const xmlChar* estado, std::initializer_list<const char*> ditos) {
    for (const char* dito : ditos)
        if (estado && xmlStrcmp(estado, reinterpret_cast<const xmlChar*>(dito)) == 0) return true;
    return false;
}

// A state that says the target is the translation as it stands.
bool traduzida(const xmlChar* estado) {
    return umDe(estado, {"translated", "final", "signed-off"});
}

// A state that says the target waits for a review, as a fuzzy PO entry does.
bool aRever(const xmlChar* estado) {
    return umDe(estado, {"needs-review-translation", "needs-review-l10n", "needs-review-adaptation",
                         "needs-adaptation", "needs-l10n"});
}

// A state that says the unit has no translation yet.
bool semTraducao(const xmlChar* estado) {
    return umDe(estado, {"needs-translation", "new"});
}

// The longest text a target or note may hold: the longest translation an import takes, every
// byte of it written as an escape (\xNN).
constexpr std::size_t kMaiorTexto = 4 * intercambio::kMaiorTraducao;

using Documento = std::unique_ptr<std::remove_pointer_t<xmlDocPtr>, Libera>;

// The parse of a document that declares an entity ends there: entities nested in one another
// expand into far more text than the file holds, and a translation file needs none of its own.
void paraNaEntidade(void* contexto, const xmlChar*, int, const xmlChar*, const xmlChar*,
                    xmlChar*) {
    const auto analise = static_cast<xmlParserCtxtPtr>(contexto);
    *static_cast<bool*>(analise->_private) = true;
    xmlStopParser(analise);
}

// The document of `arquivo`, read without the network, without loading a DTD and refusing
// entity declarations; a malformed file raises.
Documento documentoDe(const std::string& arquivo) {
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> analise(
        xmlCreateFileParserCtxt(arquivo.c_str()), &xmlFreeParserCtxt);
    if (!analise) malformado(arquivo, std::string(mensagens::kXmlIlegivel));
    xmlCtxtUseOptions(analise.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool declaraEntidade = false;
    analise->_private = &declaraEntidade;
    analise->sax->entityDecl = paraNaEntidade;
    const int resultado = xmlParseDocument(analise.get());
    Documento documento(analise->myDoc);
    analise->myDoc = nullptr;
    if (declaraEntidade) malformado(arquivo, std::string(mensagens::kXmlComEntidades));
    if (resultado != 0 || !analise->wellFormed || !documento) {
        const xmlError* erro = xmlCtxtGetLastError(analise.get());
        malformado(arquivo, erro && erro->code != XML_ERR_OK
                                ? mensagens::formata(mensagens::kXmlMalformado,
                                                     {std::to_string(erro->line)})
                                : std::string(mensagens::kXmlIlegivel));
    }
    return documento;
}

class Xliff final : public Formato {
public:
    std::string_view nome() const override { return "xliff"; }
    std::span<const std::string_view> terminacoes() const override { return kTerminacoes; }
    bool leCodificacao() const override { return false; }
    bool usaMapa() const override { return true; }

    std::size_t grava(const arquivo::Destino& destino, const Entradas& entradas,
                      const disco::Mapa* mapa, const Cabecalho& cabecalho) const override {
        const std::string& arquivo = destino.caminho();
        std::size_t escritas = 0;
        arquivo::gravaInteiro(destino, [&](const std::string& nome) {
            // libxml2 hands its bytes to the file's writes, which keep the system's reason.
            arquivo::Escrita escrita(nome, arquivo);
            const ErrosCalados calados;
            std::unique_ptr<std::remove_pointer_t<xmlTextWriterPtr>, Libera> w(xmlNewTextWriter(
                xmlOutputBufferCreateIO(&escreveXml, nullptr, &escrita, nullptr)));
            const auto falhou = [&] {
                w.reset();
                escrita.fecha();  // with the reason, when a write failed
                throw funcoes::Erro(mensagens::formata(mensagens::kArquivoNaoGravado, {arquivo}));
            };
            if (!w) falhou();
            const auto elemento = [&](const char* nomeDoElemento, const std::string& texto) {
                if (xmlTextWriterWriteElement(w.get(), x(nomeDoElemento), x(texto.c_str())) < 0)
                    falhou();
            };
            const auto atributo = [&](const char* nomeDoAtributo, const std::string& valor) {
                if (xmlTextWriterWriteAttribute(w.get(), x(nomeDoAtributo), x(valor.c_str())) < 0)
                    falhou();
            };
            // An element whose text holds the original's control codes: each code as a
            // placeholder, <ph id="N">{nome}</ph>, N its place among the original's codes, so that
            // a platform checks the translation keeps it. Written without indenting, which would
            // add blanks to the text.
            const auto elementoComCodigos = [&](const char* nomeDoElemento,
                                                const std::string& texto,
                                                const std::vector<std::string>& codigos,
                                                const char* estado = nullptr) {
                std::size_t proximo = std::string::npos, qual = 0;
                const auto procura = [&](std::size_t de) {
                    proximo = std::string::npos;
                    for (std::size_t k = 0; k < codigos.size(); ++k)
                        if (const std::size_t p = texto.find(codigos[k], de); p < proximo)
                            proximo = p, qual = k;
                };
                procura(0);
                xmlTextWriterStartElement(w.get(), x(nomeDoElemento));
                if (estado) atributo("state", estado);
                if (proximo == std::string::npos) {
                    if (xmlTextWriterWriteString(w.get(), x(texto.c_str())) < 0 ||
                        xmlTextWriterEndElement(w.get()) < 0)
                        falhou();
                    return;
                }
                xmlTextWriterSetIndent(w.get(), 0);
                std::size_t de = 0;
                for (; proximo != std::string::npos; procura(de)) {
                    if (xmlTextWriterWriteString(w.get(), x(texto.substr(de, proximo - de).c_str())) < 0)
                        falhou();
                    xmlTextWriterStartElement(w.get(), x("ph"));
                    atributo("id", std::to_string(qual + 1));
                    if (xmlTextWriterWriteString(w.get(), x(codigos[qual].c_str())) < 0 ||
                        xmlTextWriterEndElement(w.get()) < 0)
                        falhou();
                    de = proximo + codigos[qual].size();
                }
                if (xmlTextWriterWriteString(w.get(), x(texto.substr(de).c_str())) < 0 ||
                    xmlTextWriterEndElement(w.get()) < 0)
                    falhou();
                xmlTextWriterSetIndent(w.get(), 1);
            };
            xmlTextWriterSetIndent(w.get(), 1);
            if (xmlTextWriterStartDocument(w.get(), "1.0", "UTF-8", nullptr) < 0) falhou();
            xmlTextWriterStartElement(w.get(), x("xliff"));
            atributo("version", "1.2");
            atributo("xmlns", "urn:oasis:names:tc:xliff:document:1.2");
            xmlTextWriterStartElement(w.get(), x("file"));
            atributo("original", "traduz.dat");
            atributo("source-language", "ja");
            atributo("target-language", cabecalho.idioma);
            atributo("datatype", "plaintext");
            if (!cabecalho.exportacao.empty()) {
                atributo("xmlns:remendo", kEspacoDoRemendo);
                atributo("remendo:exportacao", cabecalho.exportacao);
            }
            xmlTextWriterStartElement(w.get(), x("body"));
            escritas = entradas([&](const intercambio::Linha& l) {
                xmlTextWriterStartElement(w.get(), x("trans-unit"));
                // The slot's bytes, and the characters that always fit in them: platforms read
                // maxwidth as characters.
                atributo("id", std::to_string(l.offset));
                atributo("maxbytes", std::to_string(l.limite()));
                atributo("maxwidth", std::to_string(comum::caracteresQueCabem(l)));
                atributo("size-unit", "char");
                atributo("xml:space", "preserve");
                // A translation as the catalogue has it is final: not one to review.
                if (!l.semTraducao) atributo("approved", "yes");
                const std::vector<std::string> codigos = comum::codigosDoOriginal(l);
                elementoComCodigos(
                    "source",
                    comum::escapaControles(cp1252::utf16ParaUtf8(kana::comKanaReal(l.original))),
                    codigos);
                const std::string traducao = comum::escapaControles(cp1252::paraUtf8(l.traducao));
                if (l.traducao.empty()) {
                    // An empty target: not translated yet, or erased on purpose.
                    xmlTextWriterStartElement(w.get(), x("target"));
                    atributo("state", l.semTraducao ? kEstadoSemTraducao : kEstadoApagada);
                    if (xmlTextWriterEndElement(w.get()) < 0) falhou();
                } else {
                    elementoComCodigos("target", traducao, codigos, kEstadoTraduzida);
                }
                std::istringstream notas(comum::comentario(l, comum::lugarDe(l, mapa)));
                std::string nota;
                std::getline(notas, nota);  // the first line is the original, the source
                while (std::getline(notas, nota))
                    elemento("note", nota);
                // The translation as exported: the import then takes only what changed
                // since.
                xmlTextWriterStartElement(w.get(), x("note"));
                atributo("from", kNotaExportada);
                if (xmlTextWriterWriteString(w.get(), x(traducao.c_str())) < 0 ||
                    xmlTextWriterEndElement(w.get()) < 0)
                    falhou();
                if (xmlTextWriterEndElement(w.get()) < 0) falhou();
            });
            if (xmlTextWriterEndDocument(w.get()) < 0 || xmlTextWriterFlush(w.get()) < 0) falhou();
            w.reset();
            escrita.fecha();
        });
        return escritas;
    }

    // An XML document declares its own encoding: `codificacao` is not used.
    std::vector<intercambio::Traducao> le(const std::string& arquivo,
                                          const std::string&) const override {
        const auto documento = documentoDe(arquivo);
        // The text of a target or note, refused when it is more than the escapes of the
        // longest translation an import takes.
        const auto textoDe = [&](xmlNodePtr no, std::size_t linha) {
            std::unique_ptr<xmlChar, Libera> conteudo(xmlNodeGetContent(no));
            std::string texto = conteudo ? reinterpret_cast<const char*>(conteudo.get()) : "";
            if (texto.size() > kMaiorTexto)
                malformado(arquivo, mensagens::formata(mensagens::kUnidadeGrandeDemais,
                                                       {std::to_string(linha),
                                                        std::to_string(kMaiorTexto)}));
            return texto;
        };
        std::vector<intercambio::Traducao> traducoes;
        // The file element's export id, this program's mark, for the units inside it.
        std::string exportacao;
        const std::function<void(xmlNodePtr)> percorre = [&](xmlNodePtr no) {
            for (; no; no = no->next) {
                if (no->type != XML_ELEMENT_NODE) continue;
                if (xmlStrcmp(no->name, x("file")) == 0) {
                    std::unique_ptr<xmlChar, Libera> id(
                        xmlGetNsProp(no, x("exportacao"), x(kEspacoDoRemendo)));
                    exportacao = id ? reinterpret_cast<const char*>(id.get()) : "";
                }
                if (xmlStrcmp(no->name, x("trans-unit")) != 0) {
                    percorre(no->children);
                    continue;
                }
                std::unique_ptr<xmlChar, Libera> id(xmlGetProp(no, x("id")));
                const auto offset =
                    id ? comum::inteiro(reinterpret_cast<const char*>(id.get())) : std::nullopt;
                const auto linha = static_cast<std::size_t>(xmlGetLineNo(no));
                if (!offset)
                    malformado(arquivo, mensagens::formata(mensagens::kUnidadeSemId,
                                                           {std::to_string(linha)}));
                std::optional<std::string> alvo, exportada, fonte;
                bool apagada = false, provisoria = false, vazia = false;
                for (xmlNodePtr filho = no->children; filho; filho = filho->next) {
                    if (filho->type != XML_ELEMENT_NODE) continue;
                    if (xmlStrcmp(filho->name, x("source")) == 0)
                        fonte =
                            funcoes::legivelUtf8(comum::desescapaControles(textoDe(filho, linha)));
                    if (xmlStrcmp(filho->name, x("target")) == 0) {
                        alvo = comum::desescapaControles(textoDe(filho, linha));
                        std::unique_ptr<xmlChar, Libera> estado(xmlGetProp(filho, x("state")));
                        apagada = alvo->empty() && traduzida(estado.get());
                        provisoria = aRever(estado.get());
                        // As in a PO, an empty target not translated yet is no translation.
                        vazia = alvo->empty() && semTraducao(estado.get());
                    }
                    std::unique_ptr<xmlChar, Libera> de(xmlGetProp(filho, x("from")));
                    if (xmlStrcmp(filho->name, x("note")) == 0 && de &&
                        xmlStrcmp(de.get(), x(kNotaExportada)) == 0)
                        exportada =
                            cp1252::deUtf8(comum::desescapaControles(textoDe(filho, linha)));
                }
                if (alvo && !vazia)
                    traducoes.push_back({*offset, cp1252::deUtf8(*alvo), linha,
                                         cp1252::semByte(*alvo), provisoria, exportada, apagada,
                                         exportacao, fonte,
                                         !exportacao.empty() || exportada.has_value(),
                                         alvo->empty() && !apagada && !provisoria});
            }
        };
        percorre(xmlDocGetRootElement(documento.get()));
        return traducoes;
    }

private:
    static constexpr std::string_view kTerminacoes[] = {".xliff", ".xlf"};
};

}  // namespace

const Formato& xliff() {
    static const Xliff formato;
    return formato;
}

}  // namespace arquivos_de_traducao
