// XLIFF 1.2 through libxml2: one trans-unit per slot, its id the Offset, maxwidth its size with
// size-unit "byte", the original as source, the translation as target, the kind, budget and
// file as notes, and the translation as exported in a note of its own. The reader takes every
// trans-unit's target, in the file's order, wherever in the document it stands, in one pass
// that keeps no more of the document than the unit it is in.
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlwriter.h>

#include <functional>
#include <memory>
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

// libxml2's output into an arquivo::Escrita, a megabyte at a time (libxml2 hands out a few
// kilobytes at once).
struct SaidaXml {
    arquivo::Escrita& escrita;
    std::string pendentes;
    bool descarrega() {
        const bool feito = escrita.tenta(pendentes);
        pendentes.clear();
        return feito;
    }
};

// Its bytes, or -1 for a write that failed.
int escreveXml(void* saida, const char* bytes, int n) {
    SaidaXml& s = *static_cast<SaidaXml*>(saida);
    s.pendentes.append(bytes, static_cast<std::size_t>(n));
    return s.pendentes.size() < (1 << 20) || s.descarrega() ? n : -1;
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
// The trans-units of a document as its parse hands out their elements (SAX), without building
// the document: the unit being read, and the text of its part (source, target or note) with
// every text inside it, as xmlNodeGetContent would join it.
class LeituraXliff {
public:
    LeituraXliff(const std::string& arquivo, const Formato::Recebe& cada)
        : arquivo_(arquivo), cada_(cada) {}

    // Reads `arquivo` to its end: a malformed document raises; else the first unit refused
    // (without an id, or a text too long) raises, after every unit before it was handed out.
    void le() {
        std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> analise(
            xmlCreateFileParserCtxt(arquivo_.c_str()), &xmlFreeParserCtxt);
        if (!analise) malformado(arquivo_, std::string(mensagens::kXmlIlegivel));
        xmlCtxtUseOptions(analise.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        analise->_private = this;
        xmlSAXHandler& sax = *analise->sax;
        sax.entityDecl = paraNaEntidade;
        sax.startElementNs = abre;
        sax.endElementNs = fecha;
        sax.characters = sax.cdataBlock = sax.ignorableWhitespace = texto;
        const int resultado = xmlParseDocument(analise.get());
        const Documento documento(analise->myDoc);  // its root only: no element is kept
        analise->myDoc = nullptr;
        if (declaraEntidade_) malformado(arquivo_, std::string(mensagens::kXmlComEntidades));
        if (resultado != 0 || !analise->wellFormed || !documento) {
            const xmlError* erro = xmlCtxtGetLastError(analise.get());
            malformado(arquivo_, erro && erro->code != XML_ERR_OK
                                     ? mensagens::formata(mensagens::kXmlMalformado,
                                                          {std::to_string(erro->line)})
                                     : std::string(mensagens::kXmlIlegivel));
        }
        if (recusa_) malformado(arquivo_, *recusa_);
    }

private:
    enum class Parte { Nenhuma, Fonte, Alvo, Nota };

    static LeituraXliff& de(void* contexto) {
        return *static_cast<LeituraXliff*>(static_cast<xmlParserCtxtPtr>(contexto)->_private);
    }
    static bool chamado(const xmlChar* nome, const char* dito) {
        return xmlStrcmp(nome, x(dito)) == 0;
    }
    // The value of the attribute `nome` (in `espaco`, when given), when the element has it.
    static std::optional<std::string> atributo(int quantos, const xmlChar** atributos,
                                               const char* nome, const char* espaco = nullptr) {
        for (int k = 0; k < quantos; ++k, atributos += 5)  // name, prefix, URI, value, its end
            if (chamado(atributos[0], nome) &&
                (!espaco || (atributos[2] && chamado(atributos[2], espaco))))
                return std::string(reinterpret_cast<const char*>(atributos[3]),
                                   reinterpret_cast<const char*>(atributos[4]));
        return std::nullopt;
    }

    void recusa(std::string motivo) {
        if (!recusa_) recusa_ = std::move(motivo);
    }

    static void abre(void* contexto, const xmlChar* nome, const xmlChar*, const xmlChar*, int,
                     const xmlChar**, int quantos, int, const xmlChar** atributos) {
        LeituraXliff& l = de(contexto);
        ++l.profundidade_;
        if (l.unidade_ == 0) {
            if (chamado(nome, "file"))
                l.exportacao_ =
                    atributo(quantos, atributos, "exportacao", kEspacoDoRemendo).value_or("");
            if (chamado(nome, "trans-unit")) l.comecaUnidade(contexto, quantos, atributos);
        } else if (l.profundidade_ == l.unidade_ + 1) {  // a part of the unit: its children
            l.parte_ =
                chamado(nome, "source")   ? Parte::Fonte
                : chamado(nome, "target") ? Parte::Alvo
                : chamado(nome, "note") && atributo(quantos, atributos, "from") == kNotaExportada
                    ? Parte::Nota
                    : Parte::Nenhuma;
            l.texto_.clear();
            if (l.parte_ == Parte::Alvo) l.estado_ = atributo(quantos, atributos, "state");
        }
    }

    void comecaUnidade(void* contexto, int quantos, const xmlChar** atributos) {
        unidade_ = profundidade_;
        linha_ = static_cast<std::size_t>(xmlSAX2GetLineNumber(contexto));
        const auto id = atributo(quantos, atributos, "id");
        offset_ = id ? comum::inteiro(*id) : std::nullopt;
        if (!offset_)
            recusa(mensagens::formata(mensagens::kUnidadeSemId, {std::to_string(linha_)}));
        alvo_.reset(), exportada_.reset(), fonte_.reset();
        apagada_ = provisoria_ = vazia_ = false;
    }

    static void texto(void* contexto, const xmlChar* bytes, int n) {
        LeituraXliff& l = de(contexto);
        if (l.parte_ == Parte::Nenhuma) return;
        // Refused when it is more than the escapes of the longest translation an import takes.
        if (l.texto_.size() + static_cast<std::size_t>(n) > kMaiorTexto) {
            l.recusa(mensagens::formata(mensagens::kUnidadeGrandeDemais,
                                        {std::to_string(l.linha_), std::to_string(kMaiorTexto)}));
            return;
        }
        l.texto_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    }

    static void fecha(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
        LeituraXliff& l = de(contexto);
        if (l.unidade_ != 0 && l.profundidade_ == l.unidade_ + 1) l.fechaParte();
        if (l.unidade_ != 0 && l.profundidade_ == l.unidade_) l.fechaUnidade();
        --l.profundidade_;
    }

    void fechaParte() {
        const char* estado = estado_ ? estado_->c_str() : nullptr;
        switch (parte_) {
            case Parte::Fonte:
                fonte_ = funcoes::legivelUtf8(comum::desescapaControles(texto_));
                break;
            case Parte::Alvo:
                alvo_ = comum::desescapaControles(texto_);
                apagada_ = alvo_->empty() && traduzida(x(estado));
                provisoria_ = aRever(x(estado));
                // As in a PO, an empty target not translated yet is no translation.
                vazia_ = alvo_->empty() && semTraducao(x(estado));
                break;
            case Parte::Nota:
                exportada_ = cp1252::deUtf8(comum::desescapaControles(texto_));
                break;
            case Parte::Nenhuma:
                break;
        }
        parte_ = Parte::Nenhuma;
    }

    void fechaUnidade() {
        unidade_ = 0;
        if (!offset_ || !alvo_ || vazia_ || recusa_) return;
        const bool marcada = !exportacao_.empty() || exportada_.has_value();
        intercambio::Traducao t{*offset_,
                                cp1252::deUtf8(*alvo_),
                                linha_,
                                cp1252::semByte(*alvo_),
                                provisoria_,
                                std::move(exportada_),
                                apagada_,
                                exportacao_,
                                std::move(fonte_),
                                marcada,
                                alvo_->empty() && !apagada_ && !provisoria_};
        cada_(t);
    }

    static void paraNaEntidade(void* contexto, const xmlChar*, int, const xmlChar*, const xmlChar*,
                               xmlChar*) {
        de(contexto).declaraEntidade_ = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(contexto));
    }

    const std::string& arquivo_;
    const Formato::Recebe& cada_;
    bool declaraEntidade_ = false;
    std::optional<std::string> recusa_;
    // The file element's export id, this program's mark, for the units inside it.
    std::string exportacao_;
    int profundidade_ = 0;
    int unidade_ = 0;  // the depth of the trans-unit being read, 0 outside one
    Parte parte_ = Parte::Nenhuma;
    std::string texto_;
    std::optional<std::string> estado_;
    std::size_t linha_ = 0;
    std::optional<std::int64_t> offset_;
    std::optional<std::string> alvo_, exportada_, fonte_;
    bool apagada_ = false, provisoria_ = false, vazia_ = false;
};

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
            SaidaXml saida{escrita, {}};
            const ErrosCalados calados;
            std::unique_ptr<std::remove_pointer_t<xmlTextWriterPtr>, Libera> w(
                xmlNewTextWriter(xmlOutputBufferCreateIO(&escreveXml, nullptr, &saida, nullptr)));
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
            const auto elementoComCodigos =
                [&](const char* nomeDoElemento, const std::string& texto,
                    const std::vector<std::string>& codigos, const char* estado = nullptr) {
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
                        if (xmlTextWriterWriteString(w.get(),
                                                     x(texto.substr(de, proximo - de).c_str())) < 0)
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
                bool primeira = true;  // the first line is the original, the source
                comum::paraCadaLinha(comum::comentario(l, comum::lugarDe(l, mapa)),
                                     [&](std::string_view nota) {
                                         if (!primeira) elemento("note", std::string(nota));
                                         primeira = false;
                                     });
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
            saida.descarrega();
            escrita.fecha();  // with the reason, when a write failed
        });
        return escritas;
    }

    // An XML document declares its own encoding: `codificacao` is not used.
    void le(const std::string& arquivo, const std::string&, const Recebe& cada) const override {
        LeituraXliff(arquivo, cada).le();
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
