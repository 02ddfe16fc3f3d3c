// The program's PO reader against gettext's own library over many PO files drawn at random from
// a fixed seed: well-formed ones in every corner of the syntax, and the same with bytes cut,
// added or moved. Each must give the same translations, or the same refusal, from both.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "erros.h"
#include "po_do_gettext.h"
#include "temporario.h"
#include "trabalho/arquivos_de_traducao.h"

namespace {

// Draws the pieces of a PO file from one generator.
class Sorteio {
public:
    explicit Sorteio(std::uint32_t semente) : gerador_(semente) {}

    // Half the files are drawn from what a well-formed file may hold only, so that many are
    // read whole; the others from anything, and half of those have bytes changed after.
    std::string arquivo() {
        limpo_ = chance(50);
        std::string s;
        const int entradas = inteiro(0, 7);
        const int cabecalhoEm = chance(85) ? (chance(80) ? 0 : inteiro(0, entradas)) : -1;
        for (int k = 0; k <= entradas; ++k) {
            if (k == cabecalhoEm) s += cabecalho();
            if (k < entradas) s += entrada();
            if (chance(10)) s += espacos();
        }
        return !limpo_ && chance(50) ? mutado(std::move(s)) : s;
    }

private:
    int inteiro(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(gerador_); }
    bool chance(int porCento) { return inteiro(1, 100) <= porCento; }
    template <typename T, std::size_t N>
    const T& um(const T (&opcoes)[N]) {
        return opcoes[static_cast<std::size_t>(inteiro(0, static_cast<int>(N) - 1))];
    }

    // What separates two tokens: mostly one blank or a line break, at times odder blanks.
    std::string separador() {
        static constexpr const char* kSeparadores[] = {" ",  " ",    "\n",   "\n",
                                                       "\t", "  \n", "\r\n", " \f"};
        return um(kSeparadores);
    }
    std::string espacos() {
        static constexpr const char* kEspacos[] = {"\n", "\n\n", "  \n", "\t\n", "\r\n"};
        return um(kEspacos);
    }

    // A piece of a string's text as it is written in the file, escapes included: one that a
    // UTF-8 file may hold, or one of those that a file may hold and some charset refuses.
    std::string_view pedaco() {
        static constexpr std::string_view kBons[] = {
            "a",     "Menu", " ",     "Ação",  "ニ",        "😀",      "\\n",    "\\t",
            "\\\\",  "\\\"", "\\x41", "\\101", "\\7",       "\\a\\b", "%s",     "#",
            "msgid", "\\\n", ":",     "12",    "/A.BIN:40", "\t",     "\\x1ff", "\\0777"};
        static constexpr std::string_view kOutros[] = {
            "\\004",  "\x04",      std::string_view("\0", 1),
            "\\\\\n", "\\xc3",     "\\xC3\\xA7",
            "\\0",    "\\f\\v\\r", "\\q",
            "\\x",    "\xE7",      "\xC3",
            "\xFF",   "\xE3\x81"};
        return limpo_ || chance(75) ? um(kBons) : um(kOutros);
    }

    // A string in quotes, at times continued in more strings on the following lines.
    std::string cadeias() {
        std::string s;
        const int partes = chance(75) ? 1 : inteiro(2, 3);
        for (int p = 0; p < partes; ++p) {
            if (p > 0) s += chance(80) ? "\n" : separador();
            s += '"';
            for (int n = inteiro(0, 4); n > 0; --n)
                s += pedaco();
            s += '"';
        }
        return s;
    }

    std::string contexto() {
        static constexpr const char* kContextos[] = {"1",   "47064",        "0x20",       "-3",
                                                     "",    "/MENU.BIN:64", "MENU.BIN:x", "a",
                                                     "007", "99999999999"};
        static constexpr const char* kOffsets[] = {"1", "47064", "2", "007", "99999999999"};
        if (limpo_) return '"' + std::string(um(kOffsets)) + '"';
        if (chance(15)) return cadeias();
        return '"' + std::string(um(kContextos)) + '"';
    }

    std::string comentarios() {
        static constexpr const char* kComentarios[] = {"# nota\n",
                                                       "#  nota com dois\n",
                                                       "#x\n",
                                                       "#. extraído\n",
                                                       "#: /MENU.BIN:32\n",
                                                       "#: a.c:1 /B.BIN:7 c\n",
                                                       "#, fuzzy\n",
                                                       "#, c-format, fuzzy\n",
                                                       "#,fuzzy,no-wrap\n",
                                                       "# apagada de propósito\n",
                                                       "#| msgid \"antes\"\n",
                                                       "#| msgctxt \"1\"\n",
                                                       "#| msgid \"an\"\n#| \"tes\"\n",
                                                       "#|msgid \"a\\n\"\n",
                                                       "#! fuzzy\n",
                                                       "#, fuzzy c-format\n",
                                                       "domain \"x\"\n",
                                                       "domain \"messages\"\n"};
        std::string s;
        for (int n = chance(50) ? inteiro(1, 3) : 0; n > 0; --n)
            s += um(kComentarios);
        return s;
    }

