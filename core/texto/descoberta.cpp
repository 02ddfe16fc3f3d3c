#include "texto/descoberta.h"
#include "texto/descoberta_caminhos.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <numeric>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "base/caminhos.h"
#include "base/erro.h"
#include "base/mensagens.h"
#include "base/paralelo.h"
#include "disco/alinhado.h"
#include "disco/edc.h"
#include "texto/codec.h"

namespace descoberta {
namespace {

using funcoes::kInicioDados;
using funcoes::kTamanhoDados;
using funcoes::kTamanhoSetor;

// Positions below are indices into the sequence of all data bytes of the image
// (funcoes::posicaoDoDado gives their raw positions).

// The byte a Form 2 sector and the bytes past a file's end read as: it is neither text nor
// padding in either kind, so runs and paddings stop at it and nothing starts in it.
constexpr unsigned char kForaDoTrecho = 0xFF;

// A stretch of data bytes scanned on its own: one file, or all the image.
struct Trecho {
    std::int64_t inicio, fim;
};

// One thread's work: the finds that start in [inicio, fim) of a stretch.
struct Bloco {
    Trecho trecho;
    std::int64_t inicio, fim;
};

// Data bytes [inicio, fim) of a stretch, read from the image; `fimDoTrecho` when nothing
// follows them in the stretch.
struct Vista {
    const unsigned char* bytes;
    std::int64_t inicio, fim;
    bool fimDoTrecho;
    unsigned char operator[](std::int64_t d) const { return bytes[d - inicio]; }
};

// A find in data-byte indices: its text [inicio, texto), its budget [inicio, orcamento), and
// the padding after the text up to `preenchido` (the first byte that is not padding, or as far
// as a table's field can reach).
struct Bruto {
    std::int64_t inicio, texto, orcamento, preenchido;
    std::uint8_t tipo;
    bool depuracao;         // its run reads as a message to the developer
    bool pendente = false;  // a short line between codes, that the file's other finds decide
};

// How far the padding after a text is read for the fields of a fixed-width table or a record.
constexpr std::int64_t kLarguraDeCampo = 256;
// The largest budget that a catalogue holds (its Tamanho is 16-bit).
constexpr std::int64_t kMaiorOrcamento = 32767;

// A find as the scan hands it over: the find, where it starts in the data, and the padding
// after its budget, for the fields of a table to take.
// A fixed-width table's fields in the bytes of a run: the first, their width and count, and the
// padding that ends the first.
struct Tabela {
    std::size_t origem, largura, campos;
    std::string preenchimento;
};

struct Proposta {
    Achado achado;
    std::int64_t inicio;      // data-byte index of its first byte
    std::int64_t preenchido;  // data-byte index past its padding
    std::string alem;         // the image's bytes from its budget's end to `preenchido`
    // A single-byte line between two control bytes: the byte before it and the byte after it,
    // the one in the high half (0 for none).
    std::uint16_t codigos = 0;
    bool pendente = false;  // proposed when the file's finds before it have the same `codigos`
    // What the hand-over judges of it by its bytes alone, worked out on the scanning threads
    // (analisaParaCampos): the tables of fields padded with spaces in its run, and whether it
    // reads as pixels.
    std::vector<Tabela> tabelas = {};
    bool repetitivo = false;
};
void analisaParaCampos(Proposta& p);

// ---- The single-byte kind --------------------------------------------------------------------

// Printable bytes of the single-byte table, and its line and page breaks.
constexpr bool textoSimples(unsigned char c) {
    return (c >= 0x20 && c <= 0x7E) || c == 0x0A || c == 0x0B;
}
// A byte that single-byte text may start with.
constexpr bool inicioSimples(unsigned char c) {
    return textoSimples(c) && c != ' ' && c != 0x0A && c != 0x0B;
}
constexpr bool letra(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// An accented letter of Windows-1252 (À..ÿ but × and ÷). It is text only between letters, or
// at the end of a word after one ("Música", "ação", "você"): alone, a byte of that range is as
// common in noise as any other, and it is the lead byte of many kanji.
constexpr bool acentuada(unsigned char c) {
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}
// Punctuation that game text is made of; the other printable symbols are rare in it and
// common in noise.
constexpr bool pontuacaoComum(unsigned char c) {
    switch (c) {
        case ' ':
        case '.':
        case ',':
        case '!':
        case '?':
        case '\'':
        case '"':
        case '-':
        case ':':
        case ';':
        case '(':
        case ')':
        case '/':
        case '%':
        case '+':
        case '&':
        case 0x0A:
        case 0x0B:
            return true;
        default:
            return c >= '0' && c <= '9';
    }
}

constexpr bool minuscula(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool maiuscula(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool digito(unsigned char c) {
    return c >= '0' && c <= '9';
}
constexpr bool fimDeFrase(unsigned char c) {
    return c == '.' || c == ',' || c == '!' || c == '?' || c == ':' || c == ';';
}

// What game text almost never has between two neighbouring bytes and noise often does: a small
// letter before a capital, a letter against a digit, a sentence mark against the next word.
constexpr bool estranho(unsigned char a, unsigned char b) {
    return (minuscula(a) && maiuscula(b)) || (letra(a) && digito(b)) || (digito(a) && letra(b)) ||
           (fimDeFrase(a) && (letra(b) || digito(b)));
}

// Where text starts in a run of printable bytes: past a first byte that reads as noise before
// it (a rare symbol, or a small letter against a capital), as a random byte does before a
// game's first string.
std::int64_t inicioDoTexto(const Vista& v, std::int64_t inicio, std::int64_t fim) {
    if (fim - inicio < 2) return inicio;
    const unsigned char a = v[inicio], b = v[inicio + 1];
    const bool ruido =
        (!letra(a) && !pontuacaoComum(a) && a != '(' && a != '"') || (minuscula(a) && maiuscula(b));
    return ruido && (letra(b) || digito(b)) ? inicio + 1 : inicio;
}

// Where text starts in a run of printable bytes that other bytes of the binary come right
// before, which may read as printable too (`Fz=$Sound`, `6!Magic`): at the last start of a word
// in its first bytes, a letter after a symbol or a digit, a capital after a small letter, or a
// capital before a capital and a small letter (`SStatus`), when a letter follows it.
std::int64_t inicioColado(const Vista& v, std::int64_t inicio, std::int64_t fim) {
    std::int64_t corte = inicio;
    for (std::int64_t k = inicio + 1; k <= std::min(inicio + 4, fim - 2); ++k) {
        const unsigned char a = v[k - 1], b = v[k], c = v[k + 1];
        const bool palavra =
            (letra(b) && !letra(a) && !acentuada(a) && a != ' ' && a != 0x0A && a != 0x0B) ||
                             (minuscula(a) && maiuscula(b)) ||
                             (maiuscula(a) && maiuscula(b) && minuscula(c));
        if (palavra && letra(c)) corte = k;
    }
    return corte;
}

// What each byte value is to the count of a run below, and `estranho` of every pair of bytes,
// looked up: noise has bytes of every kind, so a branch on each test would go either way as
// often as not.
enum PapelNaContagem : std::uint8_t { kVisivel = 1, kLetra = 2, kAcento = 4, kRaro = 8 };
constexpr std::array<std::uint8_t, 256> kPapeisNaContagem = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < t.size(); ++b) {
        const auto c = static_cast<unsigned char>(b);
        if (c == ' ' || c == 0x0A || c == 0x0B) continue;
        t[b] = kVisivel | (letra(c)             ? kLetra
                           : acentuada(c)       ? kAcento
                           : !pontuacaoComum(c) ? kRaro
                                                : 0);
    }
    return t;
}();
constexpr std::array<std::array<std::uint64_t, 4>, 256> kParesEstranhos = [] {
    std::array<std::array<std::uint64_t, 4>, 256> t{};
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            if (estranho(static_cast<unsigned char>(a), static_cast<unsigned char>(b)))
                t[a][b / 64] |= std::uint64_t{1} << (b % 64);
    return t;
}();

// Whether a run of printable bytes reads as text rather than as noise that happens to be
// printable: mostly letters, and few rare symbols and odd neighbours (none in a short run);
// when no padding ends it, twice as long.
struct Contagem {
    std::int64_t letras = 0, estranhos = 0, acentos = 0, visiveis = 0;

    // Counts the printable bytes [inicio, fim), neighbours only inside them. An accented letter
    // is in a run only inside a word, where noise has it too: it counts half a rare symbol, as
    // text has it in one word of a few at most.
    void conta(const Vista& v, std::int64_t inicio, std::int64_t fim) {
        for (std::int64_t d = inicio; d < fim; ++d) {
            const unsigned char c = v[d];
            const std::uint8_t papel = kPapeisNaContagem[c];
            if (d + 1 < fim) {
                const unsigned char depois = v[d + 1];
                estranhos +=
                    static_cast<std::int64_t>(kParesEstranhos[c][depois / 64] >> (depois % 64) & 1);
            }
            visiveis += papel & kVisivel;
            letras += (papel & kLetra) != 0;
            acentos += (papel & kAcento) != 0;
            estranhos += (papel & kRaro) != 0;
        }
    }
    bool pareceTexto() const {
        return 2 * letras >= visiveis && 8 * estranhos + 4 * acentos <= visiveis;
    }
};

bool pareceTexto(const Vista& v, std::int64_t inicio, std::int64_t fim, bool terminado,
                 int minimo) {
    if (fim - inicio < (terminado ? minimo : 2 * minimo)) return false;
    Contagem contagem;
    contagem.conta(v, inicio, fim);
    return contagem.pareceTexto();
}

// Whether the mark at `p` opens what the text [p, fim) never closes: a bracket, or a quote with
// no other after it.
bool abreSemFechar(const Vista& v, std::int64_t p, std::int64_t fim) {
    const unsigned char c = v[p];
    const unsigned char fecha = c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : c;
    if (fecha == c && c != '"' && c != '\'') return false;
    for (std::int64_t q = p + 1; q < fim; ++q)
        if (v[q] == fecha) return false;
    return true;
}

// Where a text glued to other bytes of the binary starts: where a compiler puts its strings, at
// a word that starts at or just after the first multiple of 4 after its start (trimmed as a
// glued start is), when the bytes before it hold one that neither words are made of nor texts
// start with (a rare symbol, an ampersand: `L&a saved`, `t"z*4LEVEL`, `P`z'Press`), a small
// letter before a capital, a bracket or a quote that the text never closes (`(H Defend`), or an
// accented capital right before a capitalised word (`M\xC7Return`), and what is left reads as
// text on its own; or when the piece is a single letter glued to a byte of code.
// Where the trims already took the run's first bytes as noise, the bytes up to the next multiple
// are the binary's on the same signs, and an accented capital before the multiple is one of them
// whatever follows (`fV\xC0EXP`), and so is a single letter (`i|PCONTINUE`, `^|Mparty`).
// A word cut at the multiple (`CROSSING`, `6!Magic`) keeps its start, and so do a quote or a
// bracket that the text closes, a digit or a sentence mark before a word (`"A book"`,
// `3 Potions`, `...and`); so does a single letter after a control byte (`\x01ENDS HERE`), which
// no rule tells from the word's own first letter. An apostrophe that nothing closes keeps its
// place but after a byte of code (`'Tis the END`).
std::int64_t inicioAlinhado(const Vista& v, std::int64_t corrida, std::int64_t inicio,
                            std::int64_t texto, bool terminado, int minimo) {
    const bool aparado = inicio > corrida;  // the trims took the run's first bytes as noise
    const std::int64_t alinhado = (inicio | 3) + 1;
    if (alinhado >= texto) return inicio;
    std::int64_t novo = alinhado;
    while (novo < texto && !inicioSimples(v[novo]))
        ++novo;
    if (novo == texto) return inicio;
    novo = inicioColado(v, inicioDoTexto(v, novo, texto), texto);
    // A byte of 0x80 or more right before the run: the top of a word of code or of a pointer.
    const unsigned char anterior = corrida > v.inicio ? v[corrida - 1] : 0;
    const bool deCodigo = anterior >= 0x80;
    // A single letter right before the multiple, glued to a byte of code (not an accented
    // capital before a small letter, as in "\xC9gua") or after bytes the trims took as noise,
    // is the binary's last byte.
    if (novo == alinhado && novo == inicio + 1 && inicio > v.inicio && letra(v[inicio]) &&
        letra(v[novo])) {
        const unsigned char b = v[inicio - 1];
        const bool capitalAcentuada = b >= 0xC0 && b < 0xE0 && b != 0xD7;
        if (aparado || (deCodigo && !(capitalAcentuada && minuscula(v[inicio]))))
            return pareceTexto(v, novo, texto, terminado, minimo) ? novo : inicio;
    }
    // Inside a word: after a letter, or an accented one but a capital before a capitalised
    // word (`M\xC7Return`, where `M\xDASICA` goes on) or after bytes taken as noise.
    const unsigned char antes = v[novo - 1];
    const bool capitalizada = maiuscula(v[novo]) && novo + 1 < texto && minuscula(v[novo + 1]);
    if (!letra(v[novo]) || letra(antes) ||
        (acentuada(antes) && !(antes < 0xE0 && (capitalizada || aparado))))
        return inicio;
    // A byte of the piece that words are not made of, nor texts start with (an accented letter
    // is a word's), a small letter before a capital, an opening mark that the text never closes
    // (an apostrophe only after a byte of code), or an accented capital right before a word.
    bool outro = acentuada(antes);
    for (std::int64_t p = inicio; p < novo; ++p)
        outro = outro || v[p] == '&' ||
                (!letra(v[p]) && !acentuada(v[p]) && !pontuacaoComum(v[p])) ||
                (p + 1 < novo && minuscula(v[p]) && maiuscula(v[p + 1])) ||
                ((v[p] != '\'' || deCodigo) && abreSemFechar(v, p, texto));
    return outro && pareceTexto(v, novo, texto, terminado, minimo) ? novo : inicio;
}

// ---- Lines between control bytes -------------------------------------------------------------

// How far from a found line the short lines beside it are looked for.
constexpr std::int64_t kAlcanceDaCadeia = 512;

// A byte that starts or ends a line of a script between control bytes: neither zero nor text.
constexpr bool controle(unsigned char c) {
    return c != 0 && !textoSimples(c);
}

// Whether [inicio, fim) is a short line: from a byte that a text starts with, the minimum and
// less than twice it (the scan judged the longer ones), and read as a text that padding ends.
bool linhaCurta(const Vista& v, std::int64_t inicio, std::int64_t fim, int minimo) {
    return fim - inicio >= minimo && fim - inicio < 2 * minimo && inicioSimples(v[inicio]) &&
           v[fim - 1] != ' ' && pareceTexto(v, inicio, fim, true, minimo);
}

// ---- The catalogue's control codes -----------------------------------------------------------

// Bytes [inicio, fim) of a view that a control code takes inside a run.
struct Faixa {
    std::int64_t inicio, fim;
};

// The catalogue's codes of one kind, as the scan looks them up. A run goes on across a code
// between its readable units, and may end with one; only a byte that no unit reads is looked up.
class CodigosDoTipo {
public:
    CodigosDoTipo() = default;
    CodigosDoTipo(const funcoes::CodigosDeControle& codigos, std::uint8_t tipo) {
        if (!codigos.ativa()) return;
        for (const funcoes::CodigoDeControle& c : codigos.lista()) {
            if (!c.de(tipo)) continue;
            lista_.push_back(c.bytes);
            primeiro_[static_cast<unsigned char>(c.bytes.front())] = true;
            for (char b : c.bytes)
                contido_[static_cast<unsigned char>(b)] = true;
        }
    }

    bool vazio() const { return lista_.empty(); }
    // Whether a run may hold the byte `c` inside a code.
    bool contem(unsigned char c) const { return contido_[c]; }

    // The bytes of the longest code at `p`: 0 for none, -1 when the view may end inside one.
    int em(const Vista& v, std::int64_t p) const {
        if (p >= v.fim) return v.fimDoTrecho ? 0 : -1;
        if (!primeiro_[v[p]]) return 0;
        int achado = 0;
        for (const std::string& c : lista_) {
            const auto n = static_cast<std::int64_t>(c.size());
            const std::int64_t ate = std::min(p + n, v.fim);
            if (!std::equal(c.begin(), c.begin() + (ate - p), v.bytes + (p - v.inicio),
                            [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }))
                continue;
            if (ate < p + n) {
                if (!v.fimDoTrecho) return -1;  // its end is past the view
                continue;
            }
            achado = std::max(achado, static_cast<int>(n));
        }
        return achado;
    }

    // The bytes of the longest code that ends just before `p` and starts at `desde` or after;
    // 0 for none.
    int antes(const Vista& v, std::int64_t p, std::int64_t desde) const {
        int achado = 0;
        for (const std::string& c : lista_) {
            const auto n = static_cast<std::int64_t>(c.size());
            if (p - n < desde || n <= achado) continue;
            if (std::equal(c.begin(), c.end(), v.bytes + (p - n - v.inicio),
                           [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }))
                achado = static_cast<int>(n);
        }
        return achado;
    }

private:
    std::vector<std::string> lista_;
    std::array<bool, 256> primeiro_{};  // of some code
    std::array<bool, 256> contido_{};   // in some code
};

// What a scan of each kind goes by.
struct Regras {
    int minimoSimples, minimoDuplo;
    CodigosDoTipo codigosSimples, codigosDuplo;
    // The data bytes before it are a disc's system area (none when only a volume's files are
    // scanned): a disc keeps its licence text there, never the game's.
    std::int64_t fimDaAreaDoSistema;
};

// ---- The double-byte kind --------------------------------------------------------------------

// A value for every pair of bytes, looked up by the pair. Most lead bytes give the same row of
// values as many others (none, or any second byte of the table's range), so each distinct row
// is kept once: a few kilobytes, that stay in the core's first cache where one value for each
// of the 65,536 pairs would not.
template <typename Valor>
class TabelaDePares {
public:
    template <typename Funcao>
    explicit TabelaDePares(Funcao&& valor) {
        for (unsigned lider = 0; lider < 256; ++lider) {
            std::array<Valor, 256> linha;
            for (unsigned segundo = 0; segundo < 256; ++segundo)
                linha[segundo] =
                    valor(static_cast<unsigned char>(lider), static_cast<unsigned char>(segundo));
            std::size_t k = 0;
            while (k < linhas_.size() &&
                   !std::equal(linha.begin(), linha.end(), linhas_.begin() + k))
                k += 256;
            if (k == linhas_.size()) linhas_.insert(linhas_.end(), linha.begin(), linha.end());
            inicioDa_[lider] = static_cast<std::uint32_t>(k);
        }
    }
    Valor operator()(unsigned char lider, unsigned char segundo) const {
        return linhas_[inicioDa_[lider] + segundo];
    }

private:
    std::array<std::uint32_t, 256> inicioDa_{};  // where each lead byte's row starts
    std::vector<Valor> linhas_;                  // the distinct rows, one after another
};

// The bytes of the readable unit at every pair of bytes (funcoes::unidadeLegivel), at hand.
const TabelaDePares<std::uint8_t>& unidades() {
    static const TabelaDePares<std::uint8_t> tabela([](unsigned char lider, unsigned char segundo) {
        return static_cast<std::uint8_t>(funcoes::unidadeLegivel(lider, segundo));
    });
    return tabela;
}

// The lead and second bytes of a Shift-JIS pair that a game may show: the symbols, full-width
// forms, kana, Greek and Cyrillic (0x81..0x84) and the kanji of both levels.
constexpr bool liderLargo(unsigned char c) {
    return (c >= 0x81 && c <= 0x84) || (c >= 0x88 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}
constexpr bool segundoByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// What a unit of the double-byte kind is to the scan, at every pair of bytes.
enum Unidade : std::uint8_t {
    kNenhuma = 0,
    kByteUnico = 1,  // the line and page breaks and the space
    kNomeado = 2,    // a pair that the display decoder names (funcoes::unidadeLegivel)
    kLargo = 3,      // any other pair of the table above: kanji, punctuation, full-width forms
};
const TabelaDePares<Unidade>& unidadesLargas() {
    static const TabelaDePares<Unidade> tabela([](unsigned char lider, unsigned char segundo) {
        const std::size_t legivel = funcoes::unidadeLegivel(lider, segundo);
        return legivel == 1                                ? kByteUnico
               : legivel == 2                              ? kNomeado
               : liderLargo(lider) && segundoByte(segundo) ? kLargo
                                                           : kNenhuma;
    });
    return tabela;
}
constexpr std::size_t bytesDa(Unidade u) {
    return u == kNenhuma ? 0 : u == kByteUnico ? 1 : 2;
}

// A byte that a readable unit may start with.
constexpr bool inicioDeUnidade(unsigned char c) {
    return liderLargo(c) || c == 0x0A || c == 0x0B || c == 0x20;
}

// A byte that no readable unit of the double-byte kind holds, as lead or second byte: a run
// never goes on across it.
constexpr bool quebraDupla(unsigned char c) {
    return !(c == 0x0A || c == 0x0B || c == 0x20 || segundoByte(c));
}

// ---- What is no game text --------------------------------------------------------------------

// Units of a run [p, p + n) of the kind `tipo`: a byte, or a pair in the double-byte kind.
template <typename Funcao>
void paraCadaUnidade(const unsigned char* p, std::size_t n, std::uint8_t tipo, Funcao&& f) {
    for (std::size_t k = 0; k < n;) {
        const std::size_t u = tipo == 1 && p[k] >= 0x80 && k + 1 < n ? 2 : 1;
        if (p[k] != ' ') f(u == 2 ? p[k] << 8 | p[k + 1] : p[k]);
        k += u;
    }
}

// Whether a text is runs of a few units, as the pixels of an image are when they read as text
// (a colour of 8 bits that is a letter, two of 4 bits, one of 16 bits as its two bytes): six
// units or more, half of them the same as one of the two before, or four or more, three
// quarters of them. Game text seldom is but for a cry ("Ahhhhh!"), which goes with them: such
// finds are dropped.
bool repetitivo(const unsigned char* p, std::size_t n, std::uint8_t tipo) {
    std::size_t unidades = 0, repetidas = 0;
    unsigned antes = ~0u, anterior = ~0u;
    paraCadaUnidade(p, n, tipo, [&](unsigned u) {
        ++unidades;
        if (u == antes || u == anterior) ++repetidas;
        anterior = antes, antes = u;
    });
    return (unidades >= 6 && 2 * repetidas >= unidades) ||
           (unidades >= 4 && 4 * repetidas >= 3 * unidades);
}

// Whether a single-byte text is a message to the developer rather than to the player: a path
// (a backslash, or a name from a slash with another slash after it), a source or object file's
// name, an identifier's marks (`__`, `::`, `->`), or a printf conversion that shows an address
// or a hexadecimal value, or that brackets or an equals sign hold (`%s(%d)`, `[%d]`, `=%d`),
// or a source line's number ("line %d").
// The plain `%d` and `%s` of a game's own messages ("HP: %d", "%s obtained %s!") stay text.
bool depuracao(std::string_view t) {
    if (t.find('\\') != t.npos || t.find("__") != t.npos || t.find("::") != t.npos ||
        t.find("->") != t.npos)
        return true;
    const auto palavraDeArquivo = [](unsigned char c) {
        return letra(c) || digito(c) || c == '_' || c == '-';
    };
    for (std::size_t k = 0; k < t.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(t[k]);
        if (c == '/' && (k == 0 || t[k - 1] == ' ') && k + 1 < t.size() && letra(t[k + 1]) &&
            t.find('/', k + 1) < t.find(' ', k + 1))
            return true;
        if (c == '.' && k > 0 && palavraDeArquivo(t[k - 1])) {
            static const std::string_view kExtensoes[] = {"c",   "h",   "cpp", "cc",  "s",
                                                           "asm", "obj", "o",   "lib", "a"};
            std::size_t fim = k + 1;
            std::string extensao;
            for (; fim < t.size() && letra(t[fim]); ++fim)
                extensao += static_cast<char>(t[fim] | 0x20);
            if ((fim == t.size() || !palavraDeArquivo(t[fim])) &&
                std::find(std::begin(kExtensoes), std::end(kExtensoes), extensao) !=
                    std::end(kExtensoes))
                return true;
        }
        if (c != '%') continue;
        std::size_t fim = k + 1;
        while (fim < t.size() && (std::strchr("-+ #0", t[fim]) || digito(t[fim])))
            ++fim;
        while (fim < t.size() && (t[fim] == 'l' || t[fim] == 'h'))
            ++fim;
        if (fim == t.size() || !std::strchr("diuxXpscf", t[fim])) continue;
        const char antes = k > 0 ? t[k - 1] : ' ', depois = fim + 1 < t.size() ? t[fim + 1] : ' ';
        if (std::strchr("xXp", t[fim]) || std::strchr("([=", antes) || std::strchr(")]", depois))
            return true;
        if (k >= 5 && (t.substr(k - 5, 5) == "line " || t.substr(k - 5, 5) == "Line "))
            return true;  // the line of a source file
    }
    return false;
}

// Whether a find is text for the player, by what it reads (its place is judged where the finds
// are handed over).
bool provavel(const Achado& a) {
    return a.tipo == 1 || !depuracao(std::string_view(a.bytes).substr(0, a.bytesDoTexto));
}

// ---- Scanning a block ------------------------------------------------------------------------

// Bit masks of 64 bytes of a view, bit k for byte k: single-byte text bytes, and lead bytes of
// the double-byte kind. Whole words of them let a scan pass over noise without a branch per
// byte; the view keeps three words of readable bytes past its end for them (a word's mask may
// read the two bytes after it).
constexpr std::int64_t kPalavra = 64;

// The classes of 64 bytes that single-byte text is read by, as masks: text (printable and line
// breaks), small and capital letters, small and capital accented letters, and what may follow
// a word that ends in an accented letter (a zero, a space, a sentence mark). `Bits` is a word's
// mask, or a lane of them (OitoPalavras) where the masks of words are worked on together.
template <typename Bits>
struct ClassesEm {
    Bits texto{}, minusculas{}, maiusculas{}, acentosMinusculos{}, acentosMaiusculos{}, fins{},
        zeros{}, espacos{};
};
using Classes = ClassesEm<std::uint64_t>;

#if defined(__SSE2__)
template <typename Classe>
std::uint64_t mascara(const unsigned char* p, Classe&& classe) {
    const auto de16 = [&](int k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        return std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(classe(b))));
    };
    return de16(0) | de16(16) << 16 | de16(32) << 32 | de16(48) << 48;
}
__m128i igual(__m128i b, int byte) {
    return _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(byte)));
}
inline Classes classesDeTextoSse2(const unsigned char* p) {
    const auto constante = [](int b) { return _mm_set1_epi8(static_cast<char>(b)); };
    std::uint64_t texto = 0, letras = 0, bit5 = 0, alto = 0, sinais = 0, fins = 0, zeros = 0,
                  espacos = 0;
    for (int k = 0; k < kPalavra; k += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const auto bits = [k](__m128i m) {
            return std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(m))) << k;
        };
        // As signed bytes, 0x20..0x7E are those above 0x1F and below 0x7F; 0x0A and 0x0B are
        // 0x0B with their lowest bit set.
        texto |= bits(_mm_or_si128(
            _mm_and_si128(_mm_cmpgt_epi8(b, constante(0x1F)), _mm_cmplt_epi8(b, constante(0x7F))),
            _mm_cmpeq_epi8(_mm_or_si128(b, constante(0x01)), constante(0x0B))));
        const __m128i baixa = _mm_or_si128(b, constante(0x20));
        letras |= bits(_mm_and_si128(_mm_cmpgt_epi8(baixa, constante('a' - 1)),
                                     _mm_cmplt_epi8(baixa, constante('z' + 1))));
        // Bit 5 of a letter or an accented letter is that of the small ones; bits 7 and 6
        // are those of À..ÿ. Shifted by lanes of 16 bits, each byte's bit goes to its top.
        bit5 |= bits(_mm_slli_epi16(b, 2));
        alto |= bits(b) & bits(_mm_slli_epi16(b, 1));
        sinais |= bits(_mm_cmpeq_epi8(_mm_and_si128(b, constante(0xDF)), constante(0xD7)));  // × ÷
        // A zero, a space or a sentence mark: ' ' '!', ',' '.', ':' ';' with a bit set.
        const __m128i zero = _mm_cmpeq_epi8(b, _mm_setzero_si128());
        const __m128i espaco = _mm_cmpeq_epi8(b, constante(' '));
        zeros |= bits(zero);
        espacos |= bits(espaco);
        const __m128i fim = _mm_or_si128(
            _mm_or_si128(zero, _mm_cmpeq_epi8(b, constante('?'))),
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(b, constante(0x01)), constante('!')),
                         _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(b, constante(0x02)), constante('.')),
                                      _mm_cmpeq_epi8(_mm_or_si128(b, constante(0x01)), constante(';')))));
        fins |= bits(fim);
    }
    const std::uint64_t acentos = alto & ~sinais;
    return {texto, letras & bit5, letras & ~bit5, acentos & bit5, acentos & ~bit5, fins, zeros,
            espacos};
}
// The same, 32 bytes at a time, on processors that have AVX2.
#define REMENDO_AVX2 __attribute__((target("avx2")))
REMENDO_AVX2 inline __m256i constante256(int b) {
    return _mm256_set1_epi8(static_cast<char>(b));
}
REMENDO_AVX2 inline __m256i igual256(__m256i a, int b) {
    return _mm256_cmpeq_epi8(a, constante256(b));
}
REMENDO_AVX2 inline std::uint64_t bits256(__m256i m, int k) {
    return std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(m))) << k;
}
REMENDO_AVX2 inline Classes classesDeTextoAvx2(const unsigned char* p) {
    std::uint64_t texto = 0, letras = 0, bit5 = 0, alto = 0, sinais = 0, fins = 0, zeros = 0,
                  espacos = 0;
    for (int k = 0; k < kPalavra; k += 32) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
        texto |= bits256(_mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi8(b, constante256(0x1F)),
                                                          _mm256_cmpgt_epi8(constante256(0x7F), b)),
                                         igual256(_mm256_or_si256(b, constante256(0x01)), 0x0B)),
                         k);
        const __m256i baixa = _mm256_or_si256(b, constante256(0x20));
        letras |= bits256(_mm256_and_si256(_mm256_cmpgt_epi8(baixa, constante256('a' - 1)),
                                           _mm256_cmpgt_epi8(constante256('z' + 1), baixa)),
                          k);
        bit5 |= bits256(_mm256_slli_epi16(b, 2), k);
        alto |= bits256(b, k) & bits256(_mm256_slli_epi16(b, 1), k);
        sinais |= bits256(igual256(_mm256_and_si256(b, constante256(0xDF)), 0xD7), k);
        const __m256i zero = igual256(b, 0), espaco = igual256(b, ' ');
        zeros |= bits256(zero, k);
        espacos |= bits256(espaco, k);
        const __m256i fim = _mm256_or_si256(
            _mm256_or_si256(zero, igual256(b, '?')),
            _mm256_or_si256(igual256(_mm256_or_si256(b, constante256(0x01)), '!'),
                            _mm256_or_si256(igual256(_mm256_or_si256(b, constante256(0x02)), '.'),
                                            igual256(_mm256_or_si256(b, constante256(0x01)), ';'))));
        fins |= bits256(fim, k);
    }
    const std::uint64_t acentos = alto & ~sinais;
    return {texto, letras & bit5, letras & ~bit5, acentos & bit5, acentos & ~bit5, fins, zeros,
            espacos};
}
// The same, all 64 bytes at once into masks, on processors that have AVX-512 for bytes.
#define REMENDO_AVX512 __attribute__((target("avx512f,avx512bw")))
REMENDO_AVX512 inline __m512i constante512(int b) {
    return _mm512_set1_epi8(static_cast<char>(b));
}
REMENDO_AVX512 inline std::uint64_t igual512(__m512i a, int b) {
    return _mm512_cmpeq_epi8_mask(a, constante512(b));
}
// The bytes from `de` to `de + n - 1`.
REMENDO_AVX512 inline std::uint64_t entre512(__m512i b, int de, int n) {
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(b, constante512(de)), constante512(n));
}
REMENDO_AVX512 inline Classes classesDeTextoAvx512(const unsigned char* p) {
    const __m512i b = _mm512_loadu_si512(p);
    const std::uint64_t texto = entre512(b, 0x20, 0x5F) | entre512(b, 0x0A, 2);
    const std::uint64_t letras = entre512(_mm512_or_si512(b, constante512(0x20)), 'a', 26);
    const std::uint64_t bit5 = _mm512_test_epi8_mask(b, constante512(0x20));
    const std::uint64_t acentos =
        _mm512_cmpge_epu8_mask(b, constante512(0xC0)) &
        ~igual512(_mm512_and_si512(b, constante512(0xDF)), 0xD7);  // but × ÷
    const std::uint64_t zeros = _mm512_testn_epi8_mask(b, b), espacos = igual512(b, ' ');
    const std::uint64_t fins = zeros | espacos | igual512(b, '?') | igual512(b, '!') |
                               igual512(_mm512_or_si512(b, constante512(0x02)), '.') |
                               igual512(_mm512_or_si512(b, constante512(0x01)), ';');
    return {texto, letras & bit5, letras & ~bit5, acentos & bit5, acentos & ~bit5, fins, zeros,
            espacos};
}
REMENDO_AVX512 std::uint64_t mascaraDeLideresAvx512(const unsigned char* p) {
    return entre512(_mm512_loadu_si512(p), 0x81, 3);
}
REMENDO_AVX512 std::uint64_t mascaraDeLideresQueSeguemAvx512(const unsigned char* p) {
    const __m512i segundo = _mm512_loadu_si512(p + 1), depois = _mm512_loadu_si512(p + 2);
    return entre512(_mm512_loadu_si512(p), 0x81, 3) & entre512(segundo, 0x40, 0xBD) &
           ~igual512(segundo, 0x7F) &
           (entre512(depois, 0x81, 4) | entre512(depois, 0x88, 0x18) |
            entre512(depois, 0xE0, 0x10) | entre512(depois, 0x0A, 2) | igual512(depois, 0x20));
}
std::uint64_t mascaraDeLideresSse2(const unsigned char* p) {
    return mascara(p, [](__m128i b) {
        return _mm_or_si128(igual(b, 0x81), _mm_or_si128(igual(b, 0x82), igual(b, 0x83)));
    });
}
// The bytes from `de` to `de + n - 1`.
__m128i entre(__m128i b, int de, int n) {
    const __m128i x = _mm_sub_epi8(b, _mm_set1_epi8(static_cast<char>(de)));
    return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(static_cast<char>(n - 1))), x);
}
std::uint64_t mascaraDeLideresQueSeguemSse2(const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int k = 0; k < kPalavra; k += 16) {
        const auto carrega = [&](int d) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + d));
        };
        const __m128i segundo = carrega(1), depois = carrega(2);
        const __m128i inicio = _mm_or_si128(
            _mm_or_si128(entre(depois, 0x81, 4), entre(depois, 0x88, 0x18)),
            _mm_or_si128(entre(depois, 0xE0, 0x10),
                         _mm_or_si128(entre(depois, 0x0A, 2), igual(depois, 0x20))));
        const __m128i todos = _mm_and_si128(
            _mm_and_si128(entre(carrega(0), 0x81, 3),
                          _mm_andnot_si128(igual(segundo, 0x7F), entre(segundo, 0x40, 0xBD))),
            inicio);
        bits |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(todos))) << k;
    }
    return bits;
}
#endif
using ClassesDe = Classes (*)(const unsigned char*);
using MascaraDe = std::uint64_t (*)(const unsigned char*);

