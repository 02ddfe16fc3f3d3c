// gettext PO, for translation platforms and editors: each entry with its Offset as msgctxt, the
// original, its kind, budget and (with a map) its file in an extracted comment, the file and
// offset as its reference, and the flag `max-length:N` that platforms check while typing (the
// characters the slot holds in its kind). The translation as exported goes as the entry's
// previous text. Written and read here, in gettext's plain form; read in the charset its header
// declares.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "base/cp1252.h"
#include "base/erro.h"
#include "base/hex.h"
#include "base/mensagens.h"
#include "disco/arquivo.h"
#include "trabalho/arquivos_de_traducao/comum.h"

namespace arquivos_de_traducao {
namespace {

using comum::malformado;

// The program that wrote a file, in its header; and the header field with the id of the
// catalogue's record of its export.
constexpr std::string_view kGerador = "Remendo";
constexpr const char* kCampoExportacao = "X-Remendo-Exportacao";

// A reference as FILE:POSITION, when `texto` is one.
std::optional<std::pair<std::string, std::int64_t>> referencia(std::string_view texto) {
    const auto doisPontos = texto.rfind(':');
    if (doisPontos == std::string_view::npos || doisPontos == 0) return std::nullopt;
    const auto posicao = comum::inteiro(std::string(texto.substr(doisPontos + 1)));
    if (!posicao || *posicao < 0) return std::nullopt;
    return std::pair(std::string(texto.substr(0, doisPontos)), *posicao);
}

// The references of a "#:" line, each FILE:POSITION; others (a tool's own) are left out.
void referenciasDe(std::string_view linha,
                   std::vector<std::pair<std::string, std::int64_t>>& lugares) {
    while (!linha.empty()) {
        const auto inicio = linha.find_first_not_of(" \t");
        if (inicio == std::string_view::npos) break;
        linha.remove_prefix(inicio);
        const auto fim = std::min(linha.find_first_of(" \t"), linha.size());
        if (auto lugar = referencia(linha.substr(0, fim))) lugares.push_back(std::move(*lugar));
        linha.remove_prefix(fim);
    }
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

// The PO files this program reads are gettext's plain form, read here in one pass, a piece of
// the file at a time, as gettext's own reader reads them: the same syntax (comments, previous
// and obsolete entries, strings split over lines and escapes), the same first error at the
// same line, and a message that repeats another's context and id refused.

// The bytes of a file, a buffer at a time, with the line they are on.
class Fonte {
public:
    explicit Fonte(const std::string& arquivo)
        : fd_(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC)), buffer_(new char[kBuffer]) {
        if (fd_ < 0) malformado(arquivo, std::string(mensagens::kIlegivel));
    }
    ~Fonte() { ::close(fd_); }
    Fonte(const Fonte&) = delete;
    Fonte& operator=(const Fonte&) = delete;

    int le() {
        if (p_ == fim_ && !enche()) return EOF;
        const auto c = static_cast<unsigned char>(*p_++);
        if (c == '\n') ++linha_;
        return c;
    }
    int espia() {
        if (p_ == fim_ && !enche()) return EOF;
        return static_cast<unsigned char>(*p_);
    }
    // Appends to `destino` the bytes from here up to the first that `para` takes (not taken)
    // or the end of the file; `para` takes the line break, so the line stays the same.
    template <typename Para>
    void copiaAte(std::string& destino, Para&& para) {
        while (p_ != fim_ || enche()) {
            const char* ate = p_;
            while (ate != fim_ && !para(*ate))
                ++ate;
            destino.append(p_, ate);
            p_ = ate;
            if (ate != fim_) return;
        }
    }
    std::size_t linha() const { return linha_; }
    bool falhou() const { return falhou_; }

private:
    static constexpr std::size_t kBuffer = 1 << 16;
    bool enche() {
        ssize_t n;
        do
            n = ::read(fd_, buffer_.get(), kBuffer);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            falhou_ = falhou_ || n < 0;
            return false;
        }
        p_ = buffer_.get();
        fim_ = p_ + n;
        return true;
    }
    int fd_;
    std::unique_ptr<char[]> buffer_;
    const char* p_ = nullptr;
    const char* fim_ = nullptr;
    std::size_t linha_ = 1;
    bool falhou_ = false;
};

// The first error of a read: its line and the reason, in Portuguese.
struct Falha {
    std::size_t linha = 0;
    std::string_view motivo;
    explicit operator bool() const { return linha != 0; }
};

// One token of a PO file, reused from one to the next.
struct Simbolo {
    enum class Tipo { Fim, Comentario, Palavra, Cadeia, Colchete, Numero, Erro } tipo = Tipo::Fim;
    std::string texto;  // a comment's text after its mark, a keyword, a string's bytes
    char marca = ' ';   // a comment's kind: ' ' the translator's, '.', ':', ','
    std::size_t linha = 0;
    bool obsoleto = false;  // after "#~" on its line
    bool anterior = false;  // after "#|" on its line
};

class Lexico {
public:
    explicit Lexico(const std::string& arquivo) : fonte_(arquivo) {}

