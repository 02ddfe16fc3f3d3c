/*
 * Writes the catalogue's texts as CSV, PO or XLIFF and reads translations back, each tied to its
 * slot by the offset. The writers are handed `entradas`, which calls them line by line and returns
 * the count, and they write inside arquivo::gravaInteiro, throwing when a write fails. The readers
 * return the whole list or throw at malformed input, so no partial list reaches the caller. PO and
 * XLIFF escape control characters in translations and carry the exported translation a second
 * time, so an import can tell what changed; CSV translations have neither.
 */
#include "formatos.h"

#include <csv.h>
#include <gettext-po.h>
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/mensagens.h"
#include "disco/arquivo.h"
#include "saida.h"
#include "texto/kana.h"
#include "uso.h"

namespace formatos {
namespace {

using funcoes::Erro;

// The game's text as `listar` shows it, in both formats: real kana, control characters and
// the slots' zero padding written as escapes.
std::string original(const intercambio::Linha& linha) {
    return cli::legivel(kana::comKanaReal(linha.original));
}

// The CSV reader's failure in Portuguese.
std::string motivoCsv(int erro) {
    switch (erro) {
        case CSV_EPARSE:
            return std::string(mensagens::kCsvMalformado);
        case CSV_ETOOBIG:
            return std::string(mensagens::kCsvGrandeDemais);
        case CSV_ENOMEM:
            return std::string(mensagens::kMotorSemMemoria);
        default:
            return std::string(mensagens::kCsvInvalido);
    }
}

// The PO reader's complaint in Portuguese: the common ones by their words, any other as a
// syntax error (the line goes with it).
std::string motivoPo(std::string_view texto) {
    // Each entry is looked for anywhere in the library's message, and the first hit in this order
    // wins. The match is on English words, so a message worded otherwise ends as the general
    // syntax error.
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

// What a platform shows beside an entry: the original, the kind and budget, and the file.
std::string comentario(const intercambio::Linha& linha, const disco::Mapa::Lugar& lugar) {
    // `gravaXliff` drops the first line of this text because it repeats the source, so the
    // original must stay on that line and the rest after it.
    std::string c = mensagens::formata(
        mensagens::kComentarioPo, {original(linha), linha.tipo, std::to_string(linha.tamanho)});
    if (lugar.arquivo)
        c += "\n" + mensagens::formata(mensagens::kComentarioPoArquivo,
                                       {cli::legivelUtf8(lugar.arquivo->caminho),
                                        std::to_string(lugar.deslocamento)});
    return c;
}

// The characters a slot holds in its kind: most count two bytes in the double-byte kind.
std::int32_t caracteresDoEspaco(const intercambio::Linha& linha) {
    // A slot of 20 bytes holds 20 characters in kind 0 and 10 in the other; an odd size rounds
    // down, 21 giving 10.
    return linha.tipo == "0" ? linha.tamanho : linha.tamanho / 2;
}

// Never returns, which lets callers use a value right after the check that guards it, and lets
// `coluna` end without a return.
[[noreturn]] void malformado(const std::string& arquivo, const std::string& motivo) {
    throw Erro(mensagens::formata(mensagens::kArquivoMalformado, {arquivo, motivo}));
}

std::optional<std::int64_t> inteiro(const std::string& texto) {
    // At most 18 characters, so the conversion cannot overflow 64 bits, and a minus sign only in
    // front. "-12" gives -12; "1-2", "-", "+5", " 5" and the empty text give nothing.
    if (texto.empty() || texto.size() > 18 ||
        texto.find_first_not_of("-0123456789") != std::string::npos ||
        texto.find('-', 1) != std::string::npos || texto == "-")
        return std::nullopt;
    return std::stoll(texto);
}

// --- CSV --------------------------------------------------------------------------------

struct LeituraCsv {
    // Starts with one empty record, so that the first field has somewhere to go.
    std::vector<std::vector<std::string>> registros{1};
};

// Called by libcsv at the end of each field. The text is taken by its size and not up to a
// terminator, so a field may hold zero bytes.
void campoCsv(void* dados, std::size_t tamanho, void* leitura) {
    static_cast<LeituraCsv*>(leitura)->registros.back().emplace_back(
        static_cast<const char*>(dados), tamanho);
}

// Opens the next record as soon as one ends, which leaves an empty one after the last; `leCsv`
// removes it.
void fimDeRegistroCsv(int, void* leitura) {
    static_cast<LeituraCsv*>(leitura)->registros.emplace_back();
}

int semEspacos(unsigned char) {
    return 0;
}  // blanks belong to the field (RFC 4180)

// --- PO ---------------------------------------------------------------------------------

struct ErrosPo {
    // The library's handlers take no argument of the caller's, so the message travels through this
    // variable, one for each thread. `lePo` clears it before a read and looks at it afterwards.
    static thread_local std::string primeiro;
    static void xerror(int severidade, po_message_t, const char*, size_t linha, size_t, int,
                       const char* texto) {
        // Warnings are passed over, and later errors do not replace the first, which is often the
        // cause of the rest. A line of -1 means that the library knows none, and the message then
        // goes without it.
        if (severidade >= PO_SEVERITY_ERROR && primeiro.empty())
            primeiro = (linha != static_cast<size_t>(-1)
                            ? mensagens::formata(mensagens::kNaLinha, {std::to_string(linha)})
                            : "") +
                       motivoPo(texto);
        if (severidade == PO_SEVERITY_FATAL_ERROR) {
            std::fprintf(stderr, "%s\n", primeiro.c_str());
            std::exit(1);  // the library must not go on; nothing has been stored yet
        }
    }
    // For complaints about two messages, such as a repeated definition; only the first place and
    // its text are reported.
    static void xerror2(int severidade, po_message_t m, const char* f, size_t l, size_t c, int ml,
                        const char* t, po_message_t, const char*, size_t, size_t, int,
                        const char*) {
        xerror(severidade, m, f, l, c, ml, t);
    }
};
thread_local std::string ErrosPo::primeiro;
const po_xerror_handler kErrosPo = {ErrosPo::xerror, ErrosPo::xerror2};

// Lets the smart pointer release the file on the paths that throw as well.
struct LiberaPo {
    void operator()(po_file_t arquivo) const { po_file_free(arquivo); }
};
using ArquivoPo = std::unique_ptr<std::remove_pointer_t<po_file_t>, LiberaPo>;

// A translation in a PO message or an XLIFF target: a C string cannot hold a zero byte, 0x04 is
// the PO library's own separator and XML holds no control characters, so those other than the
// line break and the tab go as \xNN, and so the backslash itself goes doubled.
std::string escapaControles(const std::string& utf8) {
    std::string saida;
    // Works byte by byte: the bytes of a multibyte UTF-8 character are 0x80 or above and pass
    // unchanged. A zero byte becomes \x00, and a text that already reads \x00 gets its backslash
    // doubled, so the two stay distinct.
    for (unsigned char c : utf8) {
        if (c == '\\') {
            saida += "\\\\";
        } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            cli::acrescentaEscapeHex(saida, c);
        } else {
            saida += static_cast<char>(c);
        }
    }
    return saida;
}

std::string desescapaControles(const std::string& texto) {
    std::string saida;
    for (std::size_t k = 0; k < texto.size(); ++k) {
        // The doubled backslash must be tested before the \xNN form: \\x41 then comes back as the
        // four characters \x41 and not as the letter A. A backslash that starts neither form, or a
        // \x without two hexadecimal digits, stays as written.
        if (texto[k] == '\\' && k + 1 < texto.size() && texto[k + 1] == '\\') {
            saida += '\\';
            ++k;
        } else if (texto[k] == '\\' && k + 3 < texto.size() && texto[k + 1] == 'x' &&
                   std::isxdigit(static_cast<unsigned char>(texto[k + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(texto[k + 3]))) {
            saida += static_cast<char>(std::stoi(texto.substr(k + 2, 2), nullptr, 16));
            // With the loop's own step this passes the four characters of \xNN.
            k += 3;
        } else {
            saida += texto[k];
        }
    }
    return saida;
}

bool ehUtf8(const std::string& codificacao) {
    const std::string nome = cli::emMinusculas(codificacao);
    // An empty name means that nothing was declared, and "charset" is the placeholder that gettext
    // leaves in an unfilled header; both are read as UTF-8.
    return nome.empty() || nome == "utf-8" || nome == "utf8" || nome == "charset";
}

// `bytes` in `codificacao`, as UTF-8; a malformed file when they are not in it.
std::string emUtf8(const std::string& arquivo, const std::string& bytes,
                   const std::string& codificacao) {
    const iconv_t conversor = ::iconv_open("UTF-8", codificacao.c_str());
    if (conversor == reinterpret_cast<iconv_t>(-1))
        malformado(arquivo, mensagens::formata(mensagens::kCodificacaoDesconhecida, {codificacao}));
    // Four output bytes for each input byte, since a UTF-8 character takes at most four, and four
    // more so that the buffer is not empty for empty input. Too little room would make iconv fail,
    // and that would be reported as text not in the encoding.
    std::string saida(bytes.size() * 4 + 4, '\0');
    // iconv takes a non-const pointer to its input but does not write through it.
    char* de = const_cast<char*>(bytes.data());
    char* para = saida.data();
    std::size_t faltam = bytes.size(), livres = saida.size();
    const std::size_t convertidos = ::iconv(conversor, &de, &faltam, &para, &livres);
    ::iconv_close(conversor);
    // The converter is closed before this test, so the throw does not leak it.
    if (convertidos == static_cast<std::size_t>(-1))
        malformado(arquivo, mensagens::formata(mensagens::kNaoNaCodificacao, {codificacao}));
    // `livres` is the room left over, so this cuts the buffer to what was written: 10 input bytes
    // give a buffer of 44, and with 32 still free the text has 12.
    saida.resize(saida.size() - livres);
    return saida;
}

// The charset that a PO file's header declares ("charset=..." in its Content-Type).
std::string codificacaoDoPo(po_file_t po) {
    // A null domain asks for the default one.
    const char* cabecalho = po_file_domain_header(po, nullptr);
    if (!cabecalho) return {};
    // The library allocates the field for the caller, who must release it with free.
    std::unique_ptr<char, void (*)(void*)> tipo(po_header_field(cabecalho, "Content-Type"),
                                                std::free);
    if (!tipo) return {};
    const std::string texto = tipo.get();
    const auto lugar = texto.find("charset=");
    if (lugar == std::string::npos) return {};
    // Skips the 8 characters of "charset=" and stops at a space, a semicolon or a line break, or
    // at the end of the text: "text/plain; charset=EUC-JP" gives "EUC-JP".
    const std::string resto = texto.substr(lugar + 8);
    return resto.substr(0, resto.find_first_of(" ;\n"));
}

}  // namespace

std::size_t gravaCsv(const std::string& arquivo, const Entradas& entradas) {
    std::size_t escritas = 0;
    // The lambda writes to the name it is handed, `nome`, while the errors speak of `arquivo`, the
    // one that the user asked for.
    arquivo::gravaInteiro(arquivo, arquivo::Substituicao::Permitida, [&](const std::string& nome) {
        std::unique_ptr<FILE, int (*)(FILE*)> saida(std::fopen(nome.c_str(), "wb"), std::fclose);
        if (!saida) throw Erro(mensagens::formata(mensagens::kArquivoNaoGravado, {arquivo}));
        const auto campos = [&](std::initializer_list<std::string> valores) {
            bool primeiro = true;
            for (const std::string& v : valores) {
                if (!primeiro) std::fputc(',', saida.get());
                // libcsv puts the field in quotes and doubles the quotes inside it, so a comma or
                // a line break in a text stays within its field.
                csv_fwrite(saida.get(), v.data(), v.size());
                primeiro = false;
            }
            std::fputs("\r\n", saida.get());
        };
        campos({"offset", "tipo", "tamanho", "original", "traducao"});
        escritas = entradas([&](const intercambio::Linha& l) {
            campos({std::to_string(l.offset), cp1252::paraUtf8(l.tipo), std::to_string(l.tamanho),
                    original(l), cp1252::paraUtf8(l.traducao)});
        });
        // Every error of the writes shows at the flush or at the close.
        const bool bom = std::fflush(saida.get()) == 0 && !std::ferror(saida.get());
        // `release` hands the file over, so that the smart pointer does not close it again. The
        // close stands first in the condition and so runs even when the flush has failed.
        if (std::fclose(saida.release()) != 0 || !bom)
            throw Erro(mensagens::formata(mensagens::kArquivoNaoGravado, {arquivo}));
    });
    return escritas;
}

std::vector<intercambio::Traducao> leCsv(const std::string& arquivo,
                                         const std::string& codificacao) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) throw Erro(mensagens::formata(mensagens::kArquivoNaoLido, {arquivo}));
    std::string conteudo{std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
    // The conversion comes before the check and the parse, which both work on UTF-8.
    if (!ehUtf8(codificacao)) conteudo = emUtf8(arquivo, conteudo, codificacao);
    if (const auto ruim = cp1252::primeiroMalformado(conteudo)) {
        const auto linha =
            std::count(conteudo.begin(), conteudo.begin() + static_cast<long>(*ruim), '\n') + 1;
        malformado(arquivo, mensagens::formata(mensagens::kNaoUtf8, {std::to_string(linha)}));
    }

    csv_parser leitor{};
    // The strict options make a stray quote an error, and also a quoted field still open at the
    // end of the file; without them libcsv would accept both.
    csv_init(&leitor, CSV_STRICT | CSV_STRICT_FINI);
    // By default libcsv drops the spaces and tabs around an unquoted field, which would change a
    // translation that ends in a space.
    csv_set_space_func(&leitor, semEspacos);
    LeituraCsv leitura;
    // Fewer bytes consumed than given means that the parser stopped at an error. The finishing
    // call is made only after a full parse and delivers the last record when the file does not end
    // in a line break.
    const bool lido = csv_parse(&leitor, conteudo.data(), conteudo.size(), campoCsv,
                                fimDeRegistroCsv, &leitura) == conteudo.size() &&
                      csv_fini(&leitor, campoCsv, fimDeRegistroCsv, &leitura) == 0;
    // Taken while the parser still exists, and used only if the read failed.
    const std::string erro = motivoCsv(csv_error(&leitor));
    csv_free(&leitor);
    if (!lido) malformado(arquivo, erro);
    auto& registros = leitura.registros;
    // The record opened by the last record end has no fields and would fail the count below.
    if (registros.back().empty()) registros.pop_back();
    if (registros.empty()) malformado(arquivo, std::string(mensagens::kSemCabecalho));

    // Columns are found by their names in the first record, so their order is free and others may
    // be missing or added; only the offset and the translation are required.
    const auto coluna = [&](const char* nome) {
        for (std::size_t c = 0; c < registros[0].size(); ++c)
            if (registros[0][c] == nome) return c;
        malformado(arquivo, mensagens::formata(mensagens::kFaltaColuna, {nome}));
    };
    const std::size_t colunaOffset = coluna("offset");
    const std::size_t colunaTraducao = coluna("traducao");
    std::vector<intercambio::Traducao> traducoes;
    for (std::size_t r = 1; r < registros.size(); ++r) {
        const auto& campos = registros[r];
        // The column positions come from the header, so a record with another number of fields is
        // refused before it is indexed. The numbers reported count the header as record 1.
        if (campos.size() != registros[0].size())
            malformado(arquivo,
                       mensagens::formata(mensagens::kCamposDoRegistro,
                                          {std::to_string(r + 1), std::to_string(campos.size()),
                                           std::to_string(registros[0].size())}));
        const auto offset = inteiro(campos[colunaOffset]);
        if (!offset)
            malformado(arquivo,
                       mensagens::formata(mensagens::kRegistroSemOffset, {std::to_string(r + 1)}));
        const std::string& texto = campos[colunaTraducao];
        // An empty translation is passed on as an empty text, unlike in `lePo`, which skips it.
        traducoes.push_back({*offset, cp1252::deUtf8(texto), r + 1, cp1252::semByte(texto)});
    }
    return traducoes;
}

namespace {

// A PO string as gettext writes one, on one line: the backslash, the quote, the line break and
// the tab escaped (the other control characters are \xNN already).
void acrescentaCadeia(std::string& s, const std::string& texto) {
    // This is a second layer over `escapaControles`. One backslash in a translation is doubled
    // there and doubled again here, four in the file; gettext's reader undoes this layer and
    // `desescapaControles` the other.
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

}  // namespace

std::size_t gravaPo(const std::string& arquivo, const Entradas& entradas, const disco::Mapa* mapa) {
    std::size_t escritas = 0;
    // Written here, in the order and spelling of gettext's own writer (which writes only the
    // flags it knows, and converts each string on its way, at many times the cost); read back
    // by gettext's library.
    arquivo::gravaInteiro(arquivo, arquivo::Substituicao::Permitida, [&](const std::string& nome) {
        std::ofstream saida(nome, std::ios::binary);
        // The header entry, with its empty msgid. `lePo` reads the charset back from it and then
        // skips the entry.
        std::string s =
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\"Content-Transfer-Encoding: 8bit\\n\"\n";
        escritas = entradas([&](const intercambio::Linha& l) {
            // The offset as context ties the entry to its slot and keeps apart slots with the same
            // original, which gettext would otherwise refuse as repeated. A slot at 4096 without
            // an original gets the msgid [4096].
            const std::string contexto = std::to_string(l.offset);
            // An empty msgid is the header's: a slot without an original gets its position.
            const std::string id = l.original.empty() ? "[" + contexto + "]" : original(l);
            // The same escaped text goes into the previous msgid and into the msgstr, so the two
            // are equal until someone edits the translation.
            const std::string traducao = escapaControles(cp1252::paraUtf8(l.traducao));
            const disco::Mapa::Lugar lugar = mapa ? mapa->doEspaco(l.offset) : disco::Mapa::Lugar{};
            s += '\n';
            // The comment may have several lines, and each needs its own mark; a bare second line
            // would be a syntax error in the PO file.
            std::istringstream notas(comentario(l, lugar));
            for (std::string nota; std::getline(notas, nota);)
                s += "#. " + nota + '\n';
            if (lugar.arquivo)
                s += "#: " + cli::legivelUtf8(lugar.arquivo->caminho) + ':' +
                     std::to_string(lugar.deslocamento) + '\n';
            // The limit here is in characters, whereas `gravaXliff` gives its own in bytes.
            s += "#, max-length:" + std::to_string(caracteresDoEspaco(l)) + '\n';
            // The translation as exported, as the entry's previous text: the import then takes
            // only what a translator changed since.
            s += "#| msgctxt \"" + contexto + "\"\n#| msgid ";
            acrescentaCadeia(s, traducao);
            s += "\nmsgctxt \"" + contexto + "\"\nmsgid ";
            acrescentaCadeia(s, id);
            s += "\nmsgstr ";
            acrescentaCadeia(s, traducao);
            s += '\n';
            // Text is written out whenever more than 1 MiB has gathered, so memory use does not
            // grow with the table; what is left goes out after the walk.
            if (s.size() > (1 << 20)) {
                saida.write(s.data(), static_cast<std::streamsize>(s.size()));
                s.clear();
            }
        });
        saida.write(s.data(), static_cast<std::streamsize>(s.size()));
        // A stream that has failed stays failed, so this one test also covers the writes made
        // during the walk.
        if (!saida.flush())
            throw Erro(mensagens::formata(mensagens::kArquivoNaoGravado, {arquivo}));
    });
    return escritas;
}

std::vector<intercambio::Traducao> lePo(const std::string& arquivo) {
    // Left from an earlier read on this thread, a message would hide this file's own and make a
    // good file look malformed.
    ErrosPo::primeiro.clear();
    ArquivoPo po(po_file_read(arquivo.c_str(), &kErrosPo));
    // The library may hand back a file even after reporting errors, so both are tested.
    if (!po || !ErrosPo::primeiro.empty())
        malformado(arquivo, ErrosPo::primeiro.empty() ? std::string(mensagens::kIlegivel)
                                                      : ErrosPo::primeiro);
    const std::string codificacao = codificacaoDoPo(po.get());
    std::vector<intercambio::Traducao> traducoes;
    po_message_iterator_t iterador = po_message_iterator(po.get(), nullptr);
    std::size_t numero = 0;
    for (po_message_t m; (m = po_next_message(iterador)) != nullptr;) {
        // Counts the header and the obsolete entries too, so the number reported is the entry's
        // place in the file.
        ++numero;
        if (po_message_is_obsolete(m)) continue;
        const char* contexto = po_message_msgctxt(m);
        // Only an empty msgid without a context is the header; an entry with a context is read
        // whatever its msgid.
        if (!contexto && std::string(po_message_msgid(m)).empty()) continue;  // the header
        // A missing context becomes an empty text, which `inteiro` refuses, so an entry that was
        // not exported from a slot stops the import.
        const auto offset = inteiro(contexto ? contexto : "");
        if (!offset) {
            // The iterator has no smart pointer and must be freed before the throw, since the call
            // after the loop is then not reached.
            po_message_iterator_free(iterador);
            malformado(arquivo,
                       mensagens::formata(mensagens::kMensagemSemOffset, {std::to_string(numero)}));
        }
        std::string traducao = po_message_msgstr(m);
        if (traducao.empty()) continue;  // untranslated: the catalogue keeps its text
        // The order matters: the encoding is converted first, then the escapes are undone, and
        // UTF-8 is checked last because an escape can bring in a bad byte. A translation with \xFF
        // is refused here although the file itself is valid.
        if (!ehUtf8(codificacao)) traducao = emUtf8(arquivo, traducao, codificacao);
        traducao = desescapaControles(traducao);
        if (cp1252::primeiroMalformado(traducao)) {
            po_message_iterator_free(iterador);
            malformado(arquivo, mensagens::formata(mensagens::kNaoUtf8, {std::to_string(numero)}));
        }
        std::optional<std::string> exportada;
        // Null when the entry has no previous msgid; `exportada` then stays empty, which is not
        // the same as an exported empty translation.
        if (const char* anterior = po_message_prev_msgid(m)) {
            std::string texto = anterior;
            if (!ehUtf8(codificacao)) texto = emUtf8(arquivo, texto, codificacao);
            exportada = cp1252::deUtf8(desescapaControles(texto));
        }
        // A fuzzy entry is not skipped here: the mark goes with the translation for the import to
        // judge.
        traducoes.push_back({*offset, cp1252::deUtf8(traducao), numero, cp1252::semByte(traducao),
                             po_message_is_fuzzy(m) != 0, exportada});
    }
    po_message_iterator_free(iterador);
    return traducoes;
}

namespace {

// libxml2's own, freed when done.
struct LiberaXml {
    // One deleter serves the three kinds of pointer; the overload is chosen by the type that the
    // smart pointer holds.
    void operator()(xmlTextWriterPtr w) const { xmlFreeTextWriter(w); }
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
    void operator()(xmlChar* t) const { xmlFree(t); }
};

// The note that keeps a trans-unit's translation as it was exported.
constexpr const char* kNotaExportada = "remendo:exportada";

// libxml2's strings are unsigned char. Only the pointer's type changes here, so the text must live
// until the call that uses it ends.
const xmlChar* x(const char* texto) {
    return reinterpret_cast<const xmlChar*>(texto);
}

std::string textoDe(xmlNodePtr no) {
    // The library returns a copy that joins the text of the nested nodes, so inline marks inside a
    // target lose their tags and keep their words.
    std::unique_ptr<xmlChar, LiberaXml> conteudo(xmlNodeGetContent(no));
    return conteudo ? reinterpret_cast<const char*>(conteudo.get()) : "";
}

}  // namespace

std::size_t gravaXliff(const std::string& arquivo, const Entradas& entradas,
                       const disco::Mapa* mapa) {
    std::size_t escritas = 0;
    arquivo::gravaInteiro(arquivo, arquivo::Substituicao::Permitida, [&](const std::string& nome) {
        std::unique_ptr<std::remove_pointer_t<xmlTextWriterPtr>, LiberaXml> w(
            xmlNewTextWriterFilename(nome.c_str(), 0));
        const auto falhou = [&] {
            throw Erro(mensagens::formata(mensagens::kArquivoNaoGravado, {arquivo}));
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
        xmlTextWriterSetIndent(w.get(), 1);
        if (xmlTextWriterStartDocument(w.get(), "1.0", "UTF-8", nullptr) < 0) falhou();
        xmlTextWriterStartElement(w.get(), x("xliff"));
        // Attributes must follow the start of their element at once, before its content, because
        // content closes the start tag.
        atributo("version", "1.2");
        atributo("xmlns", "urn:oasis:names:tc:xliff:document:1.2");
        xmlTextWriterStartElement(w.get(), x("file"));
        atributo("original", "traduz.dat");
        atributo("source-language", "ja");
        atributo("datatype", "plaintext");
        xmlTextWriterStartElement(w.get(), x("body"));
        escritas = entradas([&](const intercambio::Linha& l) {
            xmlTextWriterStartElement(w.get(), x("trans-unit"));
            // The offset is the unit's id, by which `leXliff` finds the slot again.
            atributo("id", std::to_string(l.offset));
            atributo("maxwidth", std::to_string(l.tamanho));
            atributo("size-unit", "byte");
            // The source keeps its line breaks and tabs, with other control characters escaped,
            // unlike the PO msgid. `leXliff` does not read it back.
            elemento("source",
                     escapaControles(cp1252::utf16ParaUtf8(kana::comKanaReal(l.original))));
            // Written even when the translation is empty, so that `leXliff` then returns an empty
            // text for the slot.
            elemento("target", escapaControles(cp1252::paraUtf8(l.traducao)));
            const disco::Mapa::Lugar lugar = mapa ? mapa->doEspaco(l.offset) : disco::Mapa::Lugar{};
            std::istringstream notas(comentario(l, lugar));
            std::string nota;
            std::getline(notas, nota);  // the first line is the original, the source already
            while (std::getline(notas, nota))
                elemento("note", nota);
            // The translation as exported: the import then takes only what changed since.
            xmlTextWriterStartElement(w.get(), x("note"));
            atributo("from", kNotaExportada);
            // This must be the same text as the target's, escapes included: `leXliff` undoes both
            // in the same way, and a difference here would look like a translator's change.
            if (xmlTextWriterWriteString(
                    w.get(), x(escapaControles(cp1252::paraUtf8(l.traducao)).c_str())) < 0 ||
                xmlTextWriterEndElement(w.get()) < 0)
                falhou();
            if (xmlTextWriterEndElement(w.get()) < 0) falhou();
        });
        // Ending the document also closes the body, file and xliff elements, which are still open.
        // The flush brings out write errors while they can still be reported.
        if (xmlTextWriterEndDocument(w.get()) < 0 || xmlTextWriterFlush(w.get()) < 0) falhou();
    });
    return escritas;
}

std::vector<intercambio::Traducao> leXliff(const std::string& arquivo) {
    // The parser may not fetch anything from the network, and its own messages are silenced
    // because the failure is told below with its line.
    std::unique_ptr<std::remove_pointer_t<xmlDocPtr>, LiberaXml> documento(xmlReadFile(
        arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!documento) {
        const xmlError* erro = xmlGetLastError();
        malformado(arquivo, erro ? mensagens::formata(mensagens::kXmlMalformado,
                                                      {std::to_string(erro->line)})
                                 : std::string(mensagens::kXmlIlegivel));
    }
    std::vector<intercambio::Traducao> traducoes;
    // A std::function, since the lambda must call itself by name. It goes down through elements
    // other than trans-unit, so units nested in groups are found too; names are compared without
    // their namespace.
    const std::function<void(xmlNodePtr)> percorre = [&](xmlNodePtr no) {
        for (; no; no = no->next) {
            if (no->type != XML_ELEMENT_NODE) continue;
            if (xmlStrcmp(no->name, x("trans-unit")) != 0) {
                percorre(no->children);
                continue;
            }
            std::unique_ptr<xmlChar, LiberaXml> id(xmlGetProp(no, x("id")));
            const auto offset =
                id ? inteiro(reinterpret_cast<const char*>(id.get())) : std::nullopt;
            const auto linha = static_cast<std::size_t>(xmlGetLineNo(no));
            // One unit without a usable id stops the whole import, as a missing offset does in the
            // other formats.
            if (!offset)
                malformado(arquivo,
                           mensagens::formata(mensagens::kUnidadeSemId, {std::to_string(linha)}));
            // `alvo` tells a missing target from an empty one: the first gives no record, the
            // second a record with an empty text. Only direct children count, and with several
            // targets the last one stays.
            std::optional<std::string> alvo, exportada;
            for (xmlNodePtr filho = no->children; filho; filho = filho->next) {
                if (filho->type != XML_ELEMENT_NODE) continue;
                if (xmlStrcmp(filho->name, x("target")) == 0)
                    alvo = desescapaControles(textoDe(filho));
                // An ordinary note has no `from` or another one, and is passed over; the pointer
                // is tested before the comparison.
                std::unique_ptr<xmlChar, LiberaXml> de(xmlGetProp(filho, x("from")));
                if (xmlStrcmp(filho->name, x("note")) == 0 && de &&
                    xmlStrcmp(de.get(), x(kNotaExportada)) == 0)
                    exportada = cp1252::deUtf8(desescapaControles(textoDe(filho)));
            }
            // The flag is false because the unit's state is not read here: XLIFF translations are
            // not marked fuzzy.
            if (alvo)
                traducoes.push_back({*offset, cp1252::deUtf8(*alvo), linha, cp1252::semByte(*alvo),
                                     false, exportada});
        }
    };
    percorre(xmlDocGetRootElement(documento.get()));
    return traducoes;
}

}  // namespace formatos