// The same a byte at a time, on any processor.
template <typename Classe>
std::uint64_t mascaraPorByte(const unsigned char* p, Classe&& classe) {
    std::uint64_t bits = 0;
    for (int k = 0; k < kPalavra; ++k)
        bits |= std::uint64_t(classe(p[k])) << k;
    return bits;
}
// The classes of a byte value, a bit each in the order of Classes.
enum BitDeClasse : std::uint8_t {
    kTexto = 1,
    kMinuscula = 2,
    kMaiuscula = 4,
    kAcentoMinusculo = 8,
    kAcentoMaiusculo = 16,
    kFim = 32,
    kZero = 64,
    kEspaco = 128,
};
constexpr std::uint8_t classesDoByte(unsigned char b) {
    return (textoSimples(b) ? kTexto : 0) | (minuscula(b) ? kMinuscula : 0) |
           (maiuscula(b) ? kMaiuscula : 0) | (acentuada(b) && b >= 0xE0 ? kAcentoMinusculo : 0) |
           (acentuada(b) && b < 0xE0 ? kAcentoMaiusculo : 0) |
           (b == 0 || b == ' ' || fimDeFrase(b) ? kFim : 0) | (b == 0 ? kZero : 0) |
           (b == ' ' ? kEspaco : 0);
}
alignas(64) constexpr std::array<std::uint8_t, 256> kClassesDosBytes = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < t.size(); ++b)
        t[b] = classesDoByte(static_cast<unsigned char>(b));
    return t;
}();