    // The next token into `s`; a malformed one is Tipo::Erro, with `falha` set.
    void proximo(Simbolo& s) {
        for (;;) {
            const int c = fonte_.le();
            s.linha = fonte_.linha();
            s.obsoleto = obsoleto_;
            s.anterior = anterior_;
            switch (c) {
                case EOF:
                    s.tipo = Simbolo::Tipo::Fim;
                    return;
                case '\n':
                    obsoleto_ = anterior_ = false;
                    continue;
                case ' ':
                case '\t':
                case '\r':
                case '\f':
                case '\v':
                    continue;
                case '#':
                    if (fonte_.espia() == '~') {
                        fonte_.le();
                        obsoleto_ = true;
                        if (fonte_.espia() == '|') fonte_.le(), anterior_ = true;
                        continue;
                    }
                    if (fonte_.espia() == '|') {
                        fonte_.le();
                        anterior_ = true;
                        continue;
                    }
                    comentario(s);
                    return;
                case '"':
                    cadeia(s);
                    return;
                case '[':
                case ']':
                    s.tipo = Simbolo::Tipo::Colchete;
                    s.texto.assign(1, static_cast<char>(c));
                    return;
                default:
                    if (std::isdigit(c)) {
                        s.tipo = Simbolo::Tipo::Numero;
                        palavra(s, c);
                    } else if (std::isalpha(c) || c == '_') {
                        s.tipo = Simbolo::Tipo::Palavra;
                        palavra(s, c);
                        if (s.texto != "msgctxt" && s.texto != "msgid" &&
                            s.texto != "msgid_plural" && s.texto != "msgstr" && s.texto != "domain")
                            erro(s, s.linha, mensagens::kPoPalavraDesconhecida);
                    } else {
                        erro(s, s.linha, mensagens::kPoSintaxe);
                    }
                    return;
            }
        }
    }

    // Whether the strings of the file are checked as UTF-8 from now on (its header says so).
    void emUtf8(bool sim) { utf8_ = sim; }
    const Falha& falha() const { return falha_; }
    bool falhouALeitura() const { return fonte_.falhou(); }
    // The first error, when it is the first.
    void falhaEm(std::size_t linha, std::string_view motivo) {
        if (!falha_) falha_ = {linha, motivo};
    }

private:
    void erro(Simbolo& s, std::size_t linha, std::string_view motivo) {
        s.tipo = Simbolo::Tipo::Erro;
        falhaEm(linha, motivo);
    }

    void palavra(Simbolo& s, int primeiro) {
        s.texto.assign(1, static_cast<char>(primeiro));
        for (int c; (c = fonte_.espia()) != EOF && (std::isalnum(c) || c == '_');)
            s.texto += static_cast<char>(fonte_.le());
    }

