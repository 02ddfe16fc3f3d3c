// The translation files: every format through a real file and back, what each one writes and
// reads that others edit by hand (quoting, escapes, XML, encodings), its malformed files, and the
// registry's lookups.
#include "trabalho/arquivos_de_traducao.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/mensagens.h"
#include "erros.h"
#include "po_do_gettext.h"
#include "temporario.h"

// Every file the tests read in PO is read by gettext's own library too (po_do_gettext.h), and
// must give the same translations or the same refusal.

namespace {

using arquivos_de_traducao::Formato;
using arquivos_de_traducao::formatoChamado;
using intercambio::Linha;
using teste::mensagemDe;
using namespace std::string_literals;

const Formato& csv = formatoChamado("csv");
const Formato& po = formatoChamado("po");
const Formato& xliff = formatoChamado("xliff");

// A disc of one file, /MENU.BIN, from sector 20: a slot at 20 * 2352 + 24 + n is its byte n.
const std::int64_t kMenu = 20 * 2352 + 24;
const disco::Mapa kMapa({{"/MENU.BIN", 20, 4096, kMenu, kMenu + 2 * 2352 - 1, false}});

class ArquivosDeTraducaoTest : public ::testing::Test {
protected:
    std::string caminho(const std::string& nome) const { return (pasta_ / nome).string(); }

    // Writes `linhas` in `formato` into "t.<name>"; returns the file's name.
    std::string grava(const Formato& formato, const std::vector<Linha>& linhas,
                      const disco::Mapa* mapa = nullptr) const {
        const std::string arquivo = caminho("t." + std::string(formato.nome()));
        const std::size_t escritas = formato.grava(
            arquivo::Destino(arquivo, true, ""),
            [&](const std::function<void(const Linha&)>& escreve) {
                for (const Linha& l : linhas)
                    escreve(l);
                return linhas.size();
            },
            mapa);
        EXPECT_EQ(escritas, linhas.size());
        return arquivo;
    }

    // Puts `conteudo` into a file of that name; returns its full name.
    std::string arquivo(const std::string& nome, const std::string& conteudo) const {
        teste::gravaArquivo(pasta_ / nome, conteudo);
        return caminho(nome);
    }