Classes classesDeTextoEscalar(const unsigned char* p) {
    Classes c;
    for (int k = 0; k < kPalavra; ++k) {
        const std::uint8_t b = kClassesDosBytes[p[k]];
        const auto bit = [&](std::uint8_t classe) { return std::uint64_t{(b & classe) != 0} << k; };
        c.texto |= bit(kTexto), c.minusculas |= bit(kMinuscula), c.maiusculas |= bit(kMaiuscula);
        c.acentosMinusculos |= bit(kAcentoMinusculo), c.acentosMaiusculos |= bit(kAcentoMaiusculo);
        c.fins |= bit(kFim), c.zeros |= bit(kZero), c.espacos |= bit(kEspaco);
    }
    return c;
}
#if defined(__SSE2__)
// The same by the table of classes, 64 bytes looked up at once, on processors that have the
// AVX-512 byte permutes (VBMI).
#define REMENDO_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512cd,avx512vbmi")))
REMENDO_AVX512VBMI inline std::uint64_t comClasse(__m512i classes, std::uint8_t classe) {
    return _mm512_test_epi8_mask(classes, _mm512_set1_epi8(static_cast<char>(classe)));
}
// A table of 256 bytes in four vectors, to look 64 bytes up in at once.
struct TabelaDeBytes {
    __m512i partes[4];
};
REMENDO_AVX512VBMI inline TabelaDeBytes tabelaDeBytes(const std::array<std::uint8_t, 256>& t) {
    return {{_mm512_load_si512(t.data()), _mm512_load_si512(t.data() + 64),
             _mm512_load_si512(t.data() + 128), _mm512_load_si512(t.data() + 192)}};
}
// The entry of the table at each byte of `b`. The permutes read the low 7 bits of each byte;
// its top bit picks the half of the table.
REMENDO_AVX512VBMI inline __m512i pelaTabela(const TabelaDeBytes& t, __m512i b) {
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(b),
                                  _mm512_permutex2var_epi8(t.partes[0], b, t.partes[1]),
                                  _mm512_permutex2var_epi8(t.partes[2], b, t.partes[3]));
}
REMENDO_AVX512VBMI inline Classes classesDeTextoVbmi(const unsigned char* p) {
    const __m512i c = pelaTabela(tabelaDeBytes(kClassesDosBytes), _mm512_loadu_si512(p));
    return {comClasse(c, kTexto),
            comClasse(c, kMinuscula),
            comClasse(c, kMaiuscula),
            comClasse(c, kAcentoMinusculo),
            comClasse(c, kAcentoMaiusculo),
            comClasse(c, kFim),
            comClasse(c, kZero),
            comClasse(c, kEspaco)};
}
// What the double-byte kind's leads that a unit follows are made of: a lead byte, a byte that
// may end its pair and a byte that a unit may start with, as bits of a byte value.
enum BitDeDuplo : std::uint8_t { kLider = 1, kSegundo = 2, kInicioDeUnidade = 4 };
alignas(64) constexpr std::array<std::uint8_t, 256> kClassesDuplas = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < t.size(); ++b) {
        const auto c = static_cast<unsigned char>(b);
        t[b] = static_cast<std::uint8_t>((c >= 0x81 && c <= 0x83 ? kLider : 0) |
                                         (segundoByte(c) ? kSegundo : 0) |
                                         (inicioDeUnidade(c) ? kInicioDeUnidade : 0));
    }
    return t;
}();
// Those leads in each of `n` words, by the table: one look-up a word, the bits of the two bytes
// after a lead taken from the word's classes and the next word's.
REMENDO_AVX512VBMI void lideresQueSeguemVbmi(const unsigned char* bytes, std::uint64_t* mascaras,
                                             std::size_t n) {
    const TabelaDeBytes t = tabelaDeBytes(kClassesDuplas);
    __m512i c = pelaTabela(t, _mm512_loadu_si512(bytes));
    for (std::size_t k = 0; k < n; ++k) {
        const __m512i seguinte = pelaTabela(t, _mm512_loadu_si512(bytes + (k + 1) * kPalavra));
        const std::uint64_t segundos = comClasse(c, kSegundo) >> 1 | comClasse(seguinte, kSegundo)
                                                                         << (kPalavra - 1);
        const std::uint64_t inicios = comClasse(c, kInicioDeUnidade) >> 2 |
                                      comClasse(seguinte, kInicioDeUnidade) << (kPalavra - 2);
        mascaras[k] = comClasse(c, kLider) & segundos & inicios;
        c = seguinte;
    }
}
#endif
std::uint64_t mascaraDeLideresEscalar(const unsigned char* p) {
    return mascaraPorByte(p, [](unsigned char c) { return c >= 0x81 && c <= 0x83; });
}
std::uint64_t mascaraDeLideresQueSeguemEscalar(const unsigned char* p) {
    std::uint64_t bits = 0;
    for (int k = 0; k < kPalavra; ++k)
        bits |= std::uint64_t(p[k] >= 0x81 && p[k] <= 0x83 && segundoByte(p[k + 1]) &&
                              inicioDeUnidade(p[k + 2]))
                << k;
    return bits;
}

// The masks' rules below are templates for a word's bits and for eight words' (OitoPalavras),
// and only functions built for AVX-512 use the latter, inlined: how the ABI would pass them by
// value never matters, and the compiler's note on it (-Wpsabi) is left out.
#pragma GCC diagnostic ignored "-Wpsabi"
// The bits where `largura` set bits of `x` begin, the width doubling up to it.
template <typename Bits>
[[gnu::always_inline]] constexpr Bits seguidos(Bits x, int largura) {
    int feita = 1;
    for (; 2 * feita <= largura; feita *= 2)
        x &= x >> feita;
    return x & x >> (largura - feita);
}