    // The rest of the line after '#', without its mark and the one blank after it.
    void comentario(Simbolo& s) {
        s.tipo = Simbolo::Tipo::Comentario;
        s.texto.clear();
        s.marca = ' ';
        int c = fonte_.espia();
        if (c == '.' || c == ':' || c == ',') s.marca = static_cast<char>(fonte_.le());
        if (fonte_.espia() == ' ') fonte_.le();
        fonte_.copiaAte(s.texto, [](char c) { return c == '\n'; });
    }

    void cadeia(Simbolo& s) {
        s.tipo = Simbolo::Tipo::Cadeia;
        s.texto.clear();
        // gettext checks the file's own characters, not the bytes that escapes make: each run
        // of them between escapes is checked on its own.
        std::size_t inicioDoTrecho = 0;
        bool bemFormada = true;
        const auto fechaTrecho = [&] {
            if (utf8_ && bemFormada)
                bemFormada =
                    !cp1252::primeiroMalformado(std::string_view(s.texto).substr(inicioDoTrecho))
                         .has_value();
        };
        for (;;) {
            fonte_.copiaAte(s.texto, [](char c) { return c == '"' || c == '\\' || c == '\n'; });
            int c = fonte_.le();
            if (c == EOF) return erro(s, fonte_.linha(), mensagens::kPoFimDeArquivo);
            // gettext counts the line break before it reports it.
            if (c == '\n') return erro(s, fonte_.linha(), mensagens::kPoFimDeLinha);
            if (c == '"') break;
            if (c != '\\') {
                s.texto += static_cast<char>(c);
                continue;
            }
            fechaTrecho();
            c = fonte_.le();
            if (c == EOF) return erro(s, fonte_.linha(), mensagens::kPoFimDeArquivo);
            if (c == '\n') {
                inicioDoTrecho = s.texto.size();
                continue;
            }  // a string continued on the next line
            if (const char* de = std::strchr("ntbrfva\\\"", c); de && c) {
                s.texto += "\n\t\b\r\f\v\a\\\""[de - "ntbrfva\\\""];
            } else if (c >= '0' && c <= '7') {
                int valor = c - '0';
                for (int k = 0; k < 2 && fonte_.espia() >= '0' && fonte_.espia() <= '7'; ++k)
                    valor = valor * 8 + (fonte_.le() - '0');
                s.texto += static_cast<char>(valor);
            } else if (c == 'x' && std::isxdigit(fonte_.espia())) {
                int valor = 0;  // as many digits as follow; the byte is the lowest of them
                while (std::isxdigit(fonte_.espia())) {
                    const int d = fonte_.le();
                    valor =
                        (valor * 16 + (std::isdigit(d) ? d - '0' : std::tolower(d) - 'a' + 10)) &
                        0xFF;
                }
                s.texto += static_cast<char>(valor);
            } else {
                return erro(s, fonte_.linha(), mensagens::kPoEscapeInvalido);
            }
            inicioDoTrecho = s.texto.size();
        }
        fechaTrecho();
        if (!bemFormada) erro(s, s.linha, mensagens::kPoMultibyte);
    }

    Fonte fonte_;
    Falha falha_;
    bool obsoleto_ = false;
    bool anterior_ = false;
    bool utf8_ = false;
};

// A message of a PO file as read, before its strings are taken as a translation; its strings
// keep their room from one message to the next.
struct Mensagem {
    bool temContexto = false;
    std::string contexto, id, traducao;
    std::optional<std::string> anterior;  // the previous msgid ("#| msgid")
    bool plural = false;
    bool provisoria = false;  // the "fuzzy" flag
    bool marcadaApagada = false;
    bool obsoleta = false;
    std::size_t linha = 0;  // of its msgctxt, or its msgid without one
    std::size_t linhaDoId = 0;
    // The places its references (#: FILE:POSITION) name.
    std::vector<std::pair<std::string, std::int64_t>> referencias;

