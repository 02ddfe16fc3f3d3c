// gettext PO, for translation platforms and editors: each entry with its Offset as msgctxt, the
// original, its kind, budget and (with a map) its file in an extracted comment, the file and
// offset as its reference, and the flag `max-length:N` that platforms check while typing (the
// characters the slot holds in its kind). The translation as exported goes as the entry's
// previous text. Written and read here, in gettext's plain form; read in the charset its header
// declares.
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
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
        // gettext keeps a reference once.
        if (auto lugar = referencia(linha.substr(0, fim));
            lugar && std::find(lugares.begin(), lugares.end(), *lugar) == lugares.end())
            lugares.push_back(std::move(*lugar));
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
void acrescentaCadeia(std::string& s, std::string_view texto) {
    s += '"';
    for (;;) {
        const std::size_t especial = std::min(texto.find_first_of("\\\"\n\t"), texto.size());
        s.append(texto.substr(0, especial));
        if (especial == texto.size()) break;
        const char c = texto[especial];
        s += c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '"' ? "\\\"" : "\\\\";
        texto.remove_prefix(especial + 1);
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
        p_ = fim_ = buffer_.get();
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
    // The next character as leJunto gives it, not taken (the joined line breaks are). As in
    // gettext's reader, a backslash looked at just before the end of the file is lost.
    int espiaJunto() {
        for (;;) {
            if (espia() != '\\') return espia();
            const std::string_view dois = adiante(2);
            if (dois.size() == 1) {
                le();
                return EOF;
            }
            if (dois[1] != '\n') return '\\';
            le();
            le();
        }
    }
    // The next character with a backslash that ends its line taken out with the line break,
    // as gettext's reader does anywhere in a file.
    int leJunto() {
        for (;;) {
            const int c = le();
            if (c != '\\' || espia() != '\n') return c;
            le();
        }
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
    // The next `n` bytes or as many as the file still has, without taking them.
    std::string_view adiante(std::size_t n) {
        if (static_cast<std::size_t>(fim_ - p_) < n && !fimVisto_) {
            const std::size_t restam = static_cast<std::size_t>(fim_ - p_);
            tomados_ += static_cast<std::uint64_t>(p_ - buffer_.get());
            std::memmove(buffer_.get(), p_, restam);
            p_ = buffer_.get();
            fim_ = p_ + restam;
            while (static_cast<std::size_t>(fim_ - p_) < n && acrescenta()) {
            }
        }
        return {p_, std::min(n, static_cast<std::size_t>(fim_ - p_))};
    }
    std::size_t linha() const { return linha_; }
    // How many bytes have been taken so far.
    std::uint64_t posicao() const {
        return tomados_ + static_cast<std::uint64_t>(p_ - buffer_.get());
    }
    bool falhou() const { return falhou_; }

private:
    static constexpr std::size_t kBuffer = 1 << 16;
    bool enche() {
        tomados_ += static_cast<std::uint64_t>(p_ - buffer_.get());
        p_ = fim_ = buffer_.get();
        return acrescenta();
    }
    // Reads into the buffer's room after `fim_`; false at the end of the file.
    bool acrescenta() {
        if (fimVisto_) return false;
        ssize_t n;
        do
            n = ::read(fd_, const_cast<char*>(fim_),
                       kBuffer - static_cast<std::size_t>(fim_ - buffer_.get()));
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            falhou_ = falhou_ || n < 0;
            fimVisto_ = true;
            return false;
        }
        fim_ += n;
        return true;
    }
    int fd_;
    std::unique_ptr<char[]> buffer_;
    const char* p_ = nullptr;
    const char* fim_ = nullptr;
    std::size_t linha_ = 1;
    bool falhou_ = false;
    bool fimVisto_ = false;
    std::uint64_t tomados_ = 0;  // the bytes before the buffer's start
};

// The first error of a read: its line and the reason, in Portuguese.
struct Falha {
    std::size_t linha = 0;
    std::string_view motivo;
    explicit operator bool() const { return linha != 0; }
};

// One token of a PO file, reused from one to the next.
struct Simbolo {
    // Lixo: a character that begins no token, for the grammar to refuse; Erro: a token that
    // was itself malformed, its error told already.
    enum class Tipo {
        Fim,
        Comentario,
        Palavra,
        Cadeia,
        Colchete,
        Numero,
        Lixo,
        Erro
    } tipo = Tipo::Fim;
    std::string texto;  // a comment's text after its mark, a keyword, a string's bytes
    char marca = ' ';   // a comment's kind: ' ' the translator's, '.', ':', ','
    std::size_t linha = 0;
    // The line the reader is on once the token is read, where gettext reports an error that
    // the token brings: past its line break, for a comment.
    std::size_t fim = 0;
    bool obsoleto = false;  // after "#~" on its line
    bool anterior = false;  // after "#|" on its line
};

// The charsets whose characters gettext's reader checks as it reads, each by the name it
// gives them (its own list; any other name is read unchecked).
std::optional<std::string> codificacaoConferida(std::string nome) {
    static constexpr std::string_view kConferidas[] = {
        "ASCII",       "ANSI_X3.4-1968", "US-ASCII",    "ISO-8859-1", "ISO-8859-2", "ISO-8859-3",
        "ISO-8859-4",  "ISO-8859-5",     "ISO-8859-6",  "ISO-8859-7", "ISO-8859-8", "ISO-8859-9",
        "ISO-8859-13", "ISO-8859-14",    "ISO-8859-15", "KOI8-R",     "KOI8-U",     "KOI8-T",
        "CP850",       "CP866",          "CP874",       "CP932",      "CP949",      "CP950",
        "CP1250",      "CP1251",         "CP1252",      "CP1253",     "CP1254",     "CP1255",
        "CP1256",      "CP1257",         "GB2312",      "EUC-JP",     "EUC-KR",     "EUC-TW",
        "BIG5",        "BIG5-HKSCS",     "GBK",         "GB18030",    "SHIFT_JIS",  "JOHAB",
        "TIS-620",     "VISCII",         "GEORGIAN-PS", "UTF-8"};
    std::transform(nome.begin(), nome.end(), nome.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (nome.starts_with("ISO_8859-")) nome[3] = '-';
    for (const std::string_view conferida : kConferidas)
        if (nome == conferida) return std::string(conferida);
    return std::nullopt;
}

// The charset a PO header names for its reader: the text after the first "charset=" up to a
// blank or the line's end, anywhere in the header, as gettext finds it.
std::string codificacaoParaALeitura(std::string_view cabecalho) {
    const auto lugar = cabecalho.find("charset=");
    if (lugar == std::string_view::npos) return {};
    const std::string_view resto = cabecalho.substr(lugar + 8);
    return std::string(resto.substr(0, resto.find_first_of(" \t\n")));
}

// The characters of a charset other than UTF-8 as gettext's reader takes them: iconv is given
// one byte more at a time until they make a character, or cannot.
class Caracteres {
public:
    explicit Caracteres(const std::string& codificacao)
        : conversor_(::iconv_open("UTF-8", codificacao.c_str())) {}
    ~Caracteres() {
        if (valido()) ::iconv_close(conversor_);
    }
    Caracteres(const Caracteres&) = delete;
    Caracteres& operator=(const Caracteres&) = delete;
    bool valido() const { return conversor_ != reinterpret_cast<iconv_t>(-1); }

    // How many of `bytes` (those the file still has, from a byte past ASCII) are its first
    // character, and whether they are one: a byte that begins none is one byte, not one; a
    // character cut by the line's end or the file's is the bytes before it, not one.
    std::pair<std::size_t, bool> primeiro(std::string_view bytes) {
        for (std::size_t n = 1; n <= std::min(bytes.size(), kMaiorCaractere); ++n) {
            char saida[16];
            char* de = const_cast<char*>(bytes.data());
            char* para = saida;
            std::size_t faltam = n, livres = sizeof saida;
            ::iconv(conversor_, nullptr, nullptr, nullptr, nullptr);
            if (::iconv(conversor_, &de, &faltam, &para, &livres) != static_cast<std::size_t>(-1))
                return {n, true};
            if (errno != EINVAL) return {1, false};
            if (n < bytes.size() && bytes[n] == '\n') return {n, false};
        }
        return {bytes.size() < kMaiorCaractere ? bytes.size() : 1, false};
    }
    static constexpr std::size_t kMaiorCaractere = 24;

private:
    iconv_t conversor_;
};

class Lexico {
public:
    explicit Lexico(const std::string& arquivo) : fonte_(arquivo) {}

    // The next token into `s`; a malformed one is Tipo::Erro, with `falha` set.
    void proximo(Simbolo& s) {
        lePara(s);
        s.fim = fonte_.linha();
    }

    // The charset the file's characters are checked in from now on (its header's), when
    // gettext's reader checks it; a name it does not check leaves the charset as it was.
    void codificacao(const std::string& nome) {
        const std::optional<std::string> conferida = codificacaoConferida(nome);
        if (!conferida) return;
        caracteres_.reset();
        utf8_ = false;
        if (*conferida == "UTF-8") {
            utf8_ = true;
        } else if (auto caracteres = std::make_unique<Caracteres>(*conferida);
                   caracteres->valido()) {
            caracteres_ = std::move(caracteres);
        }
    }
    const Falha& falha() const { return falha_; }
    bool falhouALeitura() const { return fonte_.falhou(); }
    // The first error, when it is the first.
    void falhaEm(std::size_t linha, std::string_view motivo) {
        if (!falha_) falha_ = {linha, motivo};
    }

private:
    void lePara(Simbolo& s) {
        for (;;) {
            const int c = fonte_.leJunto();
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
                    confereOSeguinte();
                    if (fonte_.espiaJunto() == '~') {
                        fonte_.le();
                        obsoleto_ = true;
                        confereOSeguinte();
                        if (fonte_.espiaJunto() == '|') fonte_.le(), anterior_ = true;
                        continue;
                    }
                    if (fonte_.espiaJunto() == '|') {
                        fonte_.le();
                        anterior_ = true;
                        continue;
                    }
                    comentario(s);
                    obsoleto_ = false;  // gettext's reader forgets the mark after a comment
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
                    if (c >= '0' && c <= '9') {
                        s.tipo = Simbolo::Tipo::Numero;
                        s.texto.assign(1, static_cast<char>(c));
                        for (int d; (d = fonte_.espiaJunto()) >= '0' && d <= '9';)
                            s.texto += static_cast<char>(fonte_.leJunto());
                        confereOSeguinte();
                    } else if (ehDePalavra(c) && !(c >= '0' && c <= '9')) {
                        s.tipo = Simbolo::Tipo::Palavra;
                        s.texto.assign(1, static_cast<char>(c));
                        while (ehDePalavra(fonte_.espiaJunto()))
                            s.texto += static_cast<char>(fonte_.leJunto());
                        confereOSeguinte();
                        // After "#|", only the keywords of a previous string.
                        if (s.texto != "msgctxt" && s.texto != "msgid" &&
                            s.texto != "msgid_plural" &&
                            ((s.texto != "msgstr" && s.texto != "domain") || anterior_))
                            erro(s, fonte_.linha(), mensagens::kPoPalavraDesconhecida);
                    } else {
                        // A character out of a string, for the grammar to refuse; gettext's
                        // reader says first when it is none in the file's charset.
                        s.tipo = Simbolo::Tipo::Lixo;
                        if (c >= 0x80 && fonte_.posicao() - 1 != espiado_ && !caractereBom(c))
                            falhaEm(s.linha, mensagens::kPoMultibyte);
                    }
                    return;
            }
        }
    }

    static bool ehDePalavra(int c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$';
    }

    // Whether the character that `bytes` begin with is one in the charset the file is checked
    // in; true when it is checked in none.
    bool caractereBom(std::string_view bytes) const {
        if (utf8_) {
            const auto malformado = cp1252::primeiroMalformado(bytes.substr(0, 4));
            return !malformado || *malformado > 0;
        }
        return !caracteres_ || caracteres_->primeiro(bytes).second;
    }
    // The same of the character that begins with `primeiro`, just read.
    bool caractereBom(int primeiro) {
        if (!utf8_ && !caracteres_) return true;
        return caractereBom(static_cast<char>(primeiro) +
                            std::string(fonte_.adiante(Caracteres::kMaiorCaractere)));
    }

    // gettext's reader decodes the character it looks at after a token or an escape, and says
    // so when it is none in the file's charset. It does not decode that character again when
    // it reads it: one looked at before the header's charset was known is read as it was then.
    void confereOSeguinte() {
        if (fonte_.espiaJunto() < 0x80) return;
        espiado_ = fonte_.posicao();
        if (!caractereBom(fonte_.adiante(Caracteres::kMaiorCaractere)))
            falhaEm(fonte_.linha(), mensagens::kPoMultibyte);
    }

    void erro(Simbolo& s, std::size_t linha, std::string_view motivo) {
        s.tipo = Simbolo::Tipo::Erro;
        falhaEm(linha, motivo);
    }

    // The rest of the line after '#', without its mark and the one blank after it; a
    // backslash at the line's end joins the next line to it.
    void comentario(Simbolo& s) {
        s.tipo = Simbolo::Tipo::Comentario;
        s.texto.clear();
        s.marca = ' ';
        int c = fonte_.espia();
        if (c == '.' || c == ':' || c == ',' || c == '!')
            s.marca = static_cast<char>(fonte_.le() == '!' ? ',' : c);
        if (fonte_.espia() == ' ') fonte_.le();
        for (;;) {
            fonte_.copiaAte(s.texto, [](char c) { return c == '\n'; });
            const bool junta = !s.texto.empty() && s.texto.back() == '\\';
            fonte_.le();
            if (!junta) break;
            s.texto.pop_back();
        }
        // gettext's library keeps a comment up to its first NUL, as it keeps a string.
        if (const auto nulo = s.texto.find('\0'); nulo != std::string::npos) s.texto.resize(nulo);
    }

    void cadeia(Simbolo& s) {
        s.tipo = Simbolo::Tipo::Cadeia;
        s.texto.clear();
        // gettext checks the file's own characters, not the bytes that escapes make: each run
        // of them between escapes is checked on its own, at its line.
        std::size_t inicioDoTrecho = 0;
        std::size_t linhaDoTrecho = fonte_.linha();
        bool bemFormada = true;
        const auto confere = [&](bool bom, std::size_t linha) {
            if (bom || !bemFormada) return;
            bemFormada = false;
            falhaEm(linha, mensagens::kPoMultibyte);
        };
        const auto fechaTrecho = [&] {
            if (utf8_)
                confere(
                    !cp1252::primeiroMalformado(std::string_view(s.texto).substr(inicioDoTrecho)),
                    linhaDoTrecho);
        };
        const auto abreTrecho = [&] {
            inicioDoTrecho = s.texto.size();
            linhaDoTrecho = fonte_.linha();
        };
        const bool porCaractere = caracteres_ != nullptr;
        for (;;) {
            fonte_.copiaAte(s.texto, [porCaractere](char c) {
                return c == '"' || c == '\\' || c == '\n' ||
                       (porCaractere && static_cast<unsigned char>(c) >= 0x80);
            });
            if (porCaractere && fonte_.espia() >= 0x80) {  // a character of its charset, whole
                const auto [tamanho, bom] =
                    caracteres_->primeiro(fonte_.adiante(Caracteres::kMaiorCaractere));
                confere(bom, fonte_.linha());
                for (std::size_t k = 0; k < tamanho; ++k)
                    s.texto += static_cast<char>(fonte_.le());
                continue;
            }
            fechaTrecho();
            int c = fonte_.le();
            if (c == EOF) return erro(s, fonte_.linha(), mensagens::kPoFimDeArquivo);
            // gettext counts the line break before it reports it.
            if (c == '\n') return erro(s, fonte_.linha(), mensagens::kPoFimDeLinha);
            if (c == '"') break;
            if (fonte_.espia() == '\n') {  // a string continued on the next line
                fonte_.le();
                abreTrecho();
                continue;
            }
            c = fonte_.leJunto();
            if (c >= 0x80 && !caractereBom(c)) falhaEm(fonte_.linha(), mensagens::kPoMultibyte);
            if (c == 'x') confereOSeguinte();
            if (const char* de = std::strchr("ntbrfva\\\"", c); de && c > 0) {
                s.texto += "\n\t\b\r\f\v\a\\\""[de - "ntbrfva\\\""];
            } else if (c >= '0' && c <= '7') {
                int valor = c - '0';
                for (int digitos = 1; digitos < 3; ++digitos) {
                    confereOSeguinte();
                    if (fonte_.espiaJunto() < '0' || fonte_.espiaJunto() > '7') break;
                    valor = valor * 8 + (fonte_.leJunto() - '0');
                }
                s.texto += static_cast<char>(valor);
            } else if (c == 'x' && std::isxdigit(fonte_.espiaJunto())) {
                int valor = 0;  // as many digits as follow; the byte is the lowest of them
                while (std::isxdigit(fonte_.espiaJunto())) {
                    const int d = fonte_.leJunto();
                    valor =
                        (valor * 16 + (std::isdigit(d) ? d - '0' : std::tolower(d) - 'a' + 10)) &
                        0xFF;
                    confereOSeguinte();
                }
                s.texto += static_cast<char>(valor);
            } else {
                return erro(s, fonte_.linha() - (c == '\n'), mensagens::kPoEscapeInvalido);
            }
            abreTrecho();
        }
        if (!bemFormada) s.tipo = Simbolo::Tipo::Erro;
        // gettext's library keeps a string up to its first NUL, and refuses one with the
        // separator of context and id (EOT) in it.
        if (const auto nulo = s.texto.find('\0'); nulo != std::string::npos) s.texto.resize(nulo);
        if (s.texto.find('\x04') != std::string::npos)
            erro(s, fonte_.linha(), mensagens::kPoSintaxe);
    }

    Fonte fonte_;
    Falha falha_;
    bool obsoleto_ = false;
    bool anterior_ = false;
    bool utf8_ = false;
    std::unique_ptr<Caracteres> caracteres_;  // for a charset checked other than UTF-8
    std::uint64_t espiado_ = std::numeric_limits<std::uint64_t>::max();  // its position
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
    std::string dominio;  // empty for the default one, "messages"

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

// Whether a "#," line holds the flag "fuzzy": its flags are parted by commas and blanks.
bool temFuzzy(std::string_view bandeiras) {
    constexpr std::string_view kEntre = "\n \t\r\f\v,";
    while (!bandeiras.empty()) {
        bandeiras.remove_prefix(std::min(bandeiras.find_first_not_of(kEntre), bandeiras.size()));
        const std::size_t fim = std::min(bandeiras.find_first_of(kEntre), bandeiras.size());
        if (bandeiras.substr(0, fim) == "fuzzy") return true;
        bandeiras.remove_prefix(fim);
    }
    return false;
}

// The messages of a PO file in order, obsolete ones included, up to its first error. Its
// grammar is gettext's: comments and domains between messages; a message is at most one run of
// previous strings ("#|"), then msgctxt or msgid, and its translation or plural forms. An
// error is told where gettext's reader tells it: a token out of place at the line the reader
// is on once it has read it, a mark "#~" on one part of a message and not another once the
// part is read (and the token after it, where gettext's parser needs it).
class LeitorPo {
public:
    explicit LeitorPo(const std::string& arquivo) : lexico_(arquivo) { lexico_.proximo(s_); }

    // The next message into `m`; false at the end of the file and at its first error
    // (`falha`).
    bool proxima(Mensagem& m) {
        if (!mensagem(m)) return false;
        m.dominio = dominio_;
        return true;
    }
    const Falha& falha() const { return lexico_.falha(); }
    bool falhouALeitura() const { return lexico_.falhouALeitura(); }

private:
    using Tipo = Simbolo::Tipo;

    // A part of a message for the "#~" check: whether it is marked, and where it is told.
    struct Parte {
        bool obsoleta;
        std::size_t linha;
    };
    Parte parte() const { return {s_.obsoleto, s_.fim}; }

    bool erro(std::size_t linha, std::string_view motivo) {
        lexico_.falhaEm(linha, motivo);
        return false;
    }
    // A token out of place (none, when the token was itself malformed: that was the error).
    bool foraDeLugar() { return s_.tipo != Tipo::Erro && erro(s_.fim, mensagens::kPoSintaxe); }
    // "#~" on `b` and not on `a`, or the other way.
    bool coerentes(const Parte& a, const Parte& b) {
        return a.obsoleta == b.obsoleta || erro(b.linha, mensagens::kPoSintaxe);
    }
    // A keyword; of msgid, msgid_plural and msgctxt, after "#|" (`anterior`) or not.
    bool palavra(std::string_view qual, bool anterior = false) const {
        return s_.tipo == Tipo::Palavra && s_.texto == qual &&
               (qual == "msgstr" || qual == "domain" || s_.anterior == anterior);
    }
    // The strings from here, after "#|" (`anterior`) or not, joined into `destino`, and the
    // part they make; none when no string follows.
    std::optional<Parte> cadeias(std::string& destino, bool anterior = false) {
        destino.clear();
        if (s_.tipo != Tipo::Cadeia || s_.anterior != anterior) return std::nullopt;
        const Parte primeira = parte();
        for (; s_.tipo == Tipo::Cadeia && s_.anterior == anterior; lexico_.proximo(s_)) {
            if (!coerentes(primeira, parte())) return std::nullopt;
            destino += s_.texto;
        }
        return primeira;
    }
    // A keyword and the strings after it: the parts of both, or none with the error told.
    std::optional<std::pair<Parte, Parte>> palavraECadeias(std::string& destino,
                                                           bool anterior = false) {
        const Parte chave = parte();
        lexico_.proximo(s_);
        const std::optional<Parte> lista = cadeias(destino, anterior);
        if (!lista) {
            foraDeLugar();
            return std::nullopt;
        }
        return std::pair(chave, *lista);
    }

    // The previous strings of a message: "#| msgctxt" (then "#| msgid"), or "#| msgid", and
    // "#| msgid_plural".
    // Their first part, or none with the error told.
    std::optional<Parte> anteriores(Mensagem& m) {
        std::optional<Parte> inicio;
        if (palavra("msgctxt", true)) {
            const auto contexto = palavraECadeias(anterior_, true);
            if (!contexto) return std::nullopt;
            if (!palavra("msgid", true)) return foraDeLugar(), std::nullopt;
            if (!coerentes(contexto->first, contexto->second) ||
                !coerentes(contexto->first, parte()))
                return std::nullopt;
            inicio = contexto->first;
        }
        const auto id = palavraECadeias(anterior_, true);
        if (!id) return std::nullopt;
        m.anterior = anterior_;
        if (!coerentes(inicio.value_or(id->first), id->second)) return std::nullopt;
        if (palavra("msgid_plural", true) && !palavraECadeias(anterior_, true)) return std::nullopt;
        return inicio.value_or(id->first);
    }

    // A message is taken when the token after it is read well: gettext's parser needs that
    // token before it takes the message, and an error in it comes first.
    bool mensagem(Mensagem& m) {
        if (!corpo(m) || lexico_.falha()) return false;
        // A header, in any domain, says the charset that the file is read in from here on.
        if (m.ehCabecalho() && !m.obsoleta)
            lexico_.codificacao(codificacaoParaALeitura(m.traducao));
        return true;
    }

    bool corpo(Mensagem& m) {
        m.limpa();
        for (;;) {  // the comments and domains before it
            if (s_.tipo == Tipo::Erro || s_.tipo == Tipo::Fim) return false;
            if (s_.tipo == Tipo::Comentario) {
                if (s_.marca == ' ' && s_.texto.find(kMarcaApagada) != std::string::npos)
                    m.marcadaApagada = true;
                // As in gettext, the last line of flags says whether it is fuzzy.
                if (s_.marca == ',') m.provisoria = temFuzzy(s_.texto);
                if (s_.marca == ':') referenciasDe(s_.texto, m.referencias);
                lexico_.proximo(s_);
            } else if (palavra("domain")) {
                // The comments before it are the domain's, not the next message's.
                m.limpa();
                lexico_.proximo(s_);
                if (s_.tipo != Tipo::Cadeia || s_.anterior) return foraDeLugar();
                dominio_ = s_.texto == "messages" ? std::string() : s_.texto;
                lexico_.proximo(s_);
            } else {
                break;
            }
        }
        std::optional<Parte> comAnteriores;
        if (palavra("msgctxt", true) || palavra("msgid", true)) {
            comAnteriores = anteriores(m);
            if (!comAnteriores) return false;
        }
        // msgctxt is held to its strings and to msgid once msgid is read, and so are the
        // previous strings to msgid.
        if (palavra("msgctxt")) {
            m.temContexto = true;
            m.linha = s_.linha;
            const auto contexto = palavraECadeias(m.contexto);
            if (!contexto) return false;
            if (!palavra("msgid")) return foraDeLugar();
            if (!coerentes(contexto->first, contexto->second) ||
                !coerentes(contexto->first, parte()))
                return false;
        } else if (!palavra("msgid")) {
            return foraDeLugar();
        }
        if (comAnteriores && !coerentes(*comAnteriores, parte())) return false;
        m.obsoleta = s_.obsoleto;
        const Parte doId = parte();
        const std::size_t linhaDoId = m.linhaDoId = s_.linha;
        if (!m.temContexto) m.linha = linhaDoId;
        lexico_.proximo(s_);
        const std::optional<Parte> id = cadeias(m.id);
        if (!id) return foraDeLugar();
        // The rest of the message is held to msgid once the whole message is read.
        if (palavra("msgid_plural")) {
            m.plural = true;
            formas_ = 0;
            const auto plural = palavraECadeias(anterior_);
            if (!plural || !coerentes(plural->first, plural->second)) return false;
            if (!palavra("msgstr"))  // no form
                return coerentes(doId, *id) && coerentes(doId, plural->first) &&
                       erro(linhaDoId, mensagens::kPoSintaxe);
            const std::optional<Parte> formas = formasDoPlural(m.traducao);
            return formas && coerentes(doId, *id) && coerentes(doId, plural->first) &&
                   coerentes(doId, *formas);
        }
        if (!palavra("msgstr"))
            return coerentes(doId, *id) && erro(linhaDoId, mensagens::kPoSemMsgstr);
        const Parte doMsgstr = parte();
        lexico_.proximo(s_);
        if (s_.tipo == Tipo::Colchete && s_.texto == "[") {
            // Plural forms without msgid_plural: read as such, then refused at the msgid.
            const std::optional<Parte> formas = formasDoPlural(anterior_, doMsgstr);
            return formas && coerentes(doId, *id) && coerentes(doId, *formas) &&
                   erro(linhaDoId, mensagens::kPoSintaxe);
        }
        const std::optional<Parte> traducao = cadeias(m.traducao);
        if (!traducao) return foraDeLugar();
        return coerentes(doId, *id) && coerentes(doId, doMsgstr) && coerentes(doId, *traducao);
    }

    // The forms msgstr[0], msgstr[1]... from here (at "msgstr"), the first into `primeira`;
    // `doMsgstr`, when its keyword is read already. The first form's part, or none with the
    // error told.
    std::optional<Parte> formasDoPlural(std::string& primeira,
                                        std::optional<Parte> doMsgstr = std::nullopt) {
        std::optional<Parte> daPrimeira;
        for (; doMsgstr || palavra("msgstr"); doMsgstr.reset(), ++formas_) {
            const Parte chave = doMsgstr.value_or(parte());
            if (!doMsgstr) lexico_.proximo(s_);
            std::int64_t numero = -1;
            std::vector<Parte> partes;
            static constexpr const char* kIndice[] = {"[", nullptr, "]"};  // [N]
            for (const char* esperado : kIndice) {
                if (esperado ? s_.tipo != Tipo::Colchete || s_.texto != esperado
                             : s_.tipo != Tipo::Numero)
                    return foraDeLugar(), std::nullopt;
                if (!esperado) numero = comum::inteiro(s_.texto).value_or(-1);
                partes.push_back(parte());
                lexico_.proximo(s_);
            }
            const std::optional<Parte> texto = cadeias(daPrimeira ? anterior_ : primeira);
            if (!texto) return foraDeLugar(), std::nullopt;
            partes.push_back(*texto);
            for (const Parte& p : partes)
                if (!coerentes(chave, p)) return std::nullopt;
            if (numero != formas_) return erro(chave.linha, mensagens::kPoSintaxe), std::nullopt;
            if (daPrimeira && !coerentes(*daPrimeira, chave)) return std::nullopt;
            if (!daPrimeira) daPrimeira = chave;
        }
        return daPrimeira;
    }

    Lexico lexico_;
    Simbolo s_;
    std::string anterior_;  // room for strings read and left
    std::string dominio_;   // the domain of the messages from here; empty for the default
    // The forms counted since the last msgid_plural, which gettext's parser holds each index
    // to, in whatever message it comes.
    std::int64_t formas_ = 0;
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
        return m.dominio + '\x04' + (m.temContexto ? "c" + m.contexto : "-") + '\x04' + m.id;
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
            if (m.obsoleta || !m.dominio.empty()) continue;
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
                comum::paraCadaLinha(comum::comentario(l, lugar), [&](std::string_view nota) {
                    s += "#. ", s += nota, s += '\n';
                });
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