// The bits of the first `n` bytes of a word.
constexpr std::uint64_t primeiros(std::int64_t n) {
    return n >= kPalavra ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// What the rules of the masks below need of a word's bits beyond the operators, for one word
// (std::uint64_t) and, with AVX-512, for eight at once in the lanes of a vector. The rules take
// them as pointers (`Operacoes`) so that they are inlined only into a function built for the
// vectors they use.
[[gnu::always_inline]] inline std::uint64_t unsNoTopo(std::uint64_t x) {
    return static_cast<std::uint64_t>(std::countl_one(x));
}
[[gnu::always_inline]] inline std::uint64_t unsNaBase(std::uint64_t x) {
    return static_cast<std::uint64_t>(std::countr_one(x));
}
// `x` shifted right by `n`, nothing left of it from 64 on.
[[gnu::always_inline]] inline std::uint64_t paraBaixo(std::uint64_t x, std::uint64_t n) {
    return n >= kPalavra ? 0 : x >> n;
}
// All bits where `condicao` holds, none where it does not.
[[gnu::always_inline]] inline std::uint64_t todosSe(bool condicao) {
    return std::uint64_t{0} - condicao;
}
[[gnu::always_inline]] inline std::uint64_t umBitPorPalavra(std::uint64_t b) {  // bit 0: any
    return b != 0;
}
#if defined(__SSE2__)
// Eight words' bits, one in each lane.
typedef std::uint64_t OitoPalavras __attribute__((vector_size(64)));
typedef std::int64_t OitoCondicoes __attribute__((vector_size(64)));
#define REMENDO_AVX512CD __attribute__((target("avx512f,avx512bw,avx512cd")))
REMENDO_AVX512CD inline OitoPalavras unsNoTopo(OitoPalavras x) {
    return reinterpret_cast<OitoPalavras>(_mm512_lzcnt_epi64(reinterpret_cast<__m512i>(~x)));
}
REMENDO_AVX512CD inline OitoPalavras unsNaBase(OitoPalavras x) {
    const OitoPalavras base = x & ~(x + 1);  // the ones below the first zero
    return 64 - reinterpret_cast<OitoPalavras>(_mm512_lzcnt_epi64(reinterpret_cast<__m512i>(base)));
}
REMENDO_AVX512CD inline OitoPalavras paraBaixo(OitoPalavras x, OitoPalavras n) {
    return reinterpret_cast<OitoPalavras>(
        _mm512_maskz_srlv_epi64(0xFF, reinterpret_cast<__m512i>(x), reinterpret_cast<__m512i>(n)));
}
[[gnu::always_inline]] inline OitoPalavras todosSe(OitoCondicoes condicao) {
    return reinterpret_cast<OitoPalavras>(condicao);
}
// Bits 0..7: the lanes that have any.
REMENDO_AVX512CD inline std::uint64_t umBitPorPalavra(OitoPalavras b) {
    const auto v = reinterpret_cast<__m512i>(b);
    return _mm512_test_epi64_mask(v, v);
}
#endif
template <typename Bits>
struct Operacoes {
    static constexpr Bits (*unsNoTopo)(Bits) = descoberta::unsNoTopo;
    static constexpr Bits (*unsNaBase)(Bits) = descoberta::unsNaBase;
    static constexpr Bits (*paraBaixo)(Bits, Bits) = descoberta::paraBaixo;
    static constexpr std::uint64_t (*umBitPorPalavra)(Bits) = descoberta::umBitPorPalavra;
};

// The masks from `p` as one value: a word's, or a lane of eight words'.
template <typename Bits>
[[gnu::always_inline]] inline Bits carrega(const std::uint64_t* p) {
    Bits b;
    std::memcpy(&b, p, sizeof b);
    return b;
}
template <typename Bits>
[[gnu::always_inline]] inline void guarda(std::uint64_t* p, Bits b) {
    std::memcpy(p, &b, sizeof b);
}

// The single-byte text bits of a word (or of a lane of words), by its classes and its
// neighbours': its printable bytes, and the accented letters inside a word or at its end. A
// small one comes after a letter and before a small letter (or a small one before a small
// letter), a capital between capitals, as in a word; either may end a word after a letter of
// its case. Beside them, in `termino`, the bytes that a run ending there would be ended by
// padding at: a space, or a byte before a zero.
template <typename Bits>
[[gnu::always_inline]] inline void bitsDeTexto(const ClassesEm<Bits>& antes,
                                               const ClassesEm<Bits>& atual,
                                               const ClassesEm<Bits>& depois, Bits& mascara,
                                               Bits& termino) {
    // Bit i of each: the class of byte i - d, and of byte i + d. Every lambda that a lane of
    // words goes through is inlined, even unoptimized: called, it would take the lane by the
    // plain ABI from a caller built for AVX-512.
    const auto antesDe = [&](Bits ClassesEm<Bits>::*campo, int d) __attribute__((always_inline)) {
        return atual.*campo << d | antes.*campo >> (kPalavra - d);
    };
    const auto depoisDe = [&](Bits ClassesEm<Bits>::*campo, int d) __attribute__((always_inline)) {
        return atual.*campo >> d | depois.*campo << (kPalavra - d);
    };
    using C = ClassesEm<Bits>;
    termino = atual.espacos | depoisDe(&C::zeros, 1);
    const Bits letraAntes = antesDe(&C::minusculas, 1) | antesDe(&C::maiusculas, 1);
    const Bits acentoAntes = antesDe(&C::acentosMinusculos, 1) | antesDe(&C::acentosMaiusculos, 1);
    const Bits letras2Antes = antesDe(&C::minusculas, 2) | antesDe(&C::maiusculas, 2);
    const Bits fim = depoisDe(&C::fins, 1);
    const Bits minuscula =
        (letraAntes | (acentoAntes & letras2Antes)) &
        (depoisDe(&C::minusculas, 1) |
         (depoisDe(&C::acentosMinusculos, 1) & depoisDe(&C::minusculas, 2)) | (letraAntes & fim));
    const Bits maiusculaAntes = antesDe(&C::maiusculas, 1);
    const Bits maiuscula =
        (maiusculaAntes | (antesDe(&C::acentosMaiusculos, 1) & antesDe(&C::maiusculas, 2))) &
        (depoisDe(&C::maiusculas, 1) |
         (depoisDe(&C::acentosMaiusculos, 1) & depoisDe(&C::maiusculas, 2)) |
         (maiusculaAntes & fim));
    mascara =
        atual.texto | (atual.acentosMinusculos & minuscula) | (atual.acentosMaiusculos & maiuscula);
}

// Words past the last that the arrays of masks keep, as zeros: a lane of words read from the
// last one on stays in them.
constexpr std::size_t kPalavrasDeFolga = 16;

// Calls `f` with each field of `a` and the same field of `b`.
template <typename A, typename B, typename Funcao>
[[gnu::always_inline]] inline void emCadaCampo(A& a, B& b, Funcao&& f) {
    f(a.texto, b.texto), f(a.minusculas, b.minusculas), f(a.maiusculas, b.maiusculas);
    f(a.acentosMinusculos, b.acentosMinusculos), f(a.acentosMaiusculos, b.acentosMaiusculos);
    f(a.fins, b.fins), f(a.zeros, b.zeros), f(a.espacos, b.espacos);
}

// The classes of a batch of kLote words (and of the words beside them) in arrays of a field
// each, for the masks' rules to read `Bits` at a time.
constexpr std::size_t kLote = 64;
template <typename Bits>
using LoteDeClasses =
    ClassesEm<std::array<std::uint64_t, kLote + sizeof(Bits) / sizeof(std::uint64_t) + 1>>;
// Where a path works out the classes of eight words at once: those of the eight from `bytes`
// into [i, i + 8) of each field of the batch.
template <typename Bits>
using OitoClassesDe = void (*)(const unsigned char* bytes, LoteDeClasses<Bits>& lote,
                               std::size_t i);

#if defined(__SSE2__)
// The same for eight words at once, on processors that have GFNI too. The classes of a word's
// bytes, byte by byte, are turned into a mask per class by one affine transform of GF(2) (it
// moves bit k of each of eight bytes into byte k, as a transpose of 8 by 8 bits) and one byte
// permute; the eight words' masks are then transposed so that each class is one vector.
#define REMENDO_AVX512GFNI __attribute__((target("avx512f,avx512bw,avx512cd,avx512vbmi,gfni")))
alignas(64) constexpr std::array<std::uint8_t, 64> kIndicesDeBytes = [] {
    std::array<std::uint8_t, 64> t{};  // each group of 8 bytes in reverse
    for (unsigned k = 0; k < t.size(); ++k)
        t[k] = static_cast<std::uint8_t>((k & ~7u) | (7 - k % 8));
    return t;
}();
alignas(64) constexpr std::array<std::uint8_t, 64> kIndicesDasClasses = [] {
    std::array<std::uint8_t, 64> t{};  // byte 8c + g from byte 8g + c
    for (unsigned k = 0; k < t.size(); ++k)
        t[k] = static_cast<std::uint8_t>(8 * (k % 8) + k / 8);
    return t;
}();
template <typename Bits>
REMENDO_AVX512GFNI inline void oitoClassesGfni(const unsigned char* p, LoteDeClasses<Bits>& lote,
                                               std::size_t i) {
    const TabelaDeBytes t = tabelaDeBytes(kClassesDosBytes);
    const __m512i inverte = _mm512_load_si512(kIndicesDeBytes.data());
    const __m512i junta = _mm512_load_si512(kIndicesDasClasses.data());
    // Byte k of each group of 8: the bit 1 << k that the transform picks of each byte.
    const __m512i bit = _mm512_set1_epi64(0x8040201008040201);
    __m512i palavras[8];
    for (int w = 0; w < 8; ++w) {
        // The transform reads a group's bytes from its last to its first: they go in reversed.
        const __m512i b = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, inverte,
                                                        _mm512_loadu_si512(p + w * kPalavra));
        const __m512i c = pelaTabela(t, b);
        // Group g, byte k: bit k of the classes of the group's 8 bytes; then class k's mask.
        palavras[w] = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, junta,
                                                    _mm512_gf2p8affine_epi64_epi8(bit, c, 0));
    }
    // Eight words of eight classes, transposed: class k of word w to lane w of classe[k].
    __m512i pares[8], quartetos[8], classe[8];
    for (int w = 0; w < 8; w += 2) {
        pares[w] = _mm512_maskz_unpacklo_epi64(0xFF, palavras[w], palavras[w + 1]);
        pares[w + 1] = _mm512_maskz_unpackhi_epi64(0xFF, palavras[w], palavras[w + 1]);
    }
    for (int w = 0; w < 8; w += 4)
        for (int k = 0; k < 2; ++k) {
            quartetos[w + k] =
                _mm512_maskz_shuffle_i64x2(0xFF, pares[w + k], pares[w + k + 2], 0x88);
            quartetos[w + k + 2] =
                _mm512_maskz_shuffle_i64x2(0xFF, pares[w + k], pares[w + k + 2], 0xDD);
        }
    for (int k = 0; k < 4; ++k) {
        // Classes k and k + 4: of words 0..3 in quartetos[k], of words 4..7 in quartetos[k + 4].
        classe[k] = _mm512_maskz_shuffle_i64x2(0xFF, quartetos[k], quartetos[k + 4], 0x88);
        classe[k + 4] = _mm512_maskz_shuffle_i64x2(0xFF, quartetos[k], quartetos[k + 4], 0xDD);
    }
    // Field by field, in the order of the class bits (a lambda would not be built for these
    // instructions).
    _mm512_storeu_si512(&lote.texto[i], classe[0]);
    _mm512_storeu_si512(&lote.minusculas[i], classe[1]);
    _mm512_storeu_si512(&lote.maiusculas[i], classe[2]);
    _mm512_storeu_si512(&lote.acentosMinusculos[i], classe[3]);
    _mm512_storeu_si512(&lote.acentosMaiusculos[i], classe[4]);
    _mm512_storeu_si512(&lote.fins[i], classe[5]);
    _mm512_storeu_si512(&lote.zeros[i], classe[6]);
    _mm512_storeu_si512(&lote.espacos[i], classe[7]);
}
#endif

// The masks and `terminos` of the view's `n` words (`bitsDeTexto`); the last has no word after
// it (that is past the view's end). The classes of a batch of words are worked out first (by
// `classesDe`, inline for each kind of vector, or eight words at a time by `oitoDe` where a
// path has it), then their bits, `Bits` at a time.
template <ClassesDe classesDe, typename Bits, OitoClassesDe<Bits> oitoDe = nullptr>
[[gnu::always_inline]] inline void mascarasCom(const unsigned char* bytes, std::uint64_t* mascaras,
                                               std::uint64_t* terminos, std::size_t n) {
    constexpr std::size_t kPorVez = sizeof(Bits) / sizeof(std::uint64_t);
    // Word k0 - 1 + i of the batch from k0 at [i]; past the view's end, zeros.
    LoteDeClasses<Bits> lote{};
    // Its lambdas inlined, as bitsDeTexto's are.
    const auto poe = [&](std::size_t i, const Classes& c) __attribute__((always_inline)) {
        emCadaCampo(
            lote, c, [i](auto& campo, std::uint64_t bits) __attribute__((always_inline)) {
                campo[i] = bits;
            });
    };
    const auto tira = [&](std::size_t i) __attribute__((always_inline)) {
        ClassesEm<Bits> c;
        emCadaCampo(
            c, lote, [i](Bits & bits, const auto& campo) __attribute__((always_inline)) {
                bits = carrega<Bits>(&campo[i]);
            });
        return c;
    };
    for (std::size_t k0 = 0; k0 < n; k0 += kLote) {
        const std::size_t m = std::min(kLote, n - k0);
        // The two words that this batch shares with the one before.
        if (k0 > 0)
            emCadaCampo(
                lote, lote, [](auto& campo, const auto&) __attribute__((always_inline)) {
                    campo[0] = campo[kLote], campo[1] = campo[kLote + 1];
                });
        std::size_t i = k0 > 0 ? 2 : 1;
        if constexpr (oitoDe != nullptr)
            for (; i + 8 <= lote.texto.size() && k0 + i + 7 <= n && i + 7 <= m + 1; i += 8)
                oitoDe(bytes + (k0 - 1 + i) * kPalavra, lote, i);
        for (; i < lote.texto.size(); ++i) {
            const std::size_t palavra = k0 - 1 + i;
            poe(i, palavra < n && i <= m + 1 ? classesDe(bytes + palavra * kPalavra) : Classes{});
        }
        for (std::size_t i = 0; i < m; i += kPorVez) {
            Bits mascara, termino;
            bitsDeTexto(tira(i), tira(i + 1), tira(i + 2), mascara, termino);
            guarda(mascaras + k0 + i, mascara);
            guarda(terminos + k0 + i, termino);
        }
    }
    std::fill_n(mascaras + n, kPalavrasDeFolga, 0);
    std::fill_n(terminos + n, kPalavrasDeFolga, 0);
}

// Whether each word (or each of a lane) is one that a run which may be a text starts in (as
// `Varredura::primeiraCandidata` judges it, without codes), or where one may: a word with a
// run that goes on into the next word, unless the whole run is known and is not. All bits for
// yes, none for no. `x` and `termino` are the word's bits, `y` and `terminoSeguinte` the next
// word's.
template <typename Bits, typename op = Operacoes<Bits>>
[[gnu::always_inline]] inline Bits marcadas(Bits x, Bits y, Bits termino, Bits terminoSeguinte,
                                            int minimo) {
    const int corte = std::min<int>(minimo, kPalavra / 2);
    const auto larga = static_cast<std::uint64_t>(2 * minimo);
    const Bits topo = op::unsNoTopo(x);
    // The runs inside the word.
    const Bits dentro = x & op::paraBaixo(~Bits{}, topo);
    const Bits ultimos = dentro & ~(dentro >> 1) & seguidos(dentro, corte) << (corte - 1);
    Bits marcada = todosSe((ultimos & termino) != 0);
    if (larga < kPalavra) marcada |= todosSe(seguidos(dentro, static_cast<int>(larga)) != 0);
    // The run at its end, with what of it the next word holds; its last byte is ended by
    // padding by the word's `termino` when the next word holds none of it.
    const Bits seguem = op::unsNaBase(y);
    const Bits largura = topo + seguem;
    const Bits terminado = (todosSe(seguem == 0) & termino >> (kPalavra - 1)) |
                           (op::paraBaixo(terminoSeguinte, seguem - 1) & 1);
    return marcada |
           (todosSe(topo > 0) &
            (todosSe(seguem == static_cast<std::uint64_t>(kPalavra)) | todosSe(largura >= larga) |
             (todosSe(largura >= static_cast<std::uint64_t>(corte)) & todosSe(terminado != 0))));
}

// The marks of the view's `n` words into the bits of `marcas`, bit k % 64 of marcas[k / 64]
// for word k, `Bits` of them at a time.
template <typename Bits, typename op = Operacoes<Bits>>
[[gnu::always_inline]] inline void marcasCom(const std::uint64_t* mascaras,
                                             const std::uint64_t* terminos, std::size_t n,
                                             int minimo, std::uint64_t* marcas) {
    constexpr std::size_t kPorVez = sizeof(Bits) / sizeof(std::uint64_t);
    std::fill_n(marcas, (n + kPalavra - 1) / kPalavra, 0);
    for (std::size_t k = 0; k < n; k += kPorVez) {
        const Bits m = marcadas<Bits, op>(
            carrega<Bits>(mascaras + k), carrega<Bits>(mascaras + k + 1),
            carrega<Bits>(terminos + k), carrega<Bits>(terminos + k + 1), minimo);
        marcas[k / kPalavra] |=
            (op::umBitPorPalavra(m) & primeiros(static_cast<std::int64_t>(n - k)))
            << (k % kPalavra);
    }
}

// The double-byte kind's masks of `n` words, a word's at a time by `mascaraDe`.
template <MascaraDe mascaraDe>
[[gnu::always_inline]] inline void lideresCom(const unsigned char* bytes, std::uint64_t* mascaras,
                                              std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        mascaras[k] = mascaraDe(bytes + k * kPalavra);
}

// Each path's functions, with the masks of a view's words in arrays of its words and
// kPalavrasDeFolga more.
void lideresEscalar(const unsigned char* b, std::uint64_t* m, std::size_t n) {
    lideresCom<mascaraDeLideresEscalar>(b, m, n);
}
void lideresQueSeguemEscalar(const unsigned char* b, std::uint64_t* m, std::size_t n) {
    lideresCom<mascaraDeLideresQueSeguemEscalar>(b, m, n);
}
void mascarasEscalar(const unsigned char* b, std::uint64_t* m, std::uint64_t* t, std::size_t n) {
    mascarasCom<classesDeTextoEscalar, std::uint64_t>(b, m, t, n);
}
void marcasUmaAUma(const std::uint64_t* m, const std::uint64_t* t, std::size_t n, int minimo,
                   std::uint64_t* marcas) {
    marcasCom<std::uint64_t>(m, t, n, minimo, marcas);
}
#if defined(__SSE2__)
void mascarasSse2(const unsigned char* b, std::uint64_t* m, std::uint64_t* t, std::size_t n) {
    mascarasCom<classesDeTextoSse2, std::uint64_t>(b, m, t, n);
}
REMENDO_AVX2 void mascarasAvx2(const unsigned char* b, std::uint64_t* m, std::uint64_t* t,
                               std::size_t n) {
    mascarasCom<classesDeTextoAvx2, std::uint64_t>(b, m, t, n);
}
REMENDO_AVX512CD void mascarasAvx512(const unsigned char* b, std::uint64_t* m, std::uint64_t* t,
                                     std::size_t n) {
    mascarasCom<classesDeTextoAvx512, OitoPalavras>(b, m, t, n);
}
void lideresSse2(const unsigned char* b, std::uint64_t* m, std::size_t n) {
    lideresCom<mascaraDeLideresSse2>(b, m, n);
}
void lideresQueSeguemSse2(const unsigned char* b, std::uint64_t* m, std::size_t n) {
    lideresCom<mascaraDeLideresQueSeguemSse2>(b, m, n);
}
REMENDO_AVX512 void lideresAvx512(const unsigned char* b, std::uint64_t* m, std::size_t n) {
    lideresCom<mascaraDeLideresAvx512>(b, m, n);
}
REMENDO_AVX512 void lideresQueSeguemAvx512(const unsigned char* b, std::uint64_t* m,
                                           std::size_t n) {
    lideresCom<mascaraDeLideresQueSeguemAvx512>(b, m, n);
}
REMENDO_AVX512VBMI void mascarasVbmi(const unsigned char* b, std::uint64_t* m, std::uint64_t* t,
                                     std::size_t n) {
    mascarasCom<classesDeTextoVbmi, OitoPalavras>(b, m, t, n);
}
REMENDO_AVX512GFNI void mascarasGfni(const unsigned char* b, std::uint64_t* m, std::uint64_t* t,
                                     std::size_t n) {
    mascarasCom<classesDeTextoVbmi, OitoPalavras, oitoClassesGfni<OitoPalavras>>(b, m, t, n);
}
REMENDO_AVX512CD void marcasAvx512(const std::uint64_t* m, const std::uint64_t* t, std::size_t n,
                                   int minimo, std::uint64_t* marcas) {
    marcasCom<OitoPalavras>(m, t, n, minimo, marcas);
}
#endif

}  // namespace