    teste::PastaTemporaria pasta_;
};

// Every byte of a translation comes back as it went, in every format: the characters that CSV,
// PO and XML each quote or escape, the bytes a C string or XML cannot hold, text that looks like
// an escape, and the whole code page.
TEST_F(ArquivosDeTraducaoTest, EveryFormatReadsBackEveryByteItWrote) {
    std::string todos;
    for (int b = 1; b < 256; ++b)
        todos += static_cast<char>(b);
    todos += '\0';
    const std::pair<const char*, std::string> casos[] = {
        {"plain", "NOVO JOGO"},
        {"CSV's delimiters", "a,b \"c\"\r\nd\ne,"},
        {"XML's markup", "a&b<c>\"d'e ]]> &amp; <![CDATA[x]]>"},
        {"look like escapes", "C:\\x41 \\\\ \\n \\\" \\t \\"},
        {"C string and XML cannot hold", "A\0B\4C\1\x1F\x7F\r"s},
        {"Windows-1252", "A\xE7\xE3o \x80 \x81 \x8D \x9F \xA0 \xFF"},
        {"blanks at both ends", "  dois  \t"},
        {"every byte", todos},
    };
    std::vector<Linha> linhas;
    for (const auto& [nome, texto] : casos)
        linhas.push_back({static_cast<std::int32_t>(47064 + 32 * linhas.size()), "1", 24,
                          u"\u0104BC" + std::u16string(3, u'\0'), texto});
    for (const Formato* formato : arquivos_de_traducao::formatos()) {
        SCOPED_TRACE(formato->nome());
        for (const disco::Mapa* mapa : {static_cast<const disco::Mapa*>(nullptr), &kMapa}) {
            const auto lidas = teste::leComoOGettext(*formato, grava(*formato, linhas, mapa), "");
            ASSERT_EQ(lidas.size(), linhas.size());
            for (std::size_t k = 0; k < lidas.size(); ++k) {
                SCOPED_TRACE(casos[k].first);
                EXPECT_EQ(lidas[k].offset, linhas[k].offset);
                EXPECT_EQ(lidas[k].texto, linhas[k].traducao);
                EXPECT_EQ(lidas[k].semByte, "");
                EXPECT_FALSE(lidas[k].provisoria);
                // PO and XLIFF keep the translation as exported, for the import to compare.
                if (formato == &csv)
                    EXPECT_EQ(lidas[k].exportada, std::nullopt);
                else
                    EXPECT_EQ(lidas[k].exportada, linhas[k].traducao);
                if (k > 0) {
                    EXPECT_LT(lidas[k - 1].linha, lidas[k].linha);
                }
            }
        }
    }
}

// The control codes of an original go out as the placeholders that platforms check are kept; the
// PO library still reads the file.
TEST_F(ArquivosDeTraducaoTest, APoCarriesAnOriginalsControlCodesAsPlaceholders) {
    const Linha comCodigos{47064, "1", 24, u"OI{espera}{nome}{espera}{8199}", "Olá{espera}"};
    const Linha semCodigos{47096, "1", 24, u"OI", "Sim"};
    const std::string arquivo = grava(po, {comCodigos, semCodigos});
    const std::string texto = teste::leArquivo(arquivo);
    EXPECT_NE(texto.find("#, max-length:12, placeholders:\"{espera}\":\"{nome}\":\"{8199}\"\n"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("#, max-length:12\n#| msgctxt \"47096\""), std::string::npos) << texto;
    EXPECT_EQ(teste::leComoOGettext(po, arquivo, "").size(), 2u);
}

// In XLIFF a control code is a placeholder, in the source and in the target, and reads back as
// the text it stands for.
TEST_F(ArquivosDeTraducaoTest, AnXliffKeepsControlCodesAsPlaceholders) {
    const Linha linha{47064, "1", 24, u"OI{espera}{nome}", "Ol\xE1 {nome}{espera}!"};
    const std::string arquivo = grava(xliff, {linha});
    const std::string texto = teste::leArquivo(arquivo);
    EXPECT_NE(texto.find("<source>OI<ph id=\"1\">{espera}</ph><ph id=\"2\">{nome}</ph></source>"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("<target state=\"translated\">Olá <ph id=\"2\">{nome}</ph><ph "
                         "id=\"1\">{espera}</ph>!</target>"),
              std::string::npos)
        << texto;
    const auto lidas = teste::leComoOGettext(xliff, arquivo, "");
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].texto, linha.traducao);
}

// A slot not translated yet and a translation erased on purpose are both empty, and stay apart
// through PO and XLIFF: the file gives the erased one as such, and the untranslated one as none
// (PO, whose tools take an empty msgstr as untranslated) or as an empty text that is not marked.
TEST_F(ArquivosDeTraducaoTest, UntranslatedAndErasedEntriesStayApart) {
    Linha semTraducao{47064, "1", 24, u"\u0104", "", true};
    Linha apagada{47096, "1", 24, u"\u0105", "", false};
    Linha traduzida{47128, "1", 24, u"\u0106", "Sim", false};
    const struct {
        const Formato* formato;
        std::vector<std::tuple<std::int64_t, std::string, bool>> lidas;  // offset, text, erased
    } casos[] = {
        {&po, {{47096, "", true}, {47128, "Sim", false}}},
        {&xliff, {{47096, "", true}, {47128, "Sim", false}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.formato->nome());
        const auto lidas = teste::leComoOGettext(
            *caso.formato, grava(*caso.formato, {semTraducao, apagada, traduzida}), "");
        std::vector<std::tuple<std::int64_t, std::string, bool>> vistas;
        for (const auto& t : lidas)
            vistas.emplace_back(t.offset, t.texto, t.apagada);
        EXPECT_EQ(vistas, caso.lidas);
    }
}

// What a format writes beside each translation: the original as `listar` shows it (real kana,
// control bytes as escapes), and the file of the slot for the formats that take the map.
TEST_F(ArquivosDeTraducaoTest, EachFormatWritesTheOriginalAndTheFileOfTheSlot) {
    const std::vector<Linha> linhas = {
        {static_cast<std::int32_t>(kMenu + 16), "1", 24, u"\u0104\u0156 \x01", "Sim"},
        {static_cast<std::int32_t>(kMenu + 2352 + 8), "0", 10, u"", "Outro"},
    };
    struct Caso {
        const Formato& formato;
        std::vector<std::string> comMapa;  // in the file with the map, in this order
        std::string semMapa;               // also without it, in its place
    };
    const Caso casos[] = {
        {csv,
         {"\"offset\",\"tipo\",\"tamanho\",\"original\",\"traducao\",\"exportacao\"\r\n"
          "\"47080\",\"1\",\"24\",\"あァ \\x01\",\"Sim\",\"\"\r\n"
          "\"49424\",\"0\",\"10\",\"\",\"Outro\",\"\"\r\n"},
         ""},
        {po,
         {"#. Original: あァ \\x01\n#. Tipo 1, 24 bytes\n"
          "#. cada caractere conta 2 bytes; espaço, # e * contam 1\n"
          "#. Arquivo /MENU.BIN, deslocamento 16\n#: /MENU.BIN:16\n#, max-length:12\n"
          "#| msgctxt \"47080\"\n#| msgid \"Sim\"\nmsgctxt \"47080\"\n"
          "msgid \"あァ \\\\x01\"\nmsgstr \"Sim\"\n",
          // A slot without an original has its position as msgid: an empty one is the header's.
          "#. Arquivo /MENU.BIN, deslocamento 2056\n#: /MENU.BIN:2056\n#, max-length:10\n"
          "#| msgctxt \"49424\"\n#| msgid \"Outro\"\nmsgctxt \"49424\"\nmsgid \"[49424]\"\n"},
         "#. Tipo 0, 10 bytes\n#. cada caractere conta 1 byte; @ conta 2\n#, max-length:10\n"},
        {xliff,
         {"<trans-unit id=\"47080\" maxbytes=\"24\" maxwidth=\"12\" size-unit=\"char\" "
          "xml:space=\"preserve\" approved=\"yes\">\n"
          "    <source>あァ \\x01</source>\n    <target state=\"translated\">Sim</target>\n"
          "    <note>Tipo 1, 24 bytes</note>\n"
          "    <note>cada caractere conta 2 bytes; espaço, # e * contam 1</note>\n"
          "    <note>Arquivo /MENU.BIN, deslocamento 16</note>\n"
          "    <note from=\"remendo:exportada\">Sim</note>\n   </trans-unit>",
          "<trans-unit id=\"49424\" maxbytes=\"10\" maxwidth=\"10\" size-unit=\"char\" "
          "xml:space=\"preserve\" approved=\"yes\">\n"
          "    <source></source>"},
         "<note>Tipo 0, 10 bytes</note>\n    <note>cada caractere conta 1 byte; @ conta 2</note>\n"
         "    <note from=\"remendo:exportada\">Outro</note>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato.nome());
        const std::string comMapa = teste::leArquivo(grava(c.formato, linhas, &kMapa));
        std::size_t desde = 0;
        for (const std::string& parte : c.comMapa) {
            const auto lugar = comMapa.find(parte, desde);
            ASSERT_NE(lugar, std::string::npos) << parte << "\n---\n" << comMapa;
            desde = lugar + parte.size();
        }
        const std::string semMapa = teste::leArquivo(grava(c.formato, linhas));
        EXPECT_EQ(semMapa == comMapa, !c.formato.usaMapa()) << semMapa;
        EXPECT_EQ(semMapa.find("MENU.BIN"), std::string::npos) << semMapa;
        EXPECT_NE(semMapa.find(c.semMapa), std::string::npos) << semMapa;
    }
}

// A CSV from a spreadsheet or an editor, RFC 4180: quoted or bare fields, doubled quotes, line
// breaks inside quotes, LF or CRLF, columns in any order beside others, blanks kept.
TEST_F(ArquivosDeTraducaoTest, ACsvIsReadAsRfc4180Has) {
    struct Lida {
        std::int64_t offset;
        std::string texto;
        std::size_t linha;  // of the file, where the record starts
    };
    const std::pair<std::string, std::vector<Lida>> casos[] = {
        {"offset,traducao\r\n47064,Sim\r\n-5,N\xC3\xA3o\r\n",
         {{47064, "Sim", 2}, {-5, "N\xE3o", 3}}},
        {"offset,traducao\n47064,Sim\n47096,\n",  // LF line ends, an empty field last
         {{47064, "Sim", 2}, {47096, "", 3}}},
        {"offset,traducao\r\n47064,\"a,b\"\r\n47096,\"\"\"c\"\" d\"",  // no break at the end
         {{47064, "a,b", 2}, {47096, "\"c\" d", 3}}},
        {"offset,traducao\r\n47064,\"linha 1\r\nlinha 2\nfim\"\r\n47096,depois\r\n",
         {{47064, "linha 1\r\nlinha 2\nfim", 2}, {47096, "depois", 5}}},
        {"nota,traducao,offset,tipo\r\nx,  com brancos ,47064,1\r\n",
         {{47064, "  com brancos ", 2}}},
        {"offset,traducao\r\n", {}},
        // What a spreadsheet in Portuguese or Spanish saves: a byte order mark, ';' between
        // fields, and ',' inside them.
        {"\xEF\xBB\xBFoffset;traducao\r\n47064;\"Sim, claro\"\r\n47096;N\xC3\xA3o\r\n",
         {{47064, "Sim, claro", 2}, {47096, "N\xE3o", 3}}},
    };
    for (const auto& [conteudo, esperadas] : casos) {
        SCOPED_TRACE(conteudo);
        const auto lidas = teste::leComoOGettext(csv, arquivo("t.csv", conteudo), "");
        ASSERT_EQ(lidas.size(), esperadas.size());
        for (std::size_t k = 0; k < lidas.size(); ++k) {
            EXPECT_EQ(lidas[k].offset, esperadas[k].offset);
            EXPECT_EQ(lidas[k].texto, esperadas[k].texto);
            EXPECT_EQ(lidas[k].linha, esperadas[k].linha);
        }
    }
}

// A CSV of some megabytes is read a piece at a time: records, lines and characters of two to
// four bytes that the ends of the pieces cut, in UTF-8 and in UTF-16 (whose surrogate pairs a
// piece may cut too).
TEST_F(ArquivosDeTraducaoTest, ACsvLargerThanItsPiecesIsReadWhole) {
    std::string utf8 = "offset,traducao\r\n";
    const int registros = 60'000;
    std::string emojis;  // most bytes inside a character of four
    for (int k = 0; k < 12; ++k)
        emojis += "\xF0\x9F\x98\x80";
    for (int k = 0; k < registros; ++k)
        utf8 += std::to_string(k) + ",\"\xC3\xA7\xC3\xA3o\r\n" + emojis + "\xE3\x83\x8B" +
                std::to_string(k) + "\"\r\n";
    std::string utf16(utf8.size() * 2 + 2, '\0');
    const iconv_t conversor = ::iconv_open("UTF-16", "UTF-8");
    ASSERT_NE(conversor, reinterpret_cast<iconv_t>(-1));
    char* de = utf8.data();
    char* para = utf16.data();
    std::size_t faltam = utf8.size(), livres = utf16.size();
    ASSERT_NE(::iconv(conversor, &de, &faltam, &para, &livres), static_cast<std::size_t>(-1));
    ::iconv_close(conversor);
    utf16.resize(utf16.size() - livres);
    for (const auto& [conteudo, codificacao] :
         {std::pair(utf8, std::string()), std::pair(utf16, std::string("UTF-16"))}) {
        SCOPED_TRACE(codificacao);
        const auto lidas = csv.le(arquivo("grande.csv", conteudo), codificacao);
        ASSERT_EQ(lidas.size(), static_cast<std::size_t>(registros));
        for (int k = 0; k < registros; ++k) {
            const auto& t = lidas[static_cast<std::size_t>(k)];
            ASSERT_EQ(t.offset, k);
            ASSERT_EQ(t.texto, "\xE7\xE3o\r\n" + std::string(13, '?') + std::to_string(k));
            ASSERT_EQ(t.semByte, "\xF0\x9F\x98\x80\xE3\x83\x8B");
            ASSERT_EQ(t.linha, static_cast<std::size_t>(2 + 2 * k));
        }
    }
}

// A CSV is read in the encoding it is named in, UTF-8 otherwise; a PO in the one its header
// declares, whatever it is given. What Windows-1252 lacks becomes '?' and is kept aside.
TEST_F(ArquivosDeTraducaoTest, EachFormatReadsTheEncodingItShould) {
    struct Caso {
        const Formato& formato;
        std::string conteudo, codificacao;
        std::string texto, semByte;
    };
    const std::string poLatin1 =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
        "msgctxt \"47064\"\nmsgid \"a\"\nmsgstr \"A\xE7\xE3o\"\n";
    std::string utf16 = "\xFF\xFE";  // UTF-16LE with its mark, as spreadsheets save "Unicode"
    for (const char c : std::string("offset,traducao\r\n47064,\xE7\xE3\r\n"))
        utf16 += {c, '\0'};
    const Caso casos[] = {
        {csv, "offset,traducao\r\n47064,A\xE7\xE3o\r\n", "windows-1252", "A\xE7\xE3o", ""},
        {csv, "offset,traducao\r\n47064,\x80\xE7\r\n", "CP1252", "\x80\xE7", ""},
        {csv, "offset,traducao\r\n47064,A\xE7\xE3o\r\n", "iso-8859-1", "A\xE7\xE3o", ""},
        {csv, utf16, "UTF-16", "\xE7\xE3", ""},
        {csv, "offset,traducao\r\n47064,A\xC3\xA7\r\n", "UTF-8", "A\xE7", ""},
        {csv, "offset,traducao\r\n47064,A\xC3\xA7\r\n", "utf8", "A\xE7", ""},
        {csv, "offset,traducao\r\n47064,ニ😀!\r\n", "", "?\?!", "ニ😀"},
        {po, poLatin1, "", "A\xE7\xE3o", ""},
        {po, poLatin1, "klingon", "A\xE7\xE3o", ""},
        {po, "msgctxt \"47064\"\nmsgid \"a\"\nmsgstr \"ニ😀!\"\n", "", "?\?!", "ニ😀"},
        {xliff,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<xliff><trans-unit id=\"47064\"><target>A\xE7\xE3o</target></trans-unit></xliff>",
         "klingon", "A\xE7\xE3o", ""},
        {xliff, "<xliff><trans-unit id=\"47064\"><target>ニ😀!</target></trans-unit></xliff>", "",
         "?\?!", "ニ😀"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.formato.nome()) + " " + c.codificacao + ": " + c.conteudo);
        const auto lidas = teste::leComoOGettext(
            c.formato, arquivo("t." + std::string(c.formato.nome()), c.conteudo), c.codificacao);
        ASSERT_EQ(lidas.size(), 1u);
        EXPECT_EQ(lidas[0].offset, 47064);
        EXPECT_EQ(lidas[0].texto, c.texto);
        EXPECT_EQ(lidas[0].semByte, c.semByte);
    }
}

// The corners of gettext's syntax that an editor or another tool may leave, well formed or not:
// the program's reader gives what gettext's library gives, or refuses as it does.
TEST_F(ArquivosDeTraducaoTest, APoIsReadAsGettextReadsIt) {
    const std::string utf8 =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::string entrada = "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n";
    const std::pair<const char*, std::string> casos[] = {
        {"escapes",
         "msgctxt \"1\"\nmsgid \"a\\tb\"\nmsgstr \"\\x41B\\1012\\7\\a\\b\\f\\v\\r\\\"\"\n"},
        {"a string continued after a backslash", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\\\nc\"\n"},
        {"one line, blanks, CR LF", "  msgctxt \"1\" msgid \"a\"\r\n\tmsgstr\r\n\"x\" \"y\"\r\n"},
        {"strings joined in every part",
         "msgctxt \"1\"\n\"2\"\nmsgid \"a\"\n\"b\"\nmsgstr \"c\"\n"},
        {"comments of every kind",
         "# a\n#  b\n#x\n#.e\n#: f.c:1\n#, c-format, fuzzy\n#| msgctxt \"1\"\n#| msgid \"an\"\n"
         "#| \"tes\"\n" +
             entrada},
        {"a comment between msgid and msgstr", "msgctxt \"1\"\nmsgid \"a\" #c\nmsgstr \"b\"\n"},
        {"plural forms",
         "msgctxt \"1\"\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n"
         "msgstr[1] \"c\"\n"},
        {"msgstr[0] without a plural", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr[0] \"b\"\n"},
        {"a plural without msgstr[0]",
         "msgctxt \"1\"\nmsgid \"a\"\nmsgid_plural \"b\"\nmsgstr \"b\"\n"},
        {"obsolete entries repeated",
         "#~ msgctxt \"1\"\n#~ msgid \"a\"\n#~ msgstr \"b\"\n\n"
         "#~ msgctxt \"1\"\n#~ msgid \"a\"\n#~ msgstr \"c\"\n"},
        {"an obsolete entry repeating one", entrada + "\n#~ msgctxt \"1\"\n#~ msgid \"a\"\n"
                                                      "#~ msgstr \"c\"\n"},
        {"the same id in two contexts", entrada + "\nmsgctxt \"2\"\nmsgid \"a\"\nmsgstr \"c\"\n"},
        {"#~ on part of an entry", entrada + "#~ msgctxt \"2\"\nmsgid \"a\"\nmsgstr \"b\"\n"},
        {"the header after an entry",
         "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"A\xE7\xE3o\"\n\n"
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"},
        {"this program's header",
         "msgid \"\"\nmsgstr \"X-Generator: Remendo 1\\n\"\n\"X-Remendo-Exportacao:  "
         "ab12\\n\"\n\n" +
             entrada},
        {"another domain", "domain \"x\"\n" + entrada},
        {"a string before any keyword", "\"x\"\n" + entrada},
        {"msgctxt and nothing more", entrada + "msgctxt \"2\"\n"},
        {"the end of the file inside a string", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b"},
        {"a line break inside a string",
         "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\n\n\"\n" + entrada},
        {"no msgstr before blank lines",
         "msgctxt \"1\"\nmsgid \"a\"\n\"b\"\n\n\nmsgctxt \"2\"\n"
         "msgid \"a\"\nmsgstr \"b\"\n"},
        {"a file's own bytes not in UTF-8", utf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xC3\"\n"},
        {"escaped bytes not in UTF-8", utf8 + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\xC3\"\n"},
        {"a message without a context", utf8 + "msgid \"a\"\nmsgstr \"b\"\n"},
        {"a comment after the previous strings", "#| msgid \"x\"\n#: a.c:1\n" + entrada},
        {"the last line of flags", "#, fuzzy\n#, c-format\n" + entrada +
                                       "\n#, c-format\n#, fuzzy\n"
                                       "msgctxt \"2\"\nmsgid \"a\"\nmsgstr \"b\"\n"},
        {"flags parted by blanks", "#, fuzzy c-format\n" + entrada},
        {"a backslash at a line's end, out of strings and in one",
         "msg\\\nctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\\\\nn\"\n"},
        {"a NUL in a string", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\\0c\"\n"},
        {"the separator of context and id", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\\004\"\n"},
        {"Shift_JIS with a backslash in a character",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=SHIFT_JIS\\n\"\n\n"
         "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\x83\x5C\"\n"},
        {"a charset named otherwise",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=utf8\\n\"\n\n" + entrada +
             "#~ msgid \"\xFF\"\n#~ msgstr \"\"\n"},
        {"a plural form out of order",
         "msgctxt \"1\"\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"b\"\n"},
        {"the comments before a domain", "#, fuzzy\n#: a.c:1\ndomain \"messages\"\n" + entrada},
        {"a repeated message in another domain",
         "domain \"x\"\n" + entrada + entrada + "domain \"messages\"\n" + entrada},
        {"msgstr after #|", "#| msgstr \"x\"\n" + entrada},
        {"#~ on the previous strings only", "#~ #| msgid \"x\"\n" + entrada},
        {"a NUL in a line of flags", "#, fuzzy\0 x\n"s + entrada},
    };
    for (const auto& [nome, conteudo] : casos) {
        SCOPED_TRACE(nome);
        (void)mensagemDe([&] { teste::leComoOGettext(po, arquivo("t.po", conteudo), ""); });
    }
}

// What a PO editor leaves in a file: the header, untranslated, fuzzy and obsolete entries,
// strings split over lines, and the previous text of an entry.
TEST_F(ArquivosDeTraducaoTest, APoGivesOnlyTheTranslatedEntriesAndWhatTheyWere) {
    const std::string conteudo =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\"\n\n"                  // untranslated
        "#, fuzzy\nmsgctxt \"2\"\nmsgid \"b\"\nmsgstr \"Talvez\"\n\n"  // not final
        "#~ msgctxt \"3\"\n#~ msgid \"c\"\n#~ msgstr \"Velha\"\n\n"    // obsolete
        "#| msgid \"Antes\"\nmsgctxt \"4\"\nmsgid \"d\"\nmsgstr \"Em \"\n\"duas\\n\"\n\"partes\"\n";
    const auto lidas = teste::leComoOGettext(po, arquivo("t.po", conteudo), "");
    ASSERT_EQ(lidas.size(), 2u);
    EXPECT_EQ(lidas[0].offset, 2);
    EXPECT_EQ(lidas[0].texto, "Talvez");
    EXPECT_TRUE(lidas[0].provisoria);
    EXPECT_EQ(lidas[0].exportada, std::nullopt);
    EXPECT_EQ(lidas[1].offset, 4);
    EXPECT_EQ(lidas[1].texto, "Em duas\npartes");
    EXPECT_FALSE(lidas[1].provisoria);
    EXPECT_EQ(lidas[1].exportada, "Antes");
    EXPECT_EQ(lidas[0].linha, 10u) << "the line of its msgctxt";
    EXPECT_EQ(lidas[1].linha, 19u) << "past an obsolete entry and a previous text";
}

// A PO without Offsets, as a converter from XLIFF writes one (no msgctxt, or one of a reference
// or empty where two entries share an original): each entry comes with no Offset, its original
// and the places its references name, for the import to find its slot by.
TEST_F(ArquivosDeTraducaoTest, APoWithoutMsgctxtGivesTheOriginalAndTheReferences) {
    const std::string conteudo =
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "#: /MENU.BIN:32 /OUTRO.BIN:7\nmsgid \"つづきから\"\nmsgstr \"Continuar\"\n\n"
        "msgid \"PRESS\"\nmsgstr \"APERTE\"\n\n"
        // What the converter writes to tell apart entries of one original.
        "msgctxt \"/MENU.BIN:64\"\nmsgid \"PRESS\"\nmsgstr \"APERTE\"\n\n"
        "msgctxt \"\"\nmsgid \"PRESS\"\nmsgstr \"APERTE\"\n";
    const auto lidas = po.le(arquivo("t.po", conteudo), "");
    ASSERT_EQ(lidas.size(), 4u);
    using Referencias = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_TRUE(lidas[0].semOffset);
    EXPECT_EQ(lidas[0].fonte, "つづきから");
    EXPECT_EQ(lidas[0].texto, "Continuar");
    EXPECT_EQ(lidas[0].referencias, (Referencias{{"/MENU.BIN", 32}, {"/OUTRO.BIN", 7}}));
    EXPECT_EQ(lidas[0].linha, 6u);
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_TRUE(lidas[k].semOffset) << k;
        EXPECT_EQ(lidas[k].fonte, "PRESS") << k;
    }
    EXPECT_EQ(lidas[1].referencias, Referencias{});
    EXPECT_EQ(lidas[2].referencias, (Referencias{{"/MENU.BIN", 64}}));
    EXPECT_EQ(lidas[3].referencias, Referencias{});
}

// An XLIFF's states are read as a PO's flags: a unit to review is not final, an empty target
// not translated yet is no translation, and one emptied without a word is told apart.
TEST_F(ArquivosDeTraducaoTest, AnXliffsStatesAreReadAsAPosFlags) {
    const std::string conteudo =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
        " <file original=\"x\" source-language=\"ja\" datatype=\"plaintext\"><body>\n"
        "  <trans-unit id=\"1\"><source>a</source><target state=\"needs-review-translation\">"
        "Talvez</target></trans-unit>\n"
        "  <trans-unit id=\"2\"><source>b</source><target "
        "state=\"needs-translation\"/></trans-unit>\n"
        "  <trans-unit id=\"3\"><source>c</source><target state=\"new\"></target></trans-unit>\n"
        "  <trans-unit id=\"4\"><source>d</source><target/></trans-unit>\n"
        "  <trans-unit id=\"5\"><source>e</source><target "
        "state=\"final\">Sim</target></trans-unit>\n"
        " </body></file>\n</xliff>\n";
    const auto lidas = teste::leComoOGettext(xliff, arquivo("t.xliff", conteudo), "");
    std::vector<std::tuple<std::int64_t, std::string, bool, bool>> vistas;  // offset, text,
                                                                            // fuzzy, emptied
    for (const auto& t : lidas)
        vistas.emplace_back(t.offset, t.texto, t.provisoria, t.esvaziada);
    const std::vector<std::tuple<std::int64_t, std::string, bool, bool>> esperadas = {
        {1, "Talvez", true, false}, {4, "", false, true}, {5, "Sim", false, false}};
    EXPECT_EQ(vistas, esperadas);
    ASSERT_EQ(lidas.size(), 3u);
    EXPECT_EQ(lidas[1].linha, 7u);
}

// An XLIFF from a translation tool: trans-units anywhere below the root, entities, character
// references and CDATA in a target, a unit without a target left out.
TEST_F(ArquivosDeTraducaoTest, AnXliffGivesTheTargetOfEveryUnitAsXmlReadsIt) {
    const std::string conteudo =
        "<?xml version=\"1.0\"?>\n"
        "<xliff version=\"1.2\"><file><header/><body>\n"
        "<group><trans-unit id=\"1\"><source>x</source>"
        "<target>a &amp; b &lt;c&gt; &quot;d&quot; &#233;&#x41;</target></trans-unit></group>\n"
        "<trans-unit id=\"2\"><source>y</source></trans-unit>\n"
        "<trans-unit id=\"3\"><target><![CDATA[<i>&amp;</i>]]></target>"
        "<note>outra nota</note><note from=\"remendo:exportada\">Antes\\x01</note></trans-unit>\n"
        "</body></file></xliff>\n";
    const auto lidas = teste::leComoOGettext(xliff, arquivo("t.xliff", conteudo), "");
    ASSERT_EQ(lidas.size(), 2u);
    EXPECT_EQ(lidas[0].offset, 1);
    EXPECT_EQ(lidas[0].texto, "a & b <c> \"d\" \xE9\x41");
    EXPECT_EQ(lidas[0].exportada, std::nullopt);
    EXPECT_EQ(lidas[0].linha, 3u);
    EXPECT_EQ(lidas[1].offset, 3);
    EXPECT_EQ(lidas[1].texto, "<i>&amp;</i>");
    EXPECT_EQ(lidas[1].exportada, "Antes\x01");
    EXPECT_EQ(lidas[1].linha, 5u);
}

// Entities that an XLIFF declares itself are refused before any of them is expanded: nested in
// one another, a few hundred bytes of them would expand into gigabytes, and one of the system
// would read a file of the machine into a target. A document type without declarations of its
// own, as older XLIFF files carry, is still read, and its DTD not fetched.
TEST_F(ArquivosDeTraducaoTest, AnXliffThatDeclaresEntitiesIsRefused) {
    std::string risos = "<!ENTITY r0 \"ha\">";
    for (int n = 1; n <= 12; ++n) {
        risos += "<!ENTITY r" + std::to_string(n) + " \"";
        for (int k = 0; k < 10; ++k)
            risos += "&r" + std::to_string(n - 1) + ";";
        risos += "\">";
    }
    const std::string unidade = "<trans-unit id=\"47064\"><target>%s</target></trans-unit>";
    const auto documento = [&](const std::string& tipo, const std::string& alvo) {
        return "<?xml version=\"1.0\"?>\n" + tipo + "\n<xliff><file><body>" +
               mensagens::formata(unidade, {alvo}) + "</body></file></xliff>\n";
    };
    const std::string casos[] = {
        documento("<!DOCTYPE xliff [" + risos + "]>", "&r12;"),
        documento("<!DOCTYPE xliff [" + risos + "]>", "sem referência"),
        documento("<!DOCTYPE xliff [<!ENTITY senhas SYSTEM \"file:///etc/passwd\">]>", "&senhas;"),
        documento("<!DOCTYPE xliff [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]>", "&e;"),
    };
    for (const std::string& conteudo : casos) {
        SCOPED_TRACE(conteudo.substr(0, 120));
        const std::string nome = arquivo("risos.xliff", conteudo);
        EXPECT_EQ(mensagemDe([&] { teste::leComoOGettext(xliff, nome, ""); }),
                  "O arquivo " + nome +
                      " está malformado (o XML declara entidades (<!ENTITY>), que um arquivo de "
                      "tradução não usa); nada foi importado");
    }

    const std::string antigo = documento(
        "<!DOCTYPE xliff PUBLIC \"-//XLIFF//DTD XLIFF//EN\" "
        "\"http://www.oasis-open.org/committees/xliff/documents/xliff.dtd\">",
        "Novo jogo &amp; mais");
    const auto lidas = teste::leComoOGettext(xliff, arquivo("antigo.xliff", antigo), "");
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].texto, "Novo jogo & mais");
}

// A target or note longer than the escapes of the longest translation an import takes refuses
// the file; one of that length is read whole, for the import to say it is too long.
TEST_F(ArquivosDeTraducaoTest, AnXliffUnitsTextHasALimit) {
    const std::size_t limite = 4 * intercambio::kMaiorTraducao;
    for (const bool naNota : {false, true})
        for (const std::size_t tamanho : {limite, limite + 1}) {
            SCOPED_TRACE(std::to_string(tamanho) + (naNota ? " na nota" : " no alvo"));
            const std::string texto(tamanho, 'a');
            const std::string conteudo = "<xliff>\n<trans-unit id=\"47064\"><target>" +
                                         (naNota ? "b" : texto) +
                                         "</target><note from=\"remendo:exportada\">" +
                                         (naNota ? texto : "b") + "</note></trans-unit></xliff>";
            const std::string nome = arquivo("longo.xliff", conteudo);
            if (tamanho == limite) {
                const auto lidas = teste::leComoOGettext(xliff, nome, "");
                ASSERT_EQ(lidas.size(), 1u);
                EXPECT_EQ(naNota ? *lidas[0].exportada : lidas[0].texto, texto);
            } else {
                EXPECT_EQ(mensagemDe([&] { teste::leComoOGettext(xliff, nome, ""); }),
                          "O arquivo " + nome + " está malformado (a trans-unit da linha 2 tem " +
                              "um texto de mais de " + std::to_string(limite) +
                              " bytes); nada foi importado");
            }
        }
}

// A file that a format cannot read whole raises, naming it and why, and gives nothing.
TEST_F(ArquivosDeTraducaoTest, AMalformedFileRaisesAndSaysWhy) {
    struct Caso {
        const Formato& formato;
        std::string conteudo, codificacao, motivo;
    };
    const Caso casos[] = {
        {csv, "", "", "falta a linha de cabeçalho"},
        {csv, "offset,texto\r\n47064,x\r\n", "", "falta a coluna traducao"},
        {csv, "traducao\r\nx\r\n", "", "falta a coluna offset"},
        {csv, "offset,traducao\r\n47064,\"sem fim\r\n", "",
         "aspas que não se fecham, ou texto logo depois de aspas"},
        {csv, "offset,traducao\r\n47064,\"a\"b\r\n", "",
         "aspas que não se fecham, ou texto logo depois de aspas"},
        {csv, "offset,traducao\r\n47064,a,b\r\n", "",
         "o registro da linha 2 tem 3 campos, o cabeçalho 2"},
        {csv, "offset,traducao\r\n47064,a\r\n47096\r\n", "",
         "o registro da linha 3 tem 1 campos, o cabeçalho 2"},
        {csv, "offset,traducao\r\n47064,ok\r\nquatro,x\r\n", "",
         "o registro da linha 3 não tem um offset inteiro"},
        {csv, "offset,traducao\r\n,x\r\n", "", "o registro da linha 2 não tem um offset inteiro"},
        {csv, "offset,traducao\r\n4-7,x\r\n", "",
         "o registro da linha 2 não tem um offset inteiro"},
        {csv, "offset,traducao\r\n-,x\r\n", "", "o registro da linha 2 não tem um offset inteiro"},
        {csv, "offset,traducao\r\n 47064,x\r\n", "",
         "o registro da linha 2 não tem um offset inteiro"},
        {csv, "offset,traducao\r\n1234567890123456789,x\r\n", "",
         "o registro da linha 2 não tem um offset inteiro"},
        {csv, "offset,traducao\r\n47096,ok\r\n47064,A\xE7\xE3o\r\n", "",
         "linha 3: o texto não está em UTF-8 (use --codificacao para ler outra codificação)"},
        {csv, "offset,traducao\r\n47064,\"um\r\ndois\"\r\n47096,\xE7\r\n", "",
         "linha 4: o texto não está em UTF-8 (use --codificacao para ler outra codificação)"},
        {csv, "offset,traducao\r\n47064,x\r\n", "klingon", "a codificação klingon não é conhecida"},
        {csv, "offset,traducao\r\n47064,A\xE7\r\n", "ascii", "o texto não está em ascii"},
        {po, "msgctxt \"47064\"\nmsgid \"a\"\nmsgstr \"b\nmsgid\n", "",
         "linha 4: fim de linha dentro de um texto entre aspas"},
        {po,
         "msgctxt \"47064\"\nmsgid \"a\"\nmsgstr \"ok\"\n\nmsgctxt \"x\"\nmsgid \"b\"\nmsgstr "
         "\"c\"\n",
         "", "a mensagem da linha 5 não tem um offset inteiro em msgctxt"},
        {po,
         "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"c\"\n",
         "", "linha 6: mensagem repetida"},
        {po, "msgctxt \"1\"\nmsgid \"a\"\n", "", "linha 2: falta a parte msgstr"},
        {po, "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\q\"\n", "",
         "linha 3: sequência de escape inválida"},
        {po, "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\nmsgbogus \"c\"\n", "",
         "linha 4: palavra-chave desconhecida"},
        {po, "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\xC3\"\n", "",
         "linha 1: o texto não está em UTF-8 (use --codificacao para ler outra codificação)"},
        {xliff, "<xliff><file><body><trans-unit id=\"x\">", "", "o XML está malformado na linha 1"},
        {xliff, "", "", "o XML está malformado na linha 1"},
        {xliff, "<xliff>\n<trans-unit id=\"x\"><target>a</target></trans-unit></xliff>", "",
         "a trans-unit da linha 2 não tem um id numérico"},
        {xliff, "<xliff>\n\n<trans-unit><target>a</target></trans-unit></xliff>", "",
         "a trans-unit da linha 3 não tem um id numérico"},
        // Past the 65,535 lines that an element of libxml2's tree can tell.
        {xliff,
         "<xliff>" + std::string(70'000, '\n') +
             "<trans-unit><target>a</target></trans-unit></xliff>",
         "", "a trans-unit da linha 70001 não tem um id numérico"},
        {xliff, "<xliff><b>&nada;</b></xliff>", "", "o XML está malformado na linha 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.formato.nome()) + ": " + c.conteudo);
        const std::string nome = arquivo("ruim." + std::string(c.formato.nome()), c.conteudo);
        std::size_t lidas = 0;
        EXPECT_EQ(mensagemDe([&] {
                      lidas = teste::leComoOGettext(c.formato, nome, c.codificacao).size();
                  }),
                  "O arquivo " + nome + " está malformado (" + c.motivo + "); nada foi importado");
        EXPECT_EQ(lidas, 0u);
    }
}

TEST_F(ArquivosDeTraducaoTest, ACsvThatIsNotThereIsNotRead) {
    const std::string nome = caminho("falta.csv");
    EXPECT_EQ(mensagemDe([&] { (void)teste::leComoOGettext(csv, nome, ""); }),
              "Não foi possível ler o arquivo " + nome);
}

// The registry: each format found by its name and by its file endings, the rule a file without
// --formato is read by, and the help that says so.
TEST_F(ArquivosDeTraducaoTest, TheRegistryFindsEachFormatByNameAndByEnding) {
    struct Propriedades {
        std::string_view nome;
        std::vector<std::string_view> terminacoes;
        bool codificacao, mapa;
    };
    const Propriedades esperadas[] = {
        {"csv", {".csv"}, true, false},
        {"po", {".po"}, false, true},
        {"xliff", {".xliff", ".xlf"}, false, true},
    };
    const auto formatos = arquivos_de_traducao::formatos();
    ASSERT_EQ(formatos.size(), std::size(esperadas));
    for (std::size_t k = 0; k < formatos.size(); ++k) {
        const Formato& f = *formatos[k];
        EXPECT_EQ(f.nome(), esperadas[k].nome);
        EXPECT_EQ(std::vector(f.terminacoes().begin(), f.terminacoes().end()),
                  esperadas[k].terminacoes);
        EXPECT_EQ(f.leCodificacao(), esperadas[k].codificacao) << f.nome();
        EXPECT_EQ(f.usaMapa(), esperadas[k].mapa) << f.nome();
        EXPECT_EQ(&formatoChamado(f.nome()), &f);
    }

    const std::pair<std::string_view, const Formato*> nomes[] = {
        {"PO", &po},   {"Xliff", &xliff}, {"CSV", &csv},    {"xml", nullptr},
        {"", nullptr}, {"p", nullptr},    {"csv ", nullptr}};
    for (const auto& [nome, formato] : nomes) {
        if (formato)
            EXPECT_EQ(&formatoChamado(nome), formato) << nome;
        else
            EXPECT_EQ(mensagemDe([&] { (void)formatoChamado(nome); }),
                      "'" + std::string(nome) + "' não é um valor válido (use csv|po|xliff)");
    }

    // The format a file is read in: the one named, or that of its name's ending, or CSV.
    const std::tuple<std::string_view, std::string_view, const Formato*, const Formato*>
        arquivos[] = {
            {"", "t.po", &po, &po},           {"", "pasta.xlf/t.xliff", &xliff, &xliff},
            {"", "t.xlf", &xliff, &xliff},    {"", "t.csv", &csv, &csv},
            {"", "t.po.csv", &csv, &csv},     {"", "t.txt", nullptr, &csv},
            {"", "t.PO", nullptr, &csv},      {"", "po", nullptr, &csv},
            {"", "t.po~", nullptr, &csv},     {"csv", "t.po", &po, &csv},
            {"XLIFF", "t.csv", &csv, &xliff},
        };
    for (const auto& [nome, arquivo, daTerminacao, deLeitura] : arquivos) {
        SCOPED_TRACE(std::string(nome) + " " + std::string(arquivo));
        EXPECT_EQ(arquivos_de_traducao::formatoDaTerminacao(arquivo), daTerminacao);
        EXPECT_EQ(&arquivos_de_traducao::formatoDeLeitura(nome, arquivo), deLeitura);
    }

    EXPECT_EQ(arquivos_de_traducao::nomesDosFormatos(), "csv|po|xliff");
    EXPECT_EQ(arquivos_de_traducao::formatoPadraoDescrito(),
              "po para um ARQUIVO .po, xliff para .xliff ou .xlf, csv para os outros");
}

// What a new format must not break: names that --formato can tell apart, and endings that lead
// to one format each.
TEST_F(ArquivosDeTraducaoTest, NoTwoFormatsShareANameOrAnEnding) {
    std::set<std::string> nomes, terminacoes;
    for (const Formato* f : arquivos_de_traducao::formatos()) {
        std::string nome(f->nome());
        for (char& c : nome)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(nome, f->nome()) << "a name is in lower case";
        EXPECT_TRUE(nomes.insert(nome).second) << nome;
        for (const std::string_view t : f->terminacoes()) {
            EXPECT_TRUE(t.starts_with('.')) << t;
            EXPECT_TRUE(terminacoes.insert(std::string(t)).second) << t;
            EXPECT_EQ(arquivos_de_traducao::formatoDaTerminacao("a" + std::string(t)), f) << t;
        }
    }
}

}  // namespace