    void limpa() {
        temContexto = plural = provisoria = marcadaApagada = obsoleta = false;
        contexto.clear(), id.clear(), traducao.clear();
        anterior.reset();
        referencias.clear();
    }
    bool ehCabecalho() const { return !temContexto && id.empty(); }
};

// The translator's comment of an entry whose translation was erased on purpose.
constexpr std::string_view kMarcaApagada = "apagada de propósito";
constexpr std::string_view kComentarioApagada = "# apagada de propósito\n";

// Whether a "#," line holds the flag "fuzzy".
bool temFuzzy(std::string_view bandeiras) {
    while (!bandeiras.empty()) {
        const std::size_t virgula = std::min(bandeiras.find(','), bandeiras.size());
        std::string_view bandeira = bandeiras.substr(0, virgula);
        while (!bandeira.empty() && std::isspace(static_cast<unsigned char>(bandeira.front())))
            bandeira.remove_prefix(1);
        while (!bandeira.empty() && std::isspace(static_cast<unsigned char>(bandeira.back())))
            bandeira.remove_suffix(1);
        if (bandeira == "fuzzy") return true;
        bandeiras.remove_prefix(std::min(virgula + 1, bandeiras.size()));
    }
    return false;
}

// The messages of a PO file in order, obsolete ones included, up to its first error.
class LeitorPo {
public:
    explicit LeitorPo(const std::string& arquivo) : lexico_(arquivo) { lexico_.proximo(s_); }

    // The next message of the default domain into `m`; false at the end of the file and at its
    // first error (`falha`).
    bool proxima(Mensagem& m) {
        for (;;) {
            if (!mensagem(m)) return false;
            if (noDominio_) return true;
        }
    }
    const Falha& falha() const { return lexico_.falha(); }
    bool falhouALeitura() const { return lexico_.falhouALeitura(); }
    void emUtf8(bool sim) { lexico_.emUtf8(sim); }

private:
    using Tipo = Simbolo::Tipo;

    bool erro(std::size_t linha, std::string_view motivo) {
        lexico_.falhaEm(linha, motivo);
        return false;
    }
    bool palavra(std::string_view qual) const {
        return s_.tipo == Tipo::Palavra && s_.texto == qual && !s_.anterior;
    }
    // The strings after a keyword, joined into `destino`; false when none follows.
    bool cadeias(std::string& destino) {
        destino.clear();
        bool alguma = false;
        for (; s_.tipo == Tipo::Cadeia; lexico_.proximo(s_), alguma = true)
            destino += s_.texto;
        return alguma;
    }
    // A keyword of the message that `#~` marks unlike its msgid.
    bool coerente(bool obsoleta) {
        return s_.obsoleto == obsoleta || erro(s_.linha, mensagens::kPoSintaxe);
    }