namespace caminhos {
namespace {

const Caminho kEscalar{"escalar", mascarasEscalar, marcasUmaAUma, lideresEscalar,
                       lideresQueSeguemEscalar};

// The paths this processor can run, the plain one first and the widest vectors last.
std::vector<Caminho> doProcessador() {
    std::vector<Caminho> lista{kEscalar};
#if defined(__SSE2__)
    __builtin_cpu_init();
    lista.push_back({"sse2", mascarasSse2, marcasUmaAUma, lideresSse2, lideresQueSeguemSse2});
    if (__builtin_cpu_supports("avx2"))
        lista.push_back({"avx2", mascarasAvx2, marcasUmaAUma, lideresSse2, lideresQueSeguemSse2});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512cd"))
        lista.push_back(
            {"avx512", mascarasAvx512, marcasAvx512, lideresAvx512, lideresQueSeguemAvx512});
    if (lista.back().mascaras == mascarasAvx512 && __builtin_cpu_supports("avx512vbmi"))
        lista.push_back(
            {"avx512vbmi", mascarasVbmi, marcasAvx512, lideresAvx512, lideresQueSeguemVbmi});
    if (lista.back().mascaras == mascarasVbmi && __builtin_cpu_supports("gfni"))
        lista.push_back(
            {"avx512gfni", mascarasGfni, marcasAvx512, lideresAvx512, lideresQueSeguemVbmi});
#endif
    return lista;
}

escolha::Caminhos<Caminho>& daqui() {
    static escolha::Caminhos<Caminho> caminhos(doProcessador());
    return caminhos;
}

}  // namespace

const Caminho& escalar() {
    return kEscalar;
}
std::vector<Caminho> disponiveis() {
    return daqui().disponiveis();
}
const Caminho& atual() {
    return daqui().atual();
}
void usa(const Caminho& caminho) {
    daqui().usa(caminho);
}

}  // namespace caminhos

namespace {

// Calls `f(b, n)` for each byte b of the words [de, ate) of single-byte text masks `m` (as bits
// from the first word's first byte) that no text holds and that `L` text bytes or more come
// right before, and right after it (n = 1) or after it and the next, that no text holds either
// (n = 2); until `f` returns false, and then false. The word before the first is read as no
// text; `m` has words to read past `ate`. Four words are worked on at once, in the lanes of a
// vector that the compiler makes of the processor's own (two SSE2 registers).
typedef std::uint64_t QuatroPalavras __attribute__((vector_size(32)));
template <int L, typename Funcao>
bool entreLinhas(const std::uint64_t* m, std::size_t de, std::size_t ate, Funcao&& f) {
    for (std::size_t k = de; k < ate; k += 4) {
        QuatroPalavras x, anterior, seguinte;
        std::memcpy(&x, m + k, sizeof x);
        std::memcpy(&seguinte, m + k + 1, sizeof x);
        if (k > 0)
            std::memcpy(&anterior, m + k - 1, sizeof x);
        else
            anterior = QuatroPalavras{0, m[0], m[1], m[2]};
        // The bits of the bytes i before each byte, and j after it.
        const auto antes = [&](int i) { return x << i | anterior >> (kPalavra - i); };
        const auto depois = [&](int j) { return x >> j | seguinte << (kPalavra - j); };
        QuatroPalavras livre = ~x;
        for (int i = 1; i <= L; ++i)
            livre &= antes(i);
        for (int j = 2; j <= L; ++j)
            livre &= depois(j);
        const QuatroPalavras umByte = livre & depois(1);
        const QuatroPalavras doisBytes = livre & ~depois(1) & depois(L + 1);
        const QuatroPalavras quais = umByte | doisBytes;
        if ((quais[0] | quais[1] | quais[2] | quais[3]) == 0) continue;
        for (std::size_t p = 0; p < 4 && k + p < ate; ++p)
            for (std::uint64_t b = quais[p]; b; b &= b - 1) {
                const int bit = std::countr_zero(b);
                if (!f((k + p) * kPalavra + static_cast<std::size_t>(bit),
                       umByte[p] >> bit & 1 ? 1 : 2))
                    return false;
            }
    }
    return true;
}

// The same for `lado` bytes (1 to 8), a constant of the loop.
template <int L = 1, typename Funcao>
bool entreLinhasCom(int lado, const std::uint64_t* m, std::size_t de, std::size_t ate,
                    Funcao&& f) {
    if constexpr (L < 8)
        if (lado > L) return entreLinhasCom<L + 1>(lado, m, de, ate, f);
    return entreLinhas<L>(m, de, ate, f);
}

// The scan of one kind over a view. Where a block starts, the scan takes up the stretch from
// the first byte after a byte that no run can hold: there, a scan of the whole stretch from its
// start would be between runs too, so both find the same from that point on. A block's finds
// are those that start before the same point of the next block; the view must reach past it
// and past the end of the block's last find, or the scan asks for more (false).
//
// Most bytes start nothing: each kind skips them in a tight loop and works run by run.
class Varredura {
public:
    Varredura(const Vista& vista, int minimo, const CodigosDoTipo& codigos,
              std::vector<Bruto>& saida, std::vector<std::uint64_t>& mascaras,
              std::vector<std::uint64_t>& terminos, std::vector<Faixa>& faixas)
        : v_(vista),
          minimo_(minimo),
          codigos_(codigos),
          saida_(saida),
          unidades_(unidades()),
          largas_(unidadesLargas()),
          mascaras_(mascaras),
          terminos_(terminos),
          faixas_(faixas) {}

    // Every find of a kind in the block; false when the view must reach further.
    template <typename Tipo>
    bool percorre(const Bloco& bloco) {
        const std::int64_t inicio = pontoDeRetomada<Tipo>(bloco.inicio, bloco.trecho.inicio);
        const std::int64_t fim = pontoDeRetomada<Tipo>(bloco.fim, bloco.trecho.fim);
        if (inicio < 0 || fim < 0) return false;
        palavras_ = static_cast<std::size_t>((v_.fim - v_.inicio) / kPalavra + 2);
        mascaras_.resize(palavras_ + kPalavrasDeFolga);
        terminos_.resize(mascaras_.size());
        Tipo::mascaras(*this);
        for (std::int64_t d = inicio; d < fim;) {
            d = Tipo::tenta(*this, d, fim);
            if (d < 0) return false;
        }
        return true;
    }

    // The single-byte kind from `d` on: the position to go on from, or -1 for more.
    struct Simples {
        static bool quebra(unsigned char c) { return !textoSimples(c) && !acentuada(c); }
        static void mascaras(Varredura& s) {
            s.caminho_.mascaras(s.v_.bytes, s.mascaras_.data(), s.terminos_.data(), s.palavras_);
            if (!s.codigos_.vazio()) return;
            s.marcadas_.resize(s.palavras_ / kPalavra + 1);
            s.caminho_.marcas(s.mascaras_.data(), s.terminos_.data(), s.palavras_, s.minimo_,
                              s.marcadas_.data());
        }
        static std::int64_t tenta(Varredura& s, std::int64_t d, std::int64_t limite) {
            const Vista& v = s.v_;
            const std::int64_t desde = d;
            // A run of `minimo` text bytes, found a word at a time: a bit stays in `r` where that
            // many follow. A run longer than a word is one of a word's length first. No run
            // crosses `limite`: the byte before it is one that no run holds.
            const int corte = std::min<int>(s.minimo_, kPalavra / 2);
            for (;;) {
                if (d >= limite) return d;
                const std::uint64_t x = s.bits(d) & primeiros(limite - d);
                const int q = s.codigos_.vazio() ? s.primeiraCandidata(d, x, corte)
                                                 : s.primeiraComCodigos(d, x, corte);
                if (q >= 0) {
                    d += q;
                    break;
                }
                d += kPalavra - std::countl_one(x);  // from the run at the word's end, if any
                if (s.codigos_.vazio()) d = s.proximaMarcada(d, limite);
            }
            const std::int64_t fim = s.fimDoTexto(d + corte);
            if (fim == v.fim && !v.fimDoTrecho) return -1;
            if (!s.codigos_.vazio()) return s.simplesComCodigos(desde, d, fim);
            // Padding after it, of spaces or zeros, ends it as the game ends its texts; without
            // it, it must be twice as long. Most noise goes here.
            const bool terminado = v[fim - 1] == ' ' || (fim < v.fim && v[fim] == 0);
            if (fim - d < (terminado ? s.minimo_ : 2 * s.minimo_)) return fim;
            const bool colado = d > v.inicio && v[d - 1] != 0;  // to other bytes before it
            const std::int64_t corrida = d;
            while (d < fim && !inicioSimples(v[d]))
                ++d;
            if (fim - d < s.minimo_) return fim;  // too short, however it reads
            // The second byte of a readable pair belongs to double-byte text before it.
            if (d > v.inicio && s.unidades_(v[d - 1], v[d]) == 2) return d + 1;
            std::int64_t texto = fim;
            while (v[texto - 1] == ' ')
                --texto;
            std::int64_t inicio =
                colado ? inicioColado(v, inicioDoTexto(v, d, texto), texto) : inicioDoTexto(v, d, texto);
            inicio = inicioAlinhado(v, corrida, inicio, texto, terminado, s.minimo_);
            if (!pareceTexto(v, inicio, texto, terminado, s.minimo_)) return fim;
            return s.acrescenta(inicio, texto, 0, s.depuracaoDesde(d, texto));
        }
    };

    // The double-byte kind from `d` on: a run of readable units that starts with a character
    // of two bytes and keeps to the pairs from there, across every pair that the game may show.
    // A run is found by a pair of the lead bytes 0x81..0x83 in it, and reaches back from there
    // over the pairs before it (a text may start with kanji).
    struct Duplo {
        static bool quebra(unsigned char c) { return quebraDupla(c); }
        static void mascaras(Varredura& s) {
            std::vector<std::uint64_t>& m = s.mascaras_;
            const unsigned char* bytes = s.v_.bytes;
            // Without codes, the leads that `tenta` would pass over are left out of the masks:
            // those that no byte that may end a pair and no unit follow.
            const auto lideres = s.codigos_.vazio() && s.minimo_ >= 2 ? s.caminho_.lideresQueSeguem
                                                                      : s.caminho_.lideres;
            lideres(bytes, m.data(), s.palavras_);
        }
        static std::int64_t tenta(Varredura& s, std::int64_t d, std::int64_t limite) {
            const Vista& v = s.v_;
            const std::int64_t desde = d;
            // Looked up for every unit of every run: inlined.
            const auto unidade = [&](std::int64_t p) __attribute__((always_inline))->Unidade {
                return s.largas_(v[p], p + 1 < v.fim ? v[p + 1] : 0);
            };
            for (;;) {  // the next lead byte, a word at a time
                if (d >= limite) return d;
                std::uint64_t l = s.bits(d) & primeiros(limite - d);
                // A run of two units or more starts with a lead, a byte that may end its pair
                // and another unit; the lead bytes of noise mostly have neither, and pass here.
                while (l && s.minimo_ >= 2) {
                    const std::int64_t q = d + std::countr_zero(l);
                    if (segundoByte(v[q + 1]) &&
                        (inicioDeUnidade(v[q + 2]) || s.seguePorCodigo(q + 2)))
                        break;
                    l &= l - 1;
                }
                if (l) {
                    d += std::countr_zero(l);
                    break;
                }
                d = s.proximaComBits(d + kPalavra, limite);
            }
            if (d + 1 >= v.fim && !v.fimDoTrecho) return -1;
            if (bytesDa(unidade(d)) != 2) return d + 1;
            // Most leads of noise have no pair before them and fewer than two units after their
            // own: without codes, the count below could never reach three characters, so they
            // are passed over as it would pass over them, without walking their runs.
            if (s.minimo_ >= 3 && s.codigos_.vazio() && (v.fimDoTrecho || d + 8 < v.fim)) {
                const bool parAntes = d - 2 >= desde && bytesDa(unidade(d - 2)) == 2;
                const std::size_t segunda = bytesDa(unidade(d + 2));
                if (!parAntes &&
                    (segunda == 0 ||
                     bytesDa(unidade(d + 2 + static_cast<std::int64_t>(segunda))) == 0))
                    return d + 1;
            }
            // Back over the pairs before it, never past where this scan began.
            std::int64_t inicio = d;
            while (inicio - 2 >= desde && bytesDa(unidade(inicio - 2)) == 2)
                inicio -= 2;
            std::int64_t fim = d;
            std::int64_t fimDosCodigos = d;  // the end of the run's last code
            for (;;) {
                for (std::size_t n; fim < v.fim && (n = bytesDa(unidade(fim))) != 0 &&
                                    fim + static_cast<std::int64_t>(n) <= v.fim;
                     fim += static_cast<std::int64_t>(n)) {
                }
                if (s.codigos_.vazio() || fim >= v.fim) break;
                const int n = s.codigos_.em(v, fim);
                if (n < 0) return -1;
                if (n == 0) break;
                fim += n, fimDosCodigos = fim;
            }
            if (fim + 1 >= v.fim && !v.fimDoTrecho) return -1;
            // The units of the run from its start, counted: its characters, those the display
            // decoder names, and where the last of them starts.
            const auto conta = [&](std::int64_t ate, std::int64_t& nomeados, std::int64_t& ultima) {
                std::int64_t caracteres = 0;
                nomeados = 0, ultima = -1;
                for (std::int64_t p = inicio; p < ate;) {
                    if (int n = s.codigos_.vazio() ? 0 : s.codigos_.em(v, p); n > 0) {
                        p += n;
                        continue;
                    }
                    const Unidade u = unidade(p);
                    if (u == kNenhuma) break;
                    ++caracteres;
                    if (u != kLargo) ++nomeados;
                    ultima = p;
                    p += static_cast<std::int64_t>(bytesDa(u));
                }
                return caracteres;
            };
            // Padding after it (a zero, a space, the stretch's end) or a code ends a text; a
            // pair that the display decoder does not name and that neither follows is what
            // separates records, not text.
            const bool terminado = fim == fimDosCodigos || (fim >= v.fim && v.fimDoTrecho) ||
                                   v[fim] == 0 || v[fim] == ' ' || v[fim - 1] == ' ';
            std::int64_t nomeados = 0, ultima = -1;
            if (!terminado) {
                conta(fim, nomeados, ultima);
                if (ultima >= fimDosCodigos && unidade(ultima) == kLargo) fim = ultima;
            }
            // Trailing spaces and wide spaces are padding.
            for (;;) {
                if (fim > fimDosCodigos && v[fim - 1] == ' ')  // never the second byte of a pair
                    --fim;
                else if (fim - 2 >= std::max(fimDosCodigos, inicio) && v[fim - 2] == 0x81 &&
                         v[fim - 1] == 0x40)
                    fim -= 2;
                else
                    break;
            }
            if (fim <= d) return d + 1;
            const std::int64_t caracteres = conta(fim, nomeados, ultima);
            if (caracteres < s.minimo_) return d + 1;
            // Noise holds pairs of kanji more often than kana: a run that is mostly of them must
            // end as text does.
            const auto comoTexto = [&](std::int64_t n) { return terminado || 2 * nomeados >= n; };
            if (!comoTexto(caracteres)) return d + 1;
            // A text glued to other bytes of the binary starts where a compiler puts it, at a
            // multiple of 4: a pair before it that the display decoder does not name (a kanji,
            // as the binary's bytes often read) is the binary's, and so is the same one repeated
            // at the start (an image's pixels). What is left must be a text still: when it is
            // too short, there is none (a budget over the binary's bytes would overwrite them).
            if (inicio > v.inicio && v[inicio - 1] != 0 && !s.codigos_.contem(v[inicio - 1])) {
                const std::int64_t antes = inicio;
                while (inicio + 4 <= fim && unidade(inicio) == kLargo &&
                       v[inicio] == v[inicio + 2] && v[inicio + 1] == v[inicio + 3])
                    inicio += 2;
                if (inicio != antes) inicio += 2;  // the last of them too
                if (inicio % 4 == 2 && inicio + 2 < fim && unidade(inicio) == kLargo) inicio += 2;
                if (inicio != antes) {
                    const std::int64_t restantes = conta(fim, nomeados, ultima);
                    if (restantes < s.minimo_) return d + 1;
                    if (!comoTexto(restantes)) inicio = antes;
                }
            }
            return s.acrescenta(inicio, fim, 1);
        }
    };

