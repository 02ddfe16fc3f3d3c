// The preview's layout as plain positions, without a window: the pen rules of the game, and the
// markers of the catalogue's control codes.
#include <QTest>

#include <string>

#include "base/cp1252.h"
#include "previa.h"

// Checks where the preview puts its marks, as data and with no drawing. Each row of layout_data
// gives a table of codes, a kind, a text and the marks expected, written as one string. For each
// row layout turns the text into Windows-1252, builds the table with codigos, runs previa::dispoe
// with a fixed cell size and compares what descreve makes of the result. The width of a marker in
// cells has a test of its own, since the x of whatever follows a marker depends on it.
class TestePrevia : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void aMarkerTakesTheCellsOfItsText();
};

namespace {

// With a cell of 10 by 20 the expected positions can be worked out by hand: the third character of
// a line is at x 20, and the next line is at y 21, one height plus 1.
constexpr int kW = 10;
constexpr int kH = 20;

// The first two differ in what braces mean: with no table they are plain characters, while an
// empty table still reads hex pairs between them.
enum Tabela { SemTabela, TabelaVazia, ComCodigos };

funcoes::CodigosDeControle codigos(Tabela tabela) {
    funcoes::CodigosDeControle c;
    if (tabela == SemTabela) return c;
    // Without this call an empty table would be the same object as the one returned for SemTabela,
    // and the row for the empty table would test nothing new.
    c.marcaAtiva();
    if (tabela == TabelaVazia) return c;
    // The two flags are the kinds a code serves, single-byte first and double-byte second.
    c.define({"espera", "\xFF\x01", true, true});
    c.define({"nome", "\xFF\x02", false, true});  // the double-byte kind only
    c.define({"cor", "\x1B", true, false});       // the single-byte kind only
    // This code produces no mark of its own: it moves the pen to the next line. The rows write it
    // as {linha}.
    c.define({std::string(funcoes::kCodigoDeLinha), "\x0D", true, true});
    return c;
}

// The marks as "what x,y" joined by spaces: a character as itself, a button by its letter
// (Q, T, C, X), a marker as [text/width].
QString descreve(const std::vector<previa::Marca>& marcas) {
    QStringList partes;
    for (const previa::Marca& m : marcas) {
        QString o;
        switch (m.especie) {
            case previa::Especie::Caractere:
                // The cast keeps bytes above 0x7F, such as the one of Ç, from turning negative
                // where char is signed.
                o = QChar(cp1252::paraUnicode(static_cast<unsigned char>(m.caractere)));
                break;
            case previa::Especie::Botao:
                // The letter is picked by the enumerator's value, so a change in the order of the
                // buttons, or a new one, needs this string changed too.
                o = QStringLiteral("QTCX").at(static_cast<int>(m.botao));
                break;
            case previa::Especie::Codigo:
                o = QStringLiteral("[%1/%2]").arg(QString::fromStdString(m.texto)).arg(m.largura);
                break;
        }
        partes << QStringLiteral("%1%2,%3").arg(o).arg(m.x).arg(m.y);
    }
    return partes.join(QLatin1Char(' '));
}

}  // namespace