    bool mensagem(Mensagem& m) {
        m.limpa();
        // Comments and the previous strings, in any order, then msgctxt or msgid.
        for (;;) {
            if (s_.tipo == Tipo::Erro || s_.tipo == Tipo::Fim) return false;
            if (s_.tipo == Tipo::Comentario) {
                if (s_.marca == ' ' && s_.texto.find(kMarcaApagada) != std::string::npos)
                    m.marcadaApagada = true;
                if (s_.marca == ',' && temFuzzy(s_.texto)) m.provisoria = true;
                if (s_.marca == ':') referenciasDe(s_.texto, m.referencias);
                lexico_.proximo(s_);
            } else if (s_.tipo == Tipo::Palavra && s_.anterior && s_.texto != "msgstr") {
                const bool id = s_.texto == "msgid";
                const std::size_t linha = s_.linha;
                lexico_.proximo(s_);
                if (!cadeias(anterior_)) return erro(linha, mensagens::kPoSintaxe);
                if (id) m.anterior = anterior_;
            } else if (palavra("domain")) {
                lexico_.proximo(s_);
                if (s_.tipo != Tipo::Cadeia) return erro(s_.linha, mensagens::kPoSintaxe);
                noDominio_ = s_.texto == "messages";
                lexico_.proximo(s_);
            } else if (palavra("msgctxt") || palavra("msgid")) {
                break;
            } else {
                return erro(s_.linha, mensagens::kPoSintaxe);
            }
        }
        m.obsoleta = s_.obsoleto;
        if (palavra("msgctxt")) {
            m.temContexto = true;
            m.linha = s_.linha;
            lexico_.proximo(s_);
            if (!cadeias(m.contexto)) return erro(s_.linha, mensagens::kPoSintaxe);
        }
        if (s_.tipo == Tipo::Erro) return false;
        if (!palavra("msgid")) return erro(s_.linha, mensagens::kPoSintaxe);
        if (!coerente(m.obsoleta)) return false;
        const std::size_t linhaDoId = m.linhaDoId = s_.linha;
        if (!m.temContexto) m.linha = linhaDoId;
        lexico_.proximo(s_);
        if (!cadeias(m.id)) return s_.tipo != Tipo::Erro && erro(s_.linha, mensagens::kPoSintaxe);
        if (palavra("msgid_plural")) {
            if (!coerente(m.obsoleta)) return false;
            m.plural = true;
            lexico_.proximo(s_);
            if (!cadeias(anterior_))
                return s_.tipo != Tipo::Erro && erro(s_.linha, mensagens::kPoSintaxe);
            bool alguma = false;
            for (; palavra("msgstr"); alguma = true) {
                if (!coerente(m.obsoleta)) return false;
                lexico_.proximo(s_);
                static constexpr const char* kIndice[] = {"[", nullptr, "]"};  // [N]
                for (const char* esperado : kIndice) {
                    if (s_.tipo == Tipo::Erro) return false;
                    if (esperado ? s_.tipo != Tipo::Colchete || s_.texto != esperado
                                 : s_.tipo != Tipo::Numero)
                        return erro(s_.linha, mensagens::kPoSintaxe);
                    lexico_.proximo(s_);
                }
                if (!cadeias(alguma ? anterior_ : m.traducao))
                    return s_.tipo != Tipo::Erro && erro(s_.linha, mensagens::kPoSintaxe);
            }
            return alguma || (s_.tipo != Tipo::Erro && erro(linhaDoId, mensagens::kPoSintaxe));
        }
        if (s_.tipo == Tipo::Erro) return false;
        if (!palavra("msgstr")) return erro(linhaDoId, mensagens::kPoSemMsgstr);
        if (!coerente(m.obsoleta)) return false;
        const std::size_t linhaDoMsgstr = s_.linha;
        lexico_.proximo(s_);
        if (s_.tipo == Tipo::Colchete) return erro(linhaDoMsgstr, mensagens::kPoSintaxe);
        if (!cadeias(m.traducao))
            return s_.tipo != Tipo::Erro && erro(s_.linha, mensagens::kPoSintaxe);
        return true;
    }