    // The short lines between control bytes that start where the single-byte scan of the block
    // looks, each beside another line between the same two bytes: a text when it is one of
    // three lines or more in a row between them, pending otherwise (where the finds are handed
    // over, the file's finds before it decide). Lines are looked at only where one byte or two
    // that no text holds lie between text bytes, the minimum of them on each side (at most 8,
    // by the masks); lines of catalogue codes are the scan's. False when the view must reach
    // further.
    bool linhasEntreCodigos(const Bloco& bloco) {
        const Vista& v = v_;
        const std::int64_t inicio = pontoDeRetomada<Simples>(bloco.inicio, bloco.trecho.inicio);
        const std::int64_t fim = pontoDeRetomada<Simples>(bloco.fim, bloco.trecho.fim);
        if (inicio < 0 || fim < 0) return false;
        const std::int64_t longa = 2 * minimo_;
        // A line longer than this is no line of a script: its start may be past the view's.
        const std::int64_t maisLonga = kAlcanceDaCadeia / 4;
        bool mais = false;  // a line reaches the view's end
        // The line between `abre` and `fecha` right before the one that starts at `de`, or right
        // after the one that ends at `ate`: where it starts (or ends), -1 for none.
        const auto antes = [&](std::int64_t de, unsigned char abre, unsigned char fecha) {
            const std::int64_t ate = de - (abre == fecha ? 1 : 2);
            if (ate <= v.inicio || v[ate] != fecha) return std::int64_t{-1};
            std::int64_t a = ate;
            while (a > v.inicio && ate - a < maisLonga && textoSimples(v[a - 1]))
                --a;
            return a < ate && a > v.inicio && ate - a < maisLonga && v[a - 1] == abre ? a : -1;
        };
        const auto depois = [&](std::int64_t ate, unsigned char abre, unsigned char fecha) {
            const std::int64_t de = ate + (abre == fecha ? 1 : 2);
            if (de > v.fim || v[de - 1] != abre) return std::int64_t{-1};
            std::int64_t e = de;
            while (e < v.fim && e - de < maisLonga && textoSimples(v[e]))
                ++e;
            if (e == v.fim && !v.fimDoTrecho) mais = true;
            return de < e && e < v.fim && e - de < maisLonga && v[e] == fecha ? e : -1;
        };
        std::int64_t ultima = -1;  // the start of the last line added
        const auto propoe = [&](std::int64_t de, std::int64_t ate, unsigned char abre,
                                unsigned char fecha) {
            if (de < inicio || de >= fim || de <= ultima || !linhaCurta(v, de, ate, minimo_))
                return;
            ultima = de;
            const std::int64_t antes1 = antes(de, abre, fecha), depois1 = depois(ate, abre, fecha);
            const bool tres = (antes1 >= 0 && depois1 >= 0) ||
                              (antes1 >= 0 && antes(antes1, abre, fecha) >= 0) ||
                              (depois1 >= 0 && depois(depois1, abre, fecha) >= 0);
            saida_.push_back({de, ate, ate, ate, 0, depuracaoDesde(de, ate), !tres});
        };
        // The lines on either side of the byte `q` between them, up to `seguinte` (the first
        // byte of the line after): lines when the same bytes are around both.
        const auto entre = [&](std::int64_t q, std::int64_t seguinte) {
            const unsigned char fecha = v[q], abre = v[seguinte - 1];
            if (!controle(fecha) || !controle(abre) || codigos_.contem(fecha) ||
                codigos_.contem(abre))
                return true;
            const std::int64_t a = antes(seguinte, abre, fecha);
            const std::int64_t e = a >= 0 ? depois(q, abre, fecha) : -1;
            if (e >= 0 && !mais) {
                propoe(a, q, abre, fecha);
                propoe(seguinte, e, abre, fecha);
            }
            return !mais;
        };
        const auto palavra = [&](std::int64_t d) {
            return static_cast<std::size_t>((d - v.inicio) / kPalavra);
        };
        const std::size_t de = palavra(std::max(v.inicio, inicio - 2));
        const std::size_t ate = palavra(std::min(fim + longa + 2, v.fim) - 1) + 1;
        return entreLinhasCom(std::min(minimo_, 8), mascaras_.data(), de, ate,
                              [&](std::size_t bit, int bytes) {
                                  const std::int64_t q = v.inicio + static_cast<std::int64_t>(bit);
                                  return entre(q, q + bytes);
                              });
    }

private:
    // The single-byte run of text [d, fim) with the codes around it: back over codes that
    // follow text, from `desde` on, and on over codes and the text after them; then the rules
    // of a run without codes over its text, its codes neither counted nor read.
    std::int64_t simplesComCodigos(std::int64_t desde, std::int64_t d, std::int64_t fim) {
        const Vista& v = v_;
        faixas_.clear();
        for (;;) {
            const int n = codigos_.antes(v, d, desde);
            if (n == 0) break;
            std::int64_t antes = d - n;
            while (antes > desde && textoEm(antes - 1))
                --antes;
            if (antes == d - n) break;  // a run starts with text
            faixas_.push_back({d - n, d});
            d = antes;
        }
        std::reverse(faixas_.begin(), faixas_.end());
        for (;;) {
            const int n = codigos_.em(v, fim);
            if (n < 0) return -1;
            if (n == 0) break;
            faixas_.push_back({fim, fim + n});
            fim = fimDoTexto(fim + n);
            if (fim == v.fim && !v.fimDoTrecho) return -1;
        }
        const auto textoEntre = [&](std::int64_t de, std::int64_t ate) {
            std::int64_t n = ate - de;
            for (const Faixa& f : faixas_)
                n -= std::max<std::int64_t>(0, std::min(ate, f.fim) - std::max(de, f.inicio));
            return n;
        };
        const std::int64_t fimDosCodigos = faixas_.empty() ? d : faixas_.back().fim;
        const bool terminado =
            (fim > fimDosCodigos && v[fim - 1] == ' ') || (fim < v.fim && v[fim] == 0);
        if (textoEntre(d, fim) < (terminado ? minimo_ : 2 * minimo_)) return fim;
        // Text starts in the first stretch of text that has a byte to start with.
        std::size_t primeira = 0;
        for (;;) {
            const std::int64_t ate = primeira < faixas_.size() ? faixas_[primeira].inicio : fim;
            while (d < ate && !inicioSimples(v[d]))
                ++d;
            if (d < ate || primeira == faixas_.size()) break;
            d = faixas_[primeira++].fim;
        }
        faixas_.erase(faixas_.begin(), faixas_.begin() + static_cast<std::ptrdiff_t>(primeira));
        if (textoEntre(d, fim) < minimo_) return fim;  // too short, however it reads
        if (d > v.inicio && unidades_(v[d - 1], v[d]) == 2) return d + 1;
        std::int64_t texto = fim;
        while (texto > fimDosCodigos && v[texto - 1] == ' ')
            --texto;
        const std::int64_t inicio =
            inicioDoTexto(v, d, faixas_.empty() ? texto : faixas_.front().inicio);
        if (textoEntre(inicio, texto) < (terminado ? minimo_ : 2 * minimo_)) return fim;
        Contagem contagem;
        std::int64_t de = inicio;
        for (const Faixa& f : faixas_) {
            contagem.conta(v, de, f.inicio);
            de = f.fim;
        }
        contagem.conta(v, de, texto);
        if (!contagem.pareceTexto()) return fim;
        return acrescenta(inicio, texto, 0, depuracaoDesde(d, texto));
    }

    // The 64 bits from `d` of masks of the view's words: the kind's, and the single-byte
    // kind's ends of runs by padding.
    std::uint64_t bits(std::int64_t d) const { return bitsDe(mascaras_, d); }
    std::uint64_t terminosEm(std::int64_t d) const { return bitsDe(terminos_, d); }
    std::uint64_t bitsDe(const std::vector<std::uint64_t>& m, std::int64_t d) const {
        const auto k = static_cast<std::size_t>((d - v_.inicio) / kPalavra);
        const auto b = static_cast<int>((d - v_.inicio) % kPalavra);
        return b == 0 ? m[k] : m[k] >> b | m[k + 1] << (kPalavra - b);
    }

    // Where in the single-byte text bits `x` from `d` the scan takes up the first run that may
    // be a text: `corte` bytes or more that padding ends (a space, or a zero after it), or
    // twice the minimum; -1 for none. A run that reaches the window's end is judged in the
    // next window, which starts with it. Most runs of noise are passed over here, with no
    // branch per run.
    int primeiraCandidata(std::int64_t d, std::uint64_t x, int corte) const {
        const std::uint64_t r = seguidos(x, corte);
        if (r == 0) return -1;
        if (~x == 0) return 0;  // a run longer than the window
        // The last byte of each run of `corte` or more that ends inside the window.
        const std::uint64_t ultimos = x & ~(x >> 1) & (~std::uint64_t{0} >> 1) & r << (corte - 1);
        const std::uint64_t terminados = ultimos & terminosEm(d);
        const int larga = 2 * minimo_;
        const std::uint64_t longos = larga < kPalavra ? seguidos(x, larga) : 0;
        int q = longos ? std::countr_zero(longos) : -1;
        if (terminados) {
            const int e = std::countr_zero(terminados);
            const int inicio = e + 1 - std::countl_one(x << (kPalavra - 1 - e));
            if (q < 0 || inicio < q) q = inicio;
        }
        return q;
    }

    // From `p` on, the first position in a marked word, or `limite`.
    std::int64_t proximaMarcada(std::int64_t p, std::int64_t limite) const {
        if (p >= limite) return p;
        const auto k = static_cast<std::size_t>((p - v_.inicio) / kPalavra);
        if (marcadas_[k / kPalavra] >> (k % kPalavra) & 1) return p;
        const auto ultima = static_cast<std::size_t>((limite - 1 - v_.inicio) / kPalavra);
        std::size_t i = k / kPalavra;
        std::uint64_t bits = marcadas_[i] & ~primeiros(static_cast<std::int64_t>(k % kPalavra));
        while (bits == 0) {
            if (++i > ultima / kPalavra) return limite;
            bits = marcadas_[i];
        }
        const std::size_t marcada = i * kPalavra + static_cast<std::size_t>(std::countr_zero(bits));
        return marcada > ultima ? limite
                                : v_.inicio + static_cast<std::int64_t>(marcada) * kPalavra;
    }

    // From `p` on, the first position whose word has a bit of the kind's mask from there on,
    // or `limite`.
    std::int64_t proximaComBits(std::int64_t p, std::int64_t limite) const {
        if (p >= limite) return p;
        auto k = static_cast<std::size_t>((p - v_.inicio) / kPalavra);
        if (mascaras_[k] >> ((p - v_.inicio) % kPalavra)) return p;
        const auto ultima = static_cast<std::size_t>((limite - 1 - v_.inicio) / kPalavra);
        while (++k <= ultima)
            if (mascaras_[k]) return v_.inicio + static_cast<std::int64_t>(k) * kPalavra;
        return limite;
    }

    // The same with the catalogue's codes, a run at a time: a run that a code may go on from
    // is taken up too.
    int primeiraComCodigos(std::int64_t d, std::uint64_t x, int corte) const {
        std::uint64_t r = seguidos(x, corte);
        while (r) {
            const int q = std::countr_zero(r);
            const std::uint64_t depois = ~x >> q;
            if (depois == 0) return q;  // it reaches the word's end
            const int e = q + std::countr_zero(depois);
            const bool terminado = v_[d + e] == 0 || v_[d + e - 1] == ' ';
            if (terminado || e - q >= 2 * minimo_ || seguePorCodigo(d + e)) return q;
            r &= ~primeiros(e);
        }
        return -1;
    }

    // Whether the run [d, fim) reads as a message to the developer: from where the run starts,
    // before the bytes that read as noise are trimmed (the `/` of a path, the `__` of a name).
    bool depuracaoDesde(std::int64_t d, std::int64_t fim) const {
        return depuracao(std::string_view(reinterpret_cast<const char*>(v_.bytes + (d - v_.inicio)),
                                          static_cast<std::size_t>(fim - d)));
    }

    // The first byte from `p` on that is not single-byte text, or the view's end; a word of
    // the masks at a time.
    std::int64_t fimDoTexto(std::int64_t p) const {
        while (p < v_.fim) {
            const int n = std::countr_one(bits(p));
            p += n;
            if (n < kPalavra) break;
        }
        return std::min(p, v_.fim);
    }

    // Whether the byte at `p` is single-byte text, by the masks of that kind.
    bool textoEm(std::int64_t p) const {
        const auto d = static_cast<std::size_t>(p - v_.inicio);
        return mascaras_[d / kPalavra] >> (d % kPalavra) & 1;
    }

    // Whether a code may go on from `p`, where a run of the kind stops being readable.
    bool seguePorCodigo(std::int64_t p) const { return !codigos_.vazio() && codigos_.em(v_, p) != 0; }

    // The first position from `d` on after a byte that no run holds (`d` itself at the
    // stretch's edge `borda`), or -1 when the view ends first.
    template <typename Tipo>
    std::int64_t pontoDeRetomada(std::int64_t d, std::int64_t borda) const {
        if (d == borda) return d;
        for (; d < v_.fim; ++d)
            if (Tipo::quebra(v_[d - 1]) && !codigos_.contem(v_[d - 1])) return d;
        return v_.fimDoTrecho ? v_.fim : -1;
    }

    // Records the find of text [inicio, fim) with its padding; where to go on from, or -1 when
    // the padding may go on past the view.
    //
    // The padding is the spaces after the text (wide spaces too in the double-byte kind), then
    // the zeros after them, up to the first byte that is neither. Of the zeros, the budget takes
    // a terminator and the alignment after it (up to a multiple of 4 bytes, as a compiler lays
    // out its strings) and no more: further zeros may be a value's (a price of 0, the zero bytes
    // of a little-endian number, a nop), the end of a file or an area that nothing uses yet.
    // Zeros that end before that multiple at another byte give only the multiple of 4 before
    // it. A zero that ends the budget is kept out of it: it is the terminator. Fields of
    // fixed-width tables and of records get their width where the finds are handed over.
    std::int64_t acrescenta(std::int64_t inicio, std::int64_t fim, std::uint8_t tipo,
                            bool depuracao = false) {
        const auto alinhadoAbaixo = [](std::int64_t p) { return p & ~std::int64_t{3}; };
        std::int64_t espacos = fim;
        for (const std::int64_t ate = fim + kLarguraDeCampo; espacos < std::min(ate, v_.fim);) {
            if (v_[espacos] == ' ')
                ++espacos;
            else if (tipo == 1 && espacos + 1 < v_.fim && v_[espacos] == 0x81 &&
                     v_[espacos + 1] == 0x40)
                espacos += 2;
            else
                break;
        }
        std::int64_t zeros = espacos;
        while (zeros < std::min(espacos + kLarguraDeCampo, v_.fim) && v_[zeros] == 0)
            ++zeros;
        if (zeros == v_.fim && !v_.fimDoTrecho) return -1;
        const std::int64_t alinhado = (espacos | 3) + 1;  // the next multiple of 4 after a zero
        std::int64_t orcamento;
        if (zeros == espacos || zeros >= alinhado)
            orcamento = std::min(zeros, alinhado);
        else if (zeros == v_.fim)  // the stretch's end
            orcamento = zeros;
        else
            orcamento = std::max(espacos, alinhadoAbaixo(zeros));
        if (orcamento > fim && v_[orcamento - 1] == 0) --orcamento;
        orcamento = std::min(orcamento, inicio + kMaiorOrcamento);
        saida_.push_back({inicio, std::min(fim, orcamento), orcamento, zeros, tipo, depuracao});
        return zeros;
    }

    const Vista& v_;
    int minimo_;
    const CodigosDoTipo& codigos_;
    std::vector<Bruto>& saida_;
    const TabelaDePares<std::uint8_t>& unidades_;
    const TabelaDePares<Unidade>& largas_;
    std::vector<std::uint64_t>& mascaras_;  // of the view's words, for the kind being scanned
    std::vector<std::uint64_t>& terminos_;  // of the view's words, for the single-byte kind
    const caminhos::Caminho& caminho_ = caminhos::atual();  // how the masks are worked out
    std::size_t palavras_ = 0;                              // of the view, that the masks are of
    std::vector<std::uint64_t> marcadas_;   // a bit for each of the view's words, single-byte kind
    std::vector<Faixa>& faixas_;            // the codes of the run at hand
};

// What one thread keeps from block to block.
class Leitor {
public:
    explicit Leitor(const funcoes::ArquivoIso& imagem) : imagem_(imagem) {}