void TestePrevia::layout_data() {
    QTest::addColumn<int>("tabela");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");  // as UTF-8, written as Windows-1252
    QTest::addColumn<QString>("marcas");

    // The game's pen, with and without the table.
    for (int tabela : {SemTabela, ComCodigos}) {
        const QByteArray t = tabela == SemTabela ? "without the table: " : "with codes: ";
        QTest::newRow(t + "next line") << tabela << 0 << QStringLiteral("AB#C")
                                       << QStringLiteral("A0,0 B10,0 C0,21");
        // The drop is 2 * 20 + 1 = 41, one pixel less than two single line steps of 21 would give.
        QTest::newRow(t + "down 2h+1") << tabela << 0 << QStringLiteral("A*B")
                                       << QStringLiteral("A0,0 B0,41");
        // The pen stands at 10 after A, skips two cells and draws B at 30; the skipped cells yield
        // no mark.
        QTest::newRow(t + "two empty cells") << tabela << 0 << QStringLiteral("A@B")
                                             << QStringLiteral("A0,0 B30,0");
        // Only the capitals become buttons, each one cell wide; the small ç stays a character.
        QTest::newRow(t + "buttons") << tabela << 1 << QStringLiteral("ÇÁÓÉç")
                                     << QStringLiteral("Q0,0 T10,0 C20,0 X30,0 ç40,0");
    }
    // The cast is needed because the column was declared as int, and Qt Test checks the type of
    // each value streamed in.
    QTest::newRow("without the table braces are characters")
        << int(SemTabela) << 0 << QStringLiteral("A{espera}")
        << QStringLiteral("A0,0 {10,0 e20,0 s30,0 p40,0 e50,0 r60,0 a70,0 }80,0");
    QTest::newRow("without the table hex is characters")
        << int(SemTabela) << 1 << QStringLiteral("{FF}") << QStringLiteral("{0,0 F10,0 F20,0 }30,0");

    // The codes of the kind.
    QTest::newRow("a code between characters")
        << int(ComCodigos) << 0 << QStringLiteral("A{espera}B")
        << QStringLiteral("A0,0 [espera/40]10,0 B50,0");
    QTest::newRow("codes side by side") << int(ComCodigos) << 1 << QStringLiteral("{nome}{espera}")
                                        << QStringLiteral("[nome/30]0,0 [espera/40]30,0");
    QTest::newRow("a code of the other kind is characters")
        << int(ComCodigos) << 0 << QStringLiteral("{nome}")
        << QStringLiteral("{0,0 n10,0 o20,0 m30,0 e40,0 }50,0");
    QTest::newRow("a single-byte code in a double-byte entry is characters")
        << int(ComCodigos) << 1 << QStringLiteral("{cor}")
        << QStringLiteral("{0,0 c10,0 o20,0 r30,0 }40,0");
    QTest::newRow("any kind but 1 is single-byte")
        << int(ComCodigos) << 2 << QStringLiteral("{cor}") << QStringLiteral("[cor/30]0,0");
    QTest::newRow("the line code starts the next line")
        << int(ComCodigos) << 1 << QStringLiteral("AB{linha}C{linha}{espera}")
        << QStringLiteral("A0,0 B10,0 C0,21 [espera/40]0,42");
    // The marker ends at 40, the button at 50, the two empty cells at 70; the line break then puts
    // x back to 0.
    QTest::newRow("the pen goes on after a code")
        << int(ComCodigos) << 0 << QStringLiteral("{espera}Ç@A#B")
        << QStringLiteral("[espera/40]0,0 Q40,0 A70,0 B0,21");

    // Raw bytes, with codes or an empty table.
    QTest::newRow("hex is a marker of its bytes in capitals")
        << int(ComCodigos) << 0 << QStringLiteral("{ff0d}A")
        << QStringLiteral("[FF0D/30]0,0 A30,0");
    // The same byte 0D breaks the line when written by its name, but written as hex it is shown:
    // two digits take 2 cells, so A starts at 20.
    QTest::newRow("the line code's bytes as hex are a marker")
        << int(ComCodigos) << 1 << QStringLiteral("{0D}A") << QStringLiteral("[0D/20]0,0 A20,0");
    QTest::newRow("an empty table still reads hex")
        << int(TabelaVazia) << 0 << QStringLiteral("{FF}{espera}")
        << QStringLiteral("[FF/20]0,0 {20,0 e30,0 s40,0 p50,0 e60,0 r70,0 a80,0 }90,0");
    QTest::newRow("an odd number of digits is characters")
        << int(ComCodigos) << 0 << QStringLiteral("{F}") << QStringLiteral("{0,0 F10,0 }20,0");
    QTest::newRow("a pair that is not hex is characters")
        << int(ComCodigos) << 0 << QStringLiteral("{GG}")
        << QStringLiteral("{0,0 G10,0 G20,0 }30,0");
    QTest::newRow("a brace left open is a character")
        << int(ComCodigos) << 0 << QStringLiteral("{espera") << QStringLiteral("{0,0 e10,0 s20,0 p30,0 e40,0 r50,0 a60,0");
    // The first brace finds no code, so it is taken as one character and reading goes on right
    // after it, which lets the inner code be found.
    QTest::newRow("the code after an open brace")
        << int(ComCodigos) << 0 << QStringLiteral("{x{espera}")
        << QStringLiteral("{0,0 x10,0 [espera/40]20,0");
}

void TestePrevia::layout() {
    QFETCH(int, tabela);
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    QFETCH(QString, marcas);
    const std::string traducao = cp1252::deUtf8(texto.toStdString());
    QCOMPARE(descreve(previa::dispoe(traducao, kW, kH, codigos(Tabela(tabela)),
                                     static_cast<std::uint8_t>(tipo))),
             marcas);
    // Runs for kinds 0 and 1 alike, so it also shows that without a table the kind makes no
    // difference.
    if (tabela == SemTabela)  // the callers that give no table
        QCOMPARE(descreve(previa::dispoe(traducao, kW, kH)), marcas);
}

void TestePrevia::aMarkerTakesTheCellsOfItsText() {
    // Half a cell for each character, rounded up, and half a cell on each side.
    const struct {
        const char* texto;
        int celulas;
    } casos[] = {{"a", 2}, {"ab", 2}, {"abc", 3}, {"espera", 4}, {"FF0102", 4}, {"abcdefg", 5}};
    // For "espera" the 6 letters take 3 cells and the two margins 1 more, so 4; for "abc" 1.5 is
    // rounded up to 2, so 3.
    for (const auto& c : casos)
        QCOMPARE(previa::celulasDoMarcador(c.texto), c.celulas);
}

// No application object is created, which is enough because nothing here makes a widget or
// measures a font.
QTEST_APPLESS_MAIN(TestePrevia)
#include "tst_previa.moc"