    Lexico lexico_;
    Simbolo s_;
    std::string anterior_;  // room for strings read and left
    bool noDominio_ = true;
};

// The messages already read, as a fixed filter of their fingerprints (a Bloom filter of 1 MB,
// whatever the file's size): a message it has not seen is never taken for seen, and a few it
// has not seen are, so that what it takes for seen is checked against the file itself.
class Impressoes {
public:
    // Whether a message with this fingerprint may have come before; it has from now on.
    bool talvezVista(std::uint64_t impressao) {
        const std::uint64_t passo = (impressao >> 32) | 1;
        bool vista = true;
        for (std::uint64_t k = 0; k < kFuncoes; ++k) {
            const std::uint64_t bit = (impressao + k * passo) % kBits;
            const auto mascara = static_cast<std::uint8_t>(1u << (bit % 8));
            vista = vista && (bits_[bit / 8] & mascara);
            bits_[bit / 8] |= mascara;
        }
        return vista;
    }
    static std::uint64_t de(const Mensagem& m) { return std::hash<std::string>()(chave(m)); }
    static std::string chave(const Mensagem& m) {
        return (m.temContexto ? "c" + m.contexto : "-") + '\x04' + m.id;
    }

private:
    static constexpr std::uint64_t kBits = 8u << 20;
    static constexpr std::uint64_t kFuncoes = 4;
    std::vector<std::uint8_t> bits_ = std::vector<std::uint8_t>(kBits / 8);
};

// The first message of `arquivo`, up to its first error, whose context and id an earlier one
// has, among those whose fingerprints are `suspeitas`: its msgid's line, or 0 for none.
std::size_t primeiraRepetida(const std::string& arquivo,
                             const std::unordered_set<std::uint64_t>& suspeitas) {
    LeitorPo leitor(arquivo);
    std::unordered_set<std::string> vistas;
    for (Mensagem m; leitor.proxima(m);)
        if (suspeitas.contains(Impressoes::de(m)) && !vistas.insert(Impressoes::chave(m)).second)
            return m.linhaDoId;
    return 0;
}

// A field of a PO file's header ("Nome: valor" on a line of its own), empty when it has none.
std::string campoDoCabecalho(std::string_view cabecalho, std::string_view nome) {
    while (!cabecalho.empty()) {
        const std::size_t fim = std::min(cabecalho.find('\n'), cabecalho.size());
        std::string_view linha = cabecalho.substr(0, fim);
        if (linha.size() > nome.size() && linha.starts_with(nome) && linha[nome.size()] == ':') {
            linha.remove_prefix(nome.size() + 1);
            if (linha.starts_with(' ')) linha.remove_prefix(1);  // one blank, as gettext's
            return std::string(linha);
        }
        cabecalho.remove_prefix(std::min(fim + 1, cabecalho.size()));
    }
    return {};
}

// The charset that a header declares ("charset=..." in its Content-Type).
std::string codificacaoDoCabecalho(std::string_view cabecalho) {
    const std::string texto = campoDoCabecalho(cabecalho, "Content-Type");
    const auto lugar = texto.find("charset=");
    if (lugar == std::string::npos) return {};
    const std::string resto = texto.substr(lugar + 8);
    return resto.substr(0, resto.find_first_of(" ;\n"));
}

// The translations of a PO file, in its order. A file's syntax is checked to its end before
// anything it holds is refused: a message without an Offset, or text in no encoding, is
// raised only when the syntax holds.
class LeituraPo {
public:
    explicit LeituraPo(const std::string& arquivo) : arquivo_(arquivo), leitor_(arquivo) {}