    // Data bytes [inicio, fim) of `trecho`, Form 2 sectors read as kForaDoTrecho.
    Vista le(const Trecho& trecho, std::int64_t inicio, std::int64_t fim) {
        inicio = std::max(inicio, trecho.inicio);
        fim = std::min(fim, trecho.fim);
        const std::int64_t primeiro = inicio / kTamanhoDados;
        const std::int64_t ultimo = (fim - 1) / kTamanhoDados;
        const auto bytes = static_cast<std::size_t>((ultimo - primeiro + 1) * kTamanhoSetor);
        if (bytes > capacidade_) bruto_ = funcoes::bufferAlinhado(capacidade_ = bytes);
        imagem_.le(primeiro * kTamanhoSetor, reinterpret_cast<char*>(bruto_.get()),
                   static_cast<std::int64_t>(bytes));
        dados_.resize(static_cast<std::size_t>(fim - inicio + 3 * kPalavra));
        std::fill(dados_.end() - 3 * kPalavra, dados_.end(), kForaDoTrecho);
        for (std::int64_t setor = primeiro; setor <= ultimo; ++setor) {
            const unsigned char* s = bruto_.get() + (setor - primeiro) * kTamanhoSetor;
            const std::int64_t de = std::max(inicio, setor * kTamanhoDados);
            const std::int64_t ate = std::min(fim, (setor + 1) * kTamanhoDados);
            unsigned char* destino = dados_.data() + (de - inicio);
            if (edc::tipoDoSetor(s) == edc::Tipo::Modo2Forma2)
                std::fill_n(destino, ate - de, kForaDoTrecho);
            else
                std::copy_n(s + kInicioDados + (de - setor * kTamanhoDados), ate - de, destino);
        }
        return {dados_.data(), inicio, fim, fim == trecho.fim};
    }

    // Room for the scan's work, kept from one view to the next.
    std::vector<Bruto>& brutos() { return brutos_; }
    std::vector<std::uint64_t>& mascaras() { return mascaras_; }
    std::vector<std::uint64_t>& terminos() { return terminos_; }
    std::vector<Faixa>& faixas() { return faixas_; }

private:
    const funcoes::ArquivoIso& imagem_;
    funcoes::BufferAlinhado bruto_;  // the sectors as read: the kernel copies faster to a page
    std::size_t capacidade_ = 0;
    std::vector<unsigned char> dados_;
    std::vector<Bruto> brutos_;
    std::vector<std::uint64_t> mascaras_;
    std::vector<std::uint64_t> terminos_;
    std::vector<Faixa> faixas_;
};

// ---- Short lines between codes --------------------------------------------------------------

// A script whose lines each start and end with a control byte that the catalogue may not know
// ("\x01a Tent\x02"): a line that no padding ends must be twice the minimum to be found on its
// own. A shorter one is proposed when it is one of the lines right before or after a found one
// with the same two bytes around it, back to back (a byte of each between two lines, or one
// that is both), up to kAlcanceDaCadeia bytes from the found one; lines shorter than the
// minimum are passed over. Elsewhere, a short line beside another line between the same two
// bytes is proposed when those bytes are around finds of the file before it
// (Varredura::linhasEntreCodigos, and where the finds are handed over).
// The short lines beside the single-byte finds of `brutos` that are lines between codes, added
// to them; false when the view must reach further.
bool linhasCurtas(const Vista& v, int minimo, std::vector<Bruto>& brutos) {
    const std::size_t achados = brutos.size();
    const auto acrescenta = [&](std::int64_t inicio, std::int64_t fim) {
        for (std::size_t k = achados; k < brutos.size(); ++k)
            if (brutos[k].inicio == inicio) return;  // beside two found lines
        const std::string_view texto(reinterpret_cast<const char*>(v.bytes + (inicio - v.inicio)),
                                     static_cast<std::size_t>(fim - inicio));
        brutos.push_back({inicio, fim, fim, fim, 0, depuracao(texto)});
    };
    for (std::size_t k = 0; k < achados; ++k) {
        const Bruto b = brutos[k];
        if (b.tipo != 0 || b.pendente || b.orcamento != b.texto || b.inicio <= v.inicio ||
            b.texto >= v.fim)
            continue;
        const unsigned char abre = v[b.inicio - 1], fecha = v[b.texto];
        if (!controle(abre) || !controle(fecha)) continue;
        const std::int64_t entre = abre == fecha ? 1 : 2;
        // The lines after it: each from the byte after an `abre` that follows a `fecha`.
        for (std::int64_t fecho = b.texto;;) {
            const std::int64_t inicio = fecho + entre;
            if (inicio >= v.fim) {
                if (!v.fimDoTrecho) return false;
                break;
            }
            if (v[inicio - 1] != abre) break;
            std::int64_t fim = inicio;
            while (fim < v.fim && fim - b.texto <= kAlcanceDaCadeia && textoSimples(v[fim]))
                ++fim;
            if (fim == v.fim && !v.fimDoTrecho) return false;
            if (fim == v.fim || v[fim] != fecha) break;
            if (fim - inicio >= minimo) {
                if (!linhaCurta(v, inicio, fim, minimo)) break;
                acrescenta(inicio, fim);
            }
            fecho = fim;
        }
        // The lines before it, the same way back; never past the view's start.
        const std::int64_t limite = std::max(b.inicio - kAlcanceDaCadeia, v.inicio);
        for (std::int64_t comeco = b.inicio;;) {
            const std::int64_t fim = comeco - entre;
            if (fim <= limite || v[fim] != fecha) break;
            std::int64_t inicio = fim;
            while (inicio - 1 > limite && textoSimples(v[inicio - 1]))
                --inicio;
            if (v[inicio - 1] != abre) break;
            if (fim - inicio >= minimo) {
                if (!linhaCurta(v, inicio, fim, minimo)) break;
                acrescenta(inicio, fim);
            }
            comeco = inicio;
        }
    }
    return true;
}

// The finds of one part of a block, appended to `achados`.
void procuraNaParte(Leitor& leitor, const Bloco& parte, const Opcoes& opcoes, const Regras& regras,
                    std::vector<Proposta>& achados) {
    // Past the part, the view needs only the end of its last find; it grows when that is not
    // enough.
    for (std::int64_t alem = kTamanhoDados;; alem *= 8) {
        // Before the part, the lines that a find in it may have before it.
        const Vista v =
            leitor.le(parte.trecho, parte.inicio - 1 - kAlcanceDaCadeia, parte.fim + alem);
        std::vector<Bruto>& brutos = leitor.brutos();
        brutos.clear();
        bool completo = true;
        if (opcoes.byteSimples) {
            Varredura simples(v, regras.minimoSimples, regras.codigosSimples, brutos,
                              leitor.mascaras(), leitor.terminos(), leitor.faixas());
            completo = simples.percorre<Varredura::Simples>(parte) &&
                       simples.linhasEntreCodigos(parte);
        }
        if (completo && opcoes.duploByte)
            completo = Varredura(v, regras.minimoDuplo, regras.codigosDuplo, brutos,
                                 leitor.mascaras(), leitor.terminos(), leitor.faixas())
                           .percorre<Varredura::Duplo>(parte);
        if (completo && opcoes.byteSimples)
            completo = linhasCurtas(v, regras.minimoSimples, brutos);
        if (!completo) continue;
        // A pending line after a find at the same place, which the hand-over leaves out.
        std::sort(brutos.begin(), brutos.end(), [](const Bruto& a, const Bruto& b) {
            return a.inicio < b.inicio || (a.inicio == b.inicio && a.pendente < b.pendente);
        });
        for (const Bruto& b : brutos) {
            const std::int64_t tamanho = b.orcamento - b.inicio;
            const auto* primeiro = v.bytes + (b.inicio - v.inicio);
            const auto texto = static_cast<std::size_t>(b.texto - b.inicio);
            Achado a;
            a.offset = funcoes::posicaoDoDado(b.inicio);
            a.tipo = b.tipo;
            a.tamanho = static_cast<std::int32_t>(tamanho);
            a.bytes.assign(primeiro, primeiro + tamanho);
            a.bytesDoTexto = texto;
            a.provavel = !b.depuracao && b.inicio >= regras.fimDaAreaDoSistema;
            if (opcoes.formata && !b.pendente) a.linha = opcoes.formata(a);
            const bool entreCodigos = b.tipo == 0 && b.orcamento == b.texto &&
                                      b.inicio > v.inicio && b.texto < v.fim &&
                                      controle(v[b.inicio - 1]) && controle(v[b.texto]);
            achados.push_back(
                {std::move(a), b.inicio, b.preenchido,
                 std::string(primeiro + tamanho, v.bytes + (b.preenchido - v.inicio)),
                 static_cast<std::uint16_t>(entreCodigos ? v[b.inicio - 1] << 8 | v[b.texto] : 0),
                 b.pendente});
            analisaParaCampos(achados.back());
        }
        return;
    }
}

// A block is scanned in parts small enough for the view, its masks and the raw sectors to
// stay in a core's cache; the parts meet as blocks do.
constexpr std::int64_t kDadosPorParte = 256 * kTamanhoDados;

std::vector<Proposta> procuraNoBloco(Leitor& leitor, const Bloco& bloco, const Opcoes& opcoes,
                                   const Regras& regras) {
    std::vector<Proposta> achados;
    for (std::int64_t de = bloco.inicio; de < bloco.fim; de += kDadosPorParte)
        procuraNaParte(leitor, {bloco.trecho, de, std::min(bloco.fim, de + kDadosPorParte)}, opcoes,
                       regras, achados);
    return achados;
}

// The stretches to scan, in the order of the image.
std::vector<Trecho> trechos(const funcoes::ArquivoIso& imagem,
                            const std::optional<std::vector<disco::Arquivo>>& arquivos,
                            const Opcoes& opcoes) {
    // Only what a catalogue's 32-bit Offset can reach, and whole sectors.
    const std::int64_t setores =
        std::min(imagem.tamanho(), std::int64_t{INT32_MAX} + 1) / kTamanhoSetor;
    const std::int64_t limite = setores * kTamanhoDados;
    if (!arquivos) {
        if (!opcoes.arquivos.empty())
            throw funcoes::Erro(mensagens::formata(mensagens::kSemVolume, {imagem.nome()}));
        return {{0, limite}};
    }
    for (const std::string& pedido : opcoes.arquivos)
        if (std::none_of(arquivos->begin(), arquivos->end(),
                         [&](const disco::Arquivo& a) { return a.caminho == pedido; }))
            throw funcoes::Erro(
                mensagens::formata(mensagens::kArquivoDesconhecido, {imagem.nome(), pedido}));
    std::map<std::int64_t, std::int64_t> porInicio;  // one stretch for files that share data
    for (const disco::Arquivo& a : *arquivos) {
        const bool pedido = opcoes.arquivos.empty() ||
                            std::find(opcoes.arquivos.begin(), opcoes.arquivos.end(), a.caminho) !=
                                opcoes.arquivos.end();
        if (!pedido || a.form2 || a.tamanho == 0) continue;
        const std::int64_t inicio = a.lba * kTamanhoDados;
        const std::int64_t fim = std::min(inicio + a.tamanho, limite);
        if (inicio < fim) porInicio[inicio] = std::max(porInicio[inicio], fim);
    }
    std::vector<Trecho> lista;
    for (const auto& [inicio, fim] : porInicio)
        lista.push_back({inicio, fim});
    return lista;
}

std::vector<Bloco> blocos(const std::vector<Trecho>& lista, std::int64_t setoresPorBloco) {
    const std::int64_t passo = std::max<std::int64_t>(1, setoresPorBloco) * kTamanhoDados;
    std::vector<Bloco> saida;
    for (const Trecho& t : lista)
        for (std::int64_t d = t.inicio; d < t.fim; d += passo)
            saida.push_back({t, d, std::min(t.fim, d + passo)});
    return saida;
}

// The blocks' finds, worked out by one thread per core and handed over in the blocks' order;
// the threads keep at most a few blocks ahead of the one handed over.
class Trabalho {
public:
    Trabalho(const funcoes::ArquivoIso& imagem, std::vector<Bloco> lista, const Opcoes& opcoes,
             const Regras& regras)
        : blocos_(std::move(lista)) {
        const std::size_t nucleos = paralelo::nucleos();
        janela_ = 2 * nucleos;
        for (std::size_t k = 0; k < std::min(nucleos, blocos_.size()); ++k)
            threads_.emplace_back(
                [this, &imagem, &opcoes, &regras] { trabalha(imagem, opcoes, regras); });
    }
    ~Trabalho() {
        {
            std::lock_guard trava(mutex_);
            parar_ = true;
        }
        vaga_.notify_all();
        for (auto& t : threads_)
            t.join();
    }
    Trabalho(const Trabalho&) = delete;
    Trabalho& operator=(const Trabalho&) = delete;

    std::size_t quantos() const { return blocos_.size(); }
    const Bloco& bloco(std::size_t k) const { return blocos_[k]; }

    // The finds of block `k`, once its thread is done; the blocks are taken in order.
    std::vector<Proposta> toma(std::size_t k) {
        std::unique_lock trava(mutex_);
        pronto_.wait(trava, [&] { return falha_ || prontos_.count(k); });
        if (falha_) std::rethrow_exception(falha_);
        std::vector<Proposta> achados = std::move(prontos_[k]);
        prontos_.erase(k);
        entregues_ = k + 1;
        trava.unlock();
        vaga_.notify_one();  // room for one more block in the window
        return achados;
    }

private:
    void trabalha(const funcoes::ArquivoIso& imagem, const Opcoes& opcoes, const Regras& regras) {
        Leitor leitor(imagem);
        for (;;) {
            std::size_t k;
            {
                std::unique_lock trava(mutex_);
                vaga_.wait(trava, [&] { return parar_ || proximo_ < entregues_ + janela_; });
                if (parar_ || proximo_ >= blocos_.size()) return;
                k = proximo_++;
            }
            try {
                auto achados = procuraNoBloco(leitor, blocos_[k], opcoes, regras);
                std::lock_guard trava(mutex_);
                prontos_[k] = std::move(achados);
            } catch (...) {
                std::lock_guard trava(mutex_);
                falha_ = std::current_exception();
            }
            pronto_.notify_one();  // only the caller waits for blocks
        }
    }

    const std::vector<Bloco> blocos_;
    std::size_t janela_ = 1;
    std::mutex mutex_;
    std::condition_variable pronto_;  // a block is done, or failed
    std::condition_variable vaga_;    // the window has room for another block
    std::size_t proximo_ = 0;         // the next block a thread takes
    std::size_t entregues_ = 0;       // blocks handed over
    std::map<std::size_t, std::vector<Proposta>> prontos_;
    std::exception_ptr falha_;
    bool parar_ = false;
    std::vector<std::thread> threads_;
};

// ---- Fixed-width tables ----------------------------------------------------------------------

// The fewest fields of a fixed-width table, and its narrowest field.
constexpr std::size_t kMinimoDeCampos = 3;
constexpr std::int64_t kCampoMaisEstreito = 4;
// How many records with more room than the last find make it something else after them.
constexpr std::size_t kRegistrosQueDecidem = 3;

// A padding byte of the kind at `k` of `b`, and how many bytes it takes (a wide space two).
std::size_t preenchimentoEm(const std::string& b, std::size_t k, std::uint8_t tipo) {
    if (b[k] == ' ' || b[k] == '\0') return 1;
    if (tipo == 1 && k + 1 < b.size() && b[k] == '\x81' && b[k + 1] == '\x40') return 2;
    return 0;
}

// How many bytes of a field are its text: all but the padding at its end.
std::size_t textoDoCampo(const std::string& campo, std::uint8_t tipo) {
    std::size_t n = campo.size();
    for (;;) {
        if (n > 0 && (campo[n - 1] == ' ' || campo[n - 1] == '\0'))
            --n;
        else if (tipo == 1 && n >= 2 && campo[n - 2] == '\x81' && campo[n - 1] == '\x40')
            n -= 2;
        else
            return n;
    }
}

// The finds in Offset order, the fields of fixed-width tables and records made slots of their
// own. Texts at a constant stride, each padded with spaces, zeros or wide spaces to the next,
// are one slot per field, its budget the field's width (the last field's padding up to the
// stride), with no terminator kept out: the game reads a field by its width. Texts at a
// constant stride with other bytes between them are the names of records: each gets the room
// that all of them have before the first value of their record, less a terminator.
//
// A table padded with spaces or wide spaces is one run of the scan, split here where a text
// starts after padding at a multiple of the stride; one padded with zeros is a find per field,
// taken as a table when at least one field has more zeros than a compiler's alignment gives
// (4), and so are records.
class Campos {
public:
    Campos(const std::function<void(const Achado&)>& saida,
           const std::function<std::string(const Achado&)>& formata)
        : saida_(saida), formata_(formata) {}