    std::string entrada() {
        std::string s = comentarios();
        if (chance(80)) s += "msgctxt" + separador() + contexto() + separador();
        s += "msgid" + separador() + (chance(5) ? "\"\"" : cadeias()) + separador();
        if (chance(12)) {
            s += "msgid_plural" + separador() + cadeias() + separador();
            for (int k = 0, formas = inteiro(0, 2); k < formas; ++k)
                s += "msgstr[" + std::to_string(chance(90) ? k : 7) + "]" + separador() +
                     cadeias() + separador();
        } else {
            s += "msgstr" + separador() + (chance(20) ? "\"\"" : cadeias());
        }
        s += "\n";
        if (chance(12)) {  // obsolete: every line under "#~"
            std::string obsoleta;
            for (std::size_t inicio = 0; inicio < s.size();) {
                const std::size_t fim = std::min(s.find('\n', inicio), s.size() - 1);
                obsoleta += (chance(90) ? "#~ " : "#~") + s.substr(inicio, fim + 1 - inicio);
                inicio = fim + 1;
            }
            s = std::move(obsoleta);
        }
        return s + (chance(85) ? "\n" : "");
    }

    std::string cabecalho() {
        static constexpr const char* kCodificacoes[] = {
            "UTF-8",   "UTF-8",  "UTF-8",     "utf8",    "ISO-8859-1",
            "CHARSET", "EUC-JP", "SHIFT_JIS", "KLINGON", "windows-1252"};
        std::string s = "msgid \"\"\nmsgstr \"\"\n";
        if (limpo_ || chance(90))
            s += "\"Content-Type: text/plain; charset=" +
                 std::string(limpo_ ? "UTF-8" : um(kCodificacoes)) + "\\n\"\n";
        if (chance(30)) s += "\"X-Generator: Remendo 1\\n\"\n";
        if (chance(30)) s += "\"X-Remendo-Exportacao: ab12\\n\"\n";
        return s + "\n";
    }

    static std::size_t inicioDaLinha(const std::string& s, std::size_t lugar) {
        const std::size_t quebra = lugar == 0 ? std::string::npos : s.rfind('\n', lugar - 1);
        return quebra == std::string::npos ? 0 : quebra + 1;
    }
    static std::string linhaEm(const std::string& s, std::size_t lugar) {
        const std::size_t inicio = inicioDaLinha(s, lugar);
        const std::size_t fim = std::min(s.find('\n', lugar), s.size());
        return s.substr(inicio, fim - inicio) + '\n';
    }

    // The file with a few of its bytes cut, added or moved, or cut short.
    std::string mutado(std::string s) {
        static constexpr char kBytes[] = {'"', '\\', '\n', '#',  '~',    '|',    '[', ']',
                                          ' ', 'x',  '0',  '\r', '\xC3', '\xFF', ',', 'm'};
        for (int n = inteiro(1, 3); n > 0 && !s.empty(); --n) {
            const auto lugar = static_cast<std::size_t>(inteiro(0, static_cast<int>(s.size()) - 1));
            switch (inteiro(0, 4)) {
                case 0:
                    s.erase(lugar, static_cast<std::size_t>(inteiro(1, 3)));
                    break;
                case 1:
                    s.insert(lugar, 1, um(kBytes));
                    break;
                case 2:
                    s.resize(lugar);
                    break;
                case 3: {  // a line repeated at the start of another
                    const std::string linha = linhaEm(s, lugar);
                    s.insert(inicioDaLinha(s, static_cast<std::size_t>(
                                                  inteiro(0, static_cast<int>(s.size()) - 1))),
                             linha);
                    break;
                }
                default:
                    s[lugar] = um(kBytes);
            }
        }
        return s;
    }

    std::mt19937 gerador_;
    bool limpo_ = false;  // the file being drawn
};

// A file's bytes as C would write them, for a failure's message.
std::string legivel(const std::string& bytes) {
    std::string s;
    for (const unsigned char c : bytes) {
        if (c == '\n')
            s += "\\n\n";
        else if (c == '\\' || c == '"')
            s += std::string("\\") + static_cast<char>(c);
        else if (c < 0x20 || c >= 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        } else
            s += static_cast<char>(c);
    }
    return s;
}

int falhas() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

TEST(PoSorteadoTest, EveryFileDrawnIsReadAsGettextReadsIt) {
    const arquivos_de_traducao::Formato& po = arquivos_de_traducao::formatoChamado("po");
    teste::PastaTemporaria pasta;
    const std::string arquivo = (pasta.caminho() / "t.po").string();
    Sorteio sorteio(20261221);
    int diferentes = 0;
    int comTraducoes = 0, recusados = 0;  // the draw must give many of both
    for (int caso = 0; caso < 3000 && diferentes < 5; ++caso) {
        const std::string conteudo = sorteio.arquivo();
        teste::gravaArquivo(arquivo, conteudo);
        const int antes = falhas();
        std::size_t lidas = 0;
        const std::string recusa =
            teste::mensagemDe([&] { lidas = teste::leComoOGettext(po, arquivo, "").size(); });
        recusados += recusa != "sem erro";
        comTraducoes += lidas > 0;
        if (falhas() > antes) {
            ++diferentes;
            ADD_FAILURE() << "case " << caso << ":\n" << legivel(conteudo);
        }
    }
    EXPECT_GT(comTraducoes, 300);
    EXPECT_GT(recusados, 300);
}

}  // namespace