    void le(const Formato::Recebe& cada) {
        Impressoes vistas;
        Mensagem m;
        std::exception_ptr recusa;  // the first message refused
        // The messages before the header, which says how to read them; none in the files
        // that gettext's tools and this program write.
        std::vector<Mensagem> antes;
        const auto entrega = [&](const Mensagem& mensagem) {
            if (recusa) return;
            try {
                traducao(mensagem, cada);
            } catch (const funcoes::Erro&) {
                recusa = std::current_exception();
            }
        };
        // The messages that may repeat an earlier one, checked once the file is read.
        std::unordered_set<std::uint64_t> suspeitas;
        while (leitor_.proxima(m)) {
            if (const std::uint64_t impressao = Impressoes::de(m); vistas.talvezVista(impressao))
                suspeitas.insert(impressao);
            if (m.obsoleta) continue;
            if (m.ehCabecalho() && !cabecalho_) {
                cabecalho(m.traducao);
                for (const Mensagem& anterior : antes)
                    entrega(anterior);
                antes.clear();
            } else if (!m.ehCabecalho()) {
                if (cabecalho_)
                    entrega(m);
                else
                    antes.push_back(m);
            }
        }
        // A repeated message comes before any later error, and is reported at its msgid, as
        // gettext reports it.
        if (!suspeitas.empty())
            if (const std::size_t linha = primeiraRepetida(arquivo_, suspeitas))
                falha_ = {linha, mensagens::kPoRepetida};
        if (const Falha& f = falha_ ? falha_ : leitor_.falha())
            malformado(arquivo_,
                       mensagens::formata(mensagens::kNaLinha, {std::to_string(f.linha)}) +
                           std::string(f.motivo));
        if (leitor_.falhouALeitura()) malformado(arquivo_, std::string(mensagens::kIlegivel));
        for (const Mensagem& anterior : antes)
            entrega(anterior);
        if (recusa) std::rethrow_exception(recusa);
    }

private:
    void cabecalho(const std::string& texto) {
        cabecalho_ = true;
        codificacao_ = codificacaoDoCabecalho(texto);
        exportacao_ = campoDoCabecalho(texto, kCampoExportacao);
        marcada_ =
            !exportacao_.empty() || campoDoCabecalho(texto, "X-Generator").starts_with(kGerador);
        std::string nome = codificacao_;
        std::transform(nome.begin(), nome.end(), nome.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        leitor_.emUtf8(nome == "utf-8" || nome == "utf8");
    }

    std::string emUtf8(const std::string& texto) const {
        return comum::ehUtf8(codificacao_) ? texto : comum::emUtf8(arquivo_, texto, codificacao_);
    }

    void traducao(const Mensagem& m, const Formato::Recebe& cada) {
        // Without an Offset in msgctxt, the import finds the slot by the original and the
        // references: a converter from XLIFF drops msgctxt, and tells entries of one original
        // apart by a msgctxt of a reference (FILE:POSITION) or an empty one.
        const auto lugar = referencia(m.contexto);
        const bool semOffset = !m.temContexto || m.contexto.empty() || lugar;
        const auto offset = semOffset ? std::optional<std::int64_t>(0) : comum::inteiro(m.contexto);
        if (!offset)
            malformado(arquivo_, mensagens::formata(mensagens::kMensagemSemOffset,
                                                    {std::to_string(m.linha)}));
        const auto semChave = [&](intercambio::Traducao& t) {
            if (!semOffset) return;
            t.semOffset = true;
            for (const auto& [arquivo, posicao] : m.referencias)
                t.referencias.emplace_back(emUtf8(arquivo), posicao);
            if (lugar) t.referencias.emplace_back(emUtf8(lugar->first), lugar->second);
        };
        if (m.plural) {  // a slot holds one text: no plural forms
            intercambio::Traducao t{*offset, {}, m.linha};
            t.plural = true;
            semChave(t);
            return cada(t);
        }
        const bool apagada = m.traducao.empty() && m.marcadaApagada;
        if (m.traducao.empty() && !apagada) return;  // untranslated: the catalogue keeps its text
        const std::string texto = comum::desescapaControles(emUtf8(m.traducao));
        if (cp1252::primeiroMalformado(texto))
            malformado(arquivo_,
                       mensagens::formata(mensagens::kNaoUtf8, {std::to_string(m.linha)}));
        std::optional<std::string> exportada;
        if (m.anterior) exportada = cp1252::deUtf8(comum::desescapaControles(emUtf8(*m.anterior)));
        intercambio::Traducao t{*offset,      cp1252::deUtf8(texto),
                                m.linha,      cp1252::semByte(texto),
                                m.provisoria, std::move(exportada),
                                apagada,      exportacao_,
                                emUtf8(m.id), marcada_};
        semChave(t);
        cada(t);
    }

    const std::string& arquivo_;
    LeitorPo leitor_;
    Falha falha_;
    bool cabecalho_ = false;
    std::string codificacao_, exportacao_;
    bool marcada_ = false;
};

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
        // read back here as gettext's own reader reads it.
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
    void le(const std::string& arquivo, const std::string&, const Recebe& cada) const override {
        LeituraPo(arquivo).le(cada);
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