    void recebe(Proposta p) {
        if (divide(p)) return;  // each field is judged on its own
        if (p.repetitivo) return;
        while (!fila_.empty() && !continua(p)) {
            if (fila_.size() >= kMinimoDeCampos) {
                esvazia();
                break;
            }
            saida_(fila_.front().achado);
            fila_.erase(fila_.begin());
            lacuna_ = false;
        }
        // A field between two found ones holds a text too short to find, or none: more
        // padding than an alignment gives.
        if (fila_.size() >= 2 && p.inicio - fila_.back().inicio > fila_[1].inicio - fila_[0].inicio)
            lacuna_ = true;
        fila_.push_back(std::move(p));
    }
    void termina() { esvazia(); }

    // What `recebe` judges of `p` by its bytes alone (Proposta::tabelas, Proposta::repetitivo).
    static void analisa(Proposta& p) {
        const std::string b = inteiro(p);
        const std::uint8_t tipo = p.achado.tipo;
        std::vector<std::size_t> inicios;  // where a text starts after padding, in the text
        std::size_t preenchimento = 0;
        for (std::size_t k = 0; k < p.achado.bytesDoTexto;) {
            const std::size_t n = preenchimentoEm(b, k, tipo);
            if (n > 0) {
                preenchimento += n, k += n;
                continue;
            }
            if (preenchimento >= 2) inicios.push_back(k);
            preenchimento = 0;
            k += tipo == 1 && static_cast<unsigned char>(b[k]) >= 0x80 ? 2 : 1;
        }
        p.tabelas = emTabelas(b, inicios, tipo, true);
        if (p.tabelas.empty()) p.tabelas = emTabelas(b, inicios, tipo, false);
        const auto* texto = reinterpret_cast<const unsigned char*>(p.achado.bytes.data());
        p.repetitivo = repetitivo(texto, p.achado.bytesDoTexto, tipo);
    }

private:
    // The bytes of `p` from its start, its padding included.
    static std::string inteiro(const Proposta& p) { return p.achado.bytes + p.alem; }

    // Whether `p` is the next field or record of the table in the queue. Between them there
    // may be a field or two whose text is too short to be found.
    bool continua(const Proposta& p) const {
        const Proposta& ultimo = fila_.back();
        if (p.achado.tipo != ultimo.achado.tipo || p.inicio < ultimo.preenchido) return false;
        const std::int64_t passo = p.inicio - ultimo.inicio;
        const std::int64_t largura = fila_.size() < 2 ? passo : fila_[1].inicio - fila_[0].inicio;
        if (largura < kCampoMaisEstreito || largura > kLarguraDeCampo) return false;
        if (static_cast<std::int64_t>(p.achado.bytesDoTexto) > largura) return false;
        if (passo % largura != 0 || passo > 3 * largura) return false;
        // Fields padded up to the next, or records with values between them: one or the other.
        // A field's zeros reach its end: a text whose zeros stop short of it is what follows the
        // table (a record with its price right after its name).
        const bool colados = fila_[0].preenchido == fila_[0].inicio + largura;
        if (colados && p.preenchido < p.inicio + largura) return false;
        return colados == (ultimo.preenchido == ultimo.inicio + largura);
    }

    // The queue's finds, as a table's fields when they are one, each on its own otherwise.
    void esvazia() {
        const std::int64_t largura =
            fila_.size() >= 2 ? fila_[1].inicio - fila_[0].inicio : kLarguraDeCampo;
        if (fila_.size() >= kMinimoDeCampos && fila_[0].preenchido == fila_[0].inicio + largura) {
            // A field but the last (whose padding may run into anything) padded with more than
            // an alignment's zeros.
            bool largo = lacuna_;
            for (std::size_t k = 0; k + 1 < fila_.size(); ++k)
                largo = largo || largura - static_cast<std::int64_t>(fila_[k].achado.bytesDoTexto) > 4;
            for (const Proposta& p : fila_)
                if (largo)
                    emite(p, inteiro(p).substr(0, static_cast<std::size_t>(largura)));
                else
                    saida_(p.achado);
        } else if (fila_.size() >= kMinimoDeCampos) {
            // Records: the room before the first value. Every record's zeros reach it (a price
            // of 0, a value's zero bytes, go further: values are aligned), so it is the least
            // room of them. The last find may be a text of something else after the records,
            // with less: when three records or more have more, it is that, and no record; with
            // fewer, its room is theirs (the others may all have a price of 0), but its own
            // budget is not widened to it. A find with less room, or whose text fills it, is no
            // record.
            const auto ate = [](const Proposta& p) {
                return (p.preenchido & ~std::int64_t{3}) - p.inicio;
            };
            std::int64_t campo = ate(fila_.front());
            for (std::size_t k = 1; k + 1 < fila_.size(); ++k)
                campo = std::min(campo, ate(fila_[k]));
            const bool ultimoMenor = ate(fila_.back()) < campo;
            if (ultimoMenor && fila_.size() - 1 < kRegistrosQueDecidem)
                campo = ate(fila_.back());
            for (const Proposta& p : fila_) {
                std::string bytes = inteiro(p);
                auto n = static_cast<std::size_t>(campo);
                const bool outro = ate(p) < campo || (ultimoMenor && &p == &fila_.back());
                if (outro || n <= p.achado.bytesDoTexto || n > bytes.size()) {
                    saida_(p.achado);
                    continue;
                }
                if (bytes[n - 1] == '\0') --n;
                if (n < static_cast<std::size_t>(p.achado.tamanho)) {
                    saida_(p.achado);
                    continue;
                }
                bytes.resize(n);
                Achado a = p.achado;
                a.tamanho = static_cast<std::int32_t>(n);
                a.bytes = std::move(bytes);
                reescreve(a);
                saida_(a);
            }
        } else {
            for (const Proposta& p : fila_)
                saida_(p.achado);
        }
        fila_.clear();
        lacuna_ = false;
    }

    void emite(const Proposta& p, std::string campo, std::int64_t deslocamento = 0) {
        Achado a;
        a.offset = funcoes::posicaoDoDado(p.inicio + deslocamento);
        a.tipo = p.achado.tipo;
        a.tamanho = static_cast<std::int32_t>(campo.size());
        a.bytes = std::move(campo);
        a.bytesDoTexto = textoDoCampo(a.bytes, a.tipo);
        const auto* texto = reinterpret_cast<const unsigned char*>(a.bytes.data());
        if (a.bytesDoTexto == 0 || repetitivo(texto, a.bytesDoTexto, a.tipo))
            return;  // an empty field is no text
        a.provavel = p.achado.provavel && provavel(a);
        reescreve(a);
        saida_(a);
    }

    // A run that holds the fields of a table padded with spaces, given out as them.
    bool divide(const Proposta& p) {
        const std::vector<Tabela>& tabelas = p.tabelas;
        if (tabelas.empty()) return false;
        const std::string b = inteiro(p);
        const std::uint8_t tipo = p.achado.tipo;
        esvazia();
        for (const Tabela& t : tabelas)
            for (std::size_t k = 0; k < t.campos; ++k) {
                const std::size_t de = t.origem + k * t.largura;
                std::string campo = b.substr(de, t.largura);
                if (&t == &tabelas.back() && k + 1 == t.campos)
                    campo.resize(preenchidoComo(campo, t.preenchimento, tipo));
                emite(p, std::move(campo), static_cast<std::int64_t>(de));
            }
        return true;
    }

    // The tables of a run, by its starts after padding; none when they are no table. Tables of
    // different widths may follow one another (`porPasso`): each is where the starts keep to
    // its stride; otherwise the starts are of one table. The run may end in a byte of what
    // follows that reads as text: the last table without its last start, then.
    static std::vector<Tabela> emTabelas(const std::string& b, const std::vector<std::size_t>& inicios,
                                         std::uint8_t tipo, bool porPasso) {
        std::vector<Tabela> tabelas;
        std::size_t desde = 0;
        for (std::size_t de = 0; de < inicios.size();) {
            std::size_t ate = porPasso ? de + 1 : inicios.size();
            while (ate < inicios.size() && mesmoPasso(inicios, de, ate))
                ++ate;
            // The start where the stride changes begins the next table.
            const bool ultima = ate == inicios.size();
            const std::size_t fim = ultima ? ate : ate - 1;
            std::vector<std::size_t> grupo(inicios.begin() + static_cast<std::ptrdiff_t>(de),
                                           inicios.begin() + static_cast<std::ptrdiff_t>(fim));
            std::optional<Tabela> t = tabela(b, grupo, tipo, desde);
            if (!t && ultima && grupo.size() > 2) {
                grupo.pop_back();
                t = tabela(b, grupo, tipo, desde);
            }
            if (!t) return {};
            desde = t->origem + t->campos * t->largura;
            tabelas.push_back(std::move(*t));
            de = fim;
        }
        return tabelas;
    }

    // Whether the start `ate` keeps to the stride of the starts from `de` on: a multiple of the
    // first step, up to three of them (fields whose text hides their start between).
    static bool mesmoPasso(const std::vector<std::size_t>& inicios, std::size_t de, std::size_t ate) {
        if (ate == de + 1) return true;
        const std::size_t passo = inicios[de + 1] - inicios[de];
        const std::size_t d = inicios[ate] - inicios[ate - 1];
        return d % passo == 0 && d <= 3 * passo;
    }

    // The table that the starts `inicios` of `b` are of, its first field at `desde` or after.
    static std::optional<Tabela> tabela(const std::string& b, const std::vector<std::size_t>& inicios,
                                        std::uint8_t tipo, std::size_t desde) {
        if (inicios.size() < 2) return std::nullopt;
        // The stride: what the starts have in common. A field that its text fills but for one
        // byte of padding hides its end; the next start still falls on the stride.
        std::size_t largura = 0;
        for (std::size_t i : inicios)
            largura = std::gcd(largura, i - inicios[0]);
        if (largura < static_cast<std::size_t>(kCampoMaisEstreito)) return std::nullopt;
        const auto terminaPreenchido = [&](std::size_t fim) {
            return preenchimentoEm(b, fim - 1, tipo) != 0 ||
                   (tipo == 1 && fim >= 2 && b[fim - 2] == '\x81' && b[fim - 1] == '\x40');
        };
        // The first field: back from the first start over the fields that end in padding, never
        // before `desde` (the end of a table before it). Bytes of something else before it (an
        // image's pixels that read as text) are no part of the table.
        std::size_t origem = inicios[0];
        while (origem >= desde + largura && terminaPreenchido(origem))
            origem -= largura;
        const std::size_t campos = (inicios.back() - origem) / largura + 1;
        if (campos < kMinimoDeCampos || 2 * (inicios.size() + 1) < campos) return std::nullopt;
        for (std::size_t k = 1; k < campos; ++k)  // each field after padding
            if (!terminaPreenchido(origem + k * largura)) return std::nullopt;
        // The padding of the first field: wide spaces (a space may end them at an odd width),
        // or the byte that ends it.
        const std::string primeiro = b.substr(origem, largura);
        const bool largos = tipo == 1 && primeiro.find("\x81\x40", textoDoCampo(primeiro, tipo)) !=
                                             std::string::npos;
        std::string preenchimento =
            largos ? std::string("\x81\x40") : b.substr(origem + largura - 1, 1);
        return Tabela{origem, largura, campos, std::move(preenchimento)};
    }

    // How many bytes of the last field of a table are its text and the padding of the kind
    // that the table's fields have (wide spaces, and a space that ends them at an odd width):
    // what follows the table may start with other padding (a value's zero bytes after fields
    // padded with spaces).
    static std::size_t preenchidoComo(const std::string& campo, const std::string& preenchimento,
                                      std::uint8_t tipo) {
        std::size_t n = textoDoCampo(campo, tipo);
        while (n + preenchimento.size() <= campo.size() &&
               campo.compare(n, preenchimento.size(), preenchimento) == 0)
            n += preenchimento.size();
        if (preenchimento.size() == 2 && n + 1 == campo.size() && campo[n] == ' ') ++n;
        return n;
    }

    // A find that the hand-over changed, written again.
    void reescreve(Achado& a) const {
        if (formata_) a.linha = formata_(a);
    }

    const std::function<void(const Achado&)>& saida_;
    const std::function<std::string(const Achado&)>& formata_;
    std::vector<Proposta> fila_;
    bool lacuna_ = false;  // the queue's table has a field that no find is
};

void analisaParaCampos(Proposta& p) {
    Campos::analisa(p);
}

// ---- Short lines by the file's finds ----------------------------------------------------------

// How many finds of a file before it between the same two control bytes make a short line
// between them a text.
constexpr std::uint32_t kLinhasQueDecidem = 3;

// The finds of a stretch (a file) so far that are lines between control bytes, counted by the
// bytes around them.
class LinhasDoTrecho {
public:
    LinhasDoTrecho() : contagem_(std::size_t{1} << 16) {}

    // Starts counting anew where a new stretch starts.
    void trecho(std::int64_t inicio) {
        if (inicio == inicio_) return;
        inicio_ = inicio;
        for (std::uint16_t c : usados_)
            contagem_[c] = 0;
        usados_.clear();
    }
    void conta(std::uint16_t codigos) {
        if (codigos == 0) return;
        if (contagem_[codigos]++ == 0) usados_.push_back(codigos);
    }
    // Whether a short line between the bytes `codigos` is a text: the stretch's finds before it
    // are often between the same ones.
    bool decide(std::uint16_t codigos) const { return contagem_[codigos] >= kLinhasQueDecidem; }

private:
    std::int64_t inicio_ = -1;
    std::vector<std::uint32_t> contagem_;  // by the bytes around, the one before in the high half
    std::vector<std::uint16_t> usados_;    // those counted in this stretch
};

}  // namespace

// The data bytes of a disc's system area, its first 16 sectors.
constexpr std::int64_t kDadosDaAreaDoSistema = 16 * kTamanhoDados;

void procura(const funcoes::ArquivoIso& imagem,
             const std::optional<std::vector<disco::Arquivo>>& arquivos, const Opcoes& opcoes,
             const std::function<void(const Achado&)>& achado, const Progresso& progresso) {
    const Regras regras{opcoes.minimo.value_or(kMinimoByteSimples),
                        opcoes.minimo.value_or(kMinimoDuploByte),
                        CodigosDoTipo(opcoes.codigos, 0), CodigosDoTipo(opcoes.codigos, 1),
                        arquivos ? 0 : kDadosDaAreaDoSistema};
    const std::vector<Trecho> lista = trechos(imagem, arquivos, opcoes);
    std::int64_t total = 0, feitos = 0;
    for (const Trecho& t : lista)
        total += t.fim - t.inicio;
    Trabalho trabalho(imagem, blocos(lista, opcoes.setoresPorBloco), opcoes, regras);
    Campos campos(achado, opcoes.formata);
    LinhasDoTrecho linhas;
    std::int64_t fimDoAnterior = -1;  // in data bytes: finds of the two kinds never overlap
    for (std::size_t k = 0; k < trabalho.quantos(); ++k) {
        const Bloco& b = trabalho.bloco(k);
        linhas.trecho(b.trecho.inicio);
        for (Proposta& p : trabalho.toma(k)) {
            if (p.inicio < fimDoAnterior) continue;
            if (p.pendente) {
                if (!linhas.decide(p.codigos)) continue;
                if (opcoes.formata) p.achado.linha = opcoes.formata(p.achado);
            }
            linhas.conta(p.codigos);
            fimDoAnterior = p.inicio + p.achado.tamanho;
            campos.recebe(std::move(p));
        }
        feitos += b.fim - b.inicio;
        if (progresso) progresso(feitos, total);
    }
    campos.termina();
}

}  // namespace descoberta
