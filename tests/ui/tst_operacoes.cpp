// Opening an image, writing one or all translations and restoring the original, end to end
// through the real window with the file choice and the answers given by the test.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include <unistd.h>

#include "ambiente.h"
#include "aplicacao.h"
#include "base/hex.h"
#include "catalogo/acentos.h"
#include "catalogo/codigos.h"
#include "catalogo_teste.h"
#include "disco/setores.h"
#include "lista.h"
#include "temporario.h"
#include "texto/acentos.h"
#include "texto/codec.h"

// Each test builds its own Ambiente and calls the main window's button handlers directly, then
// compares the image on disk with the bytes it expects. The list shows what the image holds, while
// the edit field and the write-all pass take their texts from the catalogue, so a test that
// changes one must not expect the other to follow by itself. Rows are numbered from 0 in Offset
// order.
class TesteOperacoes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { aplicacao::preparaAplicacao(); }
    void openingListsEverySlotInOffsetOrder();
    void cancellingTheFileChoiceChangesNothing();
    void openingErrorsKeepTheList();
    void writeOne_data();
    void writeOne();
    void writeOneRefusesOverlongTextsAndNoRow();
    void theCataloguesAccentsAreWrittenAndListed();
    void theCataloguesCodesAreListedWrittenBackAndWarnedAbout();
    void answeringNoWritesNothing();
    void aRowWithoutAnEntryInTheOtherLanguageIsNotWritten();
    void writeAllWritesEverySlotTheLaterEntryLast();
    void writeAllChecksEveryEntryFirst();
    void restorePutsTheOriginalBytesBack();
    void restoreRefusesBadOriginalTexts();
    void restoreWithoutOriginalsRebuildsTheList();
    void emptyTablesWriteNothing();
    void aSlotOfNoBytesTakesOnlyTheEmptyText();
};

namespace {

using teste::Ambiente;

QListView* lista(Ambiente& a) {
    return a.controle<QListView>("lista");
}
QPlainTextEdit* edicao(Ambiente& a) {
    return a.controle<QPlainTextEdit>("txtedit");
}
// A row as it was decoded, every character kept.
QString linha(Ambiente& a, int n) {
    // The cast needs the list's model to be ModeloDaLista itself; a proxy in between would give
    // null. The explicit length keeps zero characters in the result.
    const std::u16string_view texto = dynamic_cast<ModeloDaLista*>(lista(a)->model())->linha(n);
    return QString::fromUtf16(texto.data(), static_cast<qsizetype>(texto.size()));
}
// A row as the list shows it and a screen reader reads it.
QString linhaMostrada(Ambiente& a, int n) {
    // This differs from linha() in the zeros that end a slot: for "PRESS START BUTTON" in 24
    // bytes, linha() has 24 characters and this has 18.
    return lista(a)->model()->index(n, 0).data(Qt::AccessibleTextRole).toString();
}
int linhaSelecionada(Ambiente& a) {
    return a.form1->linhaSelecionada();
}

// The image with `bytes` put at raw position `inicio`, stepping over the gaps as a run does.
std::string comBytes(std::string imagem, std::int32_t inicio, const std::string& bytes) {
    // The image came in by value, so the caller's bytes stay as they were. This pointer moves
    // through the new bytes while the callback receives positions in the image.
    const char* origem = bytes.data();
    funcoes::paraCadaTrecho(
        inicio, static_cast<std::int64_t>(bytes.size()), [&](std::int64_t p, std::int64_t n) {
            // Each piece replaces as many bytes as it brings, so the image keeps its length and
            // the bytes between data areas are not touched. The range must lie inside the image.
            imagem.replace(static_cast<std::size_t>(p), static_cast<std::size_t>(n), origem,
                           static_cast<std::size_t>(n));
            origem += n;
        });
    return imagem;
}

std::string hexParaBytes(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so "4142" gives "AB". A single digit left at the end is ignored,
    // and std::stoi throws on a pair that does not begin with a hexadecimal digit.
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    return bytes;
}

std::string imagem(const Ambiente& a) {
    // The file is read afresh at each call, so a comparison sees what is on disk and not what the
    // window holds.
    return teste::leArquivo(a.imagem());
}

void executa(const std::filesystem::path& catalogo, const std::string& sql) {
    // The database object lasts for this one statement, so the change goes through its own access
    // to the file and not through the window's catalogue.
    teste::BancoDeTeste(catalogo, false).executa(sql);
}

const QString kConfirmaGravacao = QStringLiteral("Confirma Gravação?");
// The first slot of the demo as the list shows it: katakana at the display font's code points,
// the long-vowel mark as '-', and the slot's twelve zero bytes as spaces.
const QString kNovoJogo =
    QString::fromUtf16(u"\u0180\u019B-\u0167-\u0196") + QString(12, QLatin1Char(' '));

}  // namespace

void TesteOperacoes::openingListsEverySlotInOffsetOrder() {
    Ambiente ambiente([](const std::filesystem::path& c) {
        // An entry added last but lying first must be listed first.
        executa(c, "insert into port values (35304, '0', 8, 'primeiro')");
    });
    ambiente.mostra();
    ambiente.abreIso();
    // The demo's ten entries and the one inserted above.
    QCOMPARE(lista(ambiente)->model()->rowCount(), 11);
    // The row shows the image, where these eight bytes are zero; the inserted text "primeiro"
    // exists only in the catalogue and appears in the edit field below.
    QCOMPARE(linha(ambiente, 0), QString(8, QChar(0)));  // zeros in the single-byte kind
    QCOMPARE(linha(ambiente, 1), kNovoJogo);
    // Sixteen characters of two bytes and two zero bytes fill the 34-byte slot. In the double-byte
    // kind each zero is listed as a space.
    QCOMPARE(linha(ambiente, 3), QStringLiteral("LV.99@HP:120/120") + QString(2, QLatin1Char(' ')));
    // In the single-byte kind zeros stay zeros in the decoded row: 18 letters and 6 zeros make the
    // 24 bytes. The displayed and accessible texts leave them out.
    QCOMPARE(linha(ambiente, 8), QStringLiteral("PRESS START BUTTON") + QString(6, QChar(0)));
    QCOMPARE(linhaMostrada(ambiente, 8), QStringLiteral("PRESS START BUTTON"));
    QCOMPARE(lista(ambiente)->model()->index(8, 0).data().toString(),
             QStringLiteral("PRESS START BUTTON"));
    QCOMPARE(linhaMostrada(ambiente, 0), QString());
    // Opening chooses the first row by itself, which is why the edit field already has a text.
    QCOMPARE(linhaSelecionada(ambiente), 0);
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("primeiro"));
    QCOMPARE(ambiente.controle<QStatusBar>("StatusBar1")->currentMessage(),
             QStringLiteral("Trabalhando com a ISO : ") +
                 QString::fromStdString(ambiente.imagem().string()) +
                 QStringLiteral("  (70560  bytes)"));
    QVERIFY(lista(ambiente)->isEnabled());
    QCOMPARE(lista(ambiente)->font().family(), QStringLiteral("Zembra Font"));
    // As large as a row of 13 pixels holds it whole (the rows' own test), and still readable.
    QVERIFY(lista(ambiente)->font().pixelSize() >= 10);
    for (const char* nome : {"SpeedButton3", "SpeedButton4", "SpeedButton7"})
        QVERIFY(ambiente.controle<QAbstractButton>(nome)->isEnabled());
    QVERIFY(ambiente.erros.empty());
}

void TesteOperacoes::cancellingTheFileChoiceChangesNothing() {
    Ambiente ambiente;
    ambiente.mostra();
    // The first cancellation comes with no image open, so the window must stay exactly as it
    // starts: list disabled, its single initial row, writing unavailable.
    ambiente.abreIso(std::nullopt);
    QVERIFY(!lista(ambiente)->isEnabled());
    QCOMPARE(lista(ambiente)->model()->rowCount(), 1);
    QCOMPARE(ambiente.controle<QStatusBar>("StatusBar1")->currentMessage(),
             QStringLiteral("Nenhuma ISO Carregada."));
    QVERIFY(!ambiente.controle<QAbstractButton>("SpeedButton4")->isEnabled());

    ambiente.abreIso();
    // A row other than the first is chosen so that a cancelled choice which reset the selection
    // would show.
    ambiente.clicaNaLinha(2);
    const QString status = ambiente.controle<QStatusBar>("StatusBar1")->currentMessage();
    ambiente.abreIso(std::nullopt);
    QCOMPARE(lista(ambiente)->model()->rowCount(), 10);
    QCOMPARE(linhaSelecionada(ambiente), 2);
    QCOMPARE(ambiente.controle<QStatusBar>("StatusBar1")->currentMessage(), status);
    QVERIFY(ambiente.erros.empty());
}

void TesteOperacoes::openingErrorsKeepTheList() {
    Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    const QString status = ambiente.controle<QStatusBar>("StatusBar1")->currentMessage();

    ambiente.abreIso((ambiente.pasta() / "falta.bin").string());
    QCOMPARE(ambiente.erros, std::vector<QString>{QStringLiteral("Arquivo não encontrado")});
    QCOMPARE(lista(ambiente)->model()->rowCount(), 10);
    QCOMPARE(ambiente.controle<QStatusBar>("StatusBar1")->currentMessage(), status);
    // A failed opening must not leave an empty file behind, as a mode that creates files would.
    QVERIFY(!std::filesystem::exists(ambiente.pasta() / "falta.bin"));

    // An image that cannot be written. Root may write any file whatever its permissions, but
    // not this one of the kernel's.
    std::filesystem::path somenteLeitura = ambiente.pasta() / "ro.bin";
    teste::gravaArquivo(somenteLeitura, imagem(ambiente));
    std::filesystem::permissions(somenteLeitura, std::filesystem::perms::owner_read);
    if (::geteuid() == 0) somenteLeitura = "/sys/kernel/notes";
    // The kernel's file may be absent on some systems; the check is then left out.
    if (std::filesystem::exists(somenteLeitura)) {
        ambiente.abreIso(somenteLeitura.string());
        QCOMPARE(ambiente.erros.back(), QStringLiteral("Acesso ao arquivo negado"));
        QCOMPARE(lista(ambiente)->model()->rowCount(), 10);
        QCOMPARE(ambiente.controle<QStatusBar>("StatusBar1")->currentMessage(), status);
    }

    // A shorter image: the slots of its last sectors lie past its end.
    const std::string curta = imagem(ambiente).substr(0, 22 * 2352);
    teste::gravaArquivo(ambiente.pasta() / "curta.bin", curta);
    ambiente.abreIso((ambiente.pasta() / "curta.bin").string());
    QCOMPARE(ambiente.erros.back(), QStringLiteral("Leitura além do fim do arquivo"));
    QCOMPARE(lista(ambiente)->model()->rowCount(), 5);  // the rows read before the failure
    // Unlike the two failures above, this file did open, so the status bar already names it when
    // the reading stops.
    QVERIFY(ambiente.controle<QStatusBar>("StatusBar1")
                ->currentMessage()
                .contains(QStringLiteral("curta.bin")));
    // Reading past the end must not lengthen the file.
    QCOMPARE(teste::leArquivo(ambiente.pasta() / "curta.bin"), curta);
}

// Each case gives the row, the text typed, the padding, the bytes the slot must hold afterwards
// and the text the list must then show. The bytes include the padding, so their number is the
// slot's size.
void TesteOperacoes::writeOne_data() {
    QTest::addColumn<int>("linha");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("espacos");
    QTest::addColumn<QByteArray>("bytes");  // what the slot then holds
    QTest::addColumn<QString>("relido");
    const QByteArray olaDuplo =
        QByteArray::fromHex("826E828C81498140");  // O l ! @: the á is dropped
    // Four characters of two bytes take 8 of the 24 bytes. The padding is single bytes, so 16
    // follow, and the list shows each as one space.
    QTest::newRow("duplo, espaços")
        << 0 << QStringLiteral("Olá!@") << true << olaDuplo + QByteArray(16, ' ')
        << QStringLiteral("Ol!@") + QString(16, QLatin1Char(' '));
    // The bytes differ from the case above but the row reads the same, because zeros are also
    // listed as spaces in this kind.
    QTest::newRow("duplo, zeros") << 0 << QStringLiteral("Olá!@") << false
                                  << olaDuplo + QByteArray(16, '\0')
                                  << QStringLiteral("Ol!@") + QString(16, QLatin1Char(' '));
    // The four accented letters are written as two-byte symbols, and # and * as the single bytes
    // 0A and 0B: 8 + 2 + 14 = 24. The list reads the symbols back as other characters, so the text
    // returned is not the text typed.
    QTest::newRow("duplo, botões")
        << 0 << QStringLiteral("ÇÁÓÉ#*") << true
        << QByteArray::fromHex("81A181A3819C819A0A0B") + QByteArray(14, ' ')
        << QStringLiteral("~`\"|#*") + QString(14, QLatin1Char(' '));
    // In the single-byte kind the accents are kept, one byte each, so 5 bytes are followed by 19
    // of padding.
    QTest::newRow("simples, espaços") << 7 << QStringLiteral("Olá#Ç") << true
                                      << QByteArray("Ol\xE1\x0A\xC7") + QByteArray(19, ' ')
                                      << QStringLiteral("Olá#Ç") + QString(19, QLatin1Char(' '));
    // A text that fills the slot exactly is accepted and leaves no room for padding.
    QTest::newRow("simples, zeros, exato") << 7 << QString(24, QLatin1Char('x')) << false
                                           << QByteArray(24, 'x') << QString(24, QLatin1Char('x'));
    // An empty text is a valid translation: the whole slot becomes padding.
    QTest::newRow("vazio, zeros") << 0 << QString() << false << QByteArray(24, '\0')
                                  << QString(24, QLatin1Char(' '));
    // This slot of 32 bytes runs from one sector into the next, so comBytes has to split the
    // expected bytes around the gap.
    QTest::newRow("através de setores") << 5 << QStringLiteral("ABC") << true
                                        << QByteArray::fromHex("826082618262") + QByteArray(26, ' ')
                                        << QStringLiteral("ABC") + QString(26, QLatin1Char(' '));
}

void TesteOperacoes::writeOne() {
    QFETCH(int, linha);
    QFETCH(QString, texto);
    QFETCH(bool, espacos);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, relido);
    Ambiente ambiente;
    ambiente.mostra();
    ambiente.controle<QAbstractButton>(espacos ? "RadioButton1" : "RadioButton2")->click();
    ambiente.abreIso();
    const std::string antes = imagem(ambiente);
    ambiente.clicaNaLinha(linha);
    // Moves the catalogue to the same row to learn the Offset at which the bytes are expected.
    ambiente.catalogo->posiciona(linha);
    const std::int32_t offset = ambiente.catalogo->offsetAtual();
    edicao(ambiente)->setPlainText(texto);
    ambiente.form1->SpeedButton3Click();
    QVERIFY(ambiente.erros.empty());
    QVERIFY(ambiente.perguntas.empty());  // confirm one is off in the demo
    // The whole image is compared, which also shows that no byte outside the slot has changed.
    QCOMPARE(imagem(ambiente), comBytes(antes, offset, bytes.toStdString()));
    // The fetched variable hides the function of the same name, hence the global scope.
    QCOMPARE(::linha(ambiente, linha), relido);
    QCOMPARE(linhaSelecionada(ambiente), linha);
    QVERIFY(ambiente.controle<QLabel>("menstrad")->isVisible());
}

// A catalogue with a remap of accents: the window loads it with the settings, writes the
// accented letters as their pairs, lists them back and counts them as two bytes each.
void TesteOperacoes::theCataloguesAccentsAreWrittenAndListed() {
    Ambiente ambiente([](const std::filesystem::path& c) {
        acentos::define(c.string(), "á", "8540");
        acentos::define(c.string(), "ç", "8541");
    });
    ambiente.mostra();
    ambiente.abreIso();
    const std::string antes = imagem(ambiente);
    ambiente.clicaNaLinha(0);
    edicao(ambiente)->setPlainText(QStringLiteral("Olá ç"));
    // O, l, á and ç take two bytes each and the space one, which makes 9. Without the remap the á
    // would have been dropped.
    QCOMPARE(ambiente.controle<QLabel>("Label2")->text(), QStringLiteral("15"));  // 24 - 9
    ambiente.form1->SpeedButton3Click();
    QVERIFY(ambiente.erros.empty());
    QCOMPARE(imagem(ambiente),
             comBytes(antes, 47064,
                      std::string("\x82\x6E\x82\x8C\x85\x40\x20\x85\x41") + std::string(15, ' ')));
    QVERIFY(::linha(ambiente, 0).startsWith(QStringLiteral("Olá ç")));
}

// With the catalogue's codes, a row reads as the text a translation must keep: its codes by name
// and not the zeros that end the slot, so that the row's text padded with zeros writes the same
// bytes. A write that loses a code of the game's text is done, then warned about.
void TesteOperacoes::theCataloguesCodesAreListedWrittenBackAndWarnedAbout() {
    const std::string slot = std::string("\x82\x6E\x82\x68\xFF\x01", 6) + std::string(18, '\0');
    Ambiente ambiente([&](const std::filesystem::path& c) {
        codigos::define(c.string(), "fim", "00");
        codigos::define(c.string(), "espera", "FF01");
        const std::filesystem::path arquivo = c.parent_path() / "demo.bin";
        // The image and Orig receive the same bytes, because the codes of a translation are
        // compared with those of the original text.
        teste::gravaArquivo(arquivo, comBytes(teste::leArquivo(arquivo), 47064, slot));
        executa(
            c, "update Orig set Texto = '" + funcoes::hexDosBytes(slot) + "' where Offset = 47064");
    });
    ambiente.mostra();
    ambiente.abreIso();
    QCOMPARE(::linha(ambiente, 0), QStringLiteral("OI{espera}"));
    // The slot ends in zeros, so padding with spaces would change its bytes even with the same
    // text.
    ambiente.controle<QAbstractButton>("RadioButton2")->click();  // pad with zeros
    const std::string antes = imagem(ambiente);
    ambiente.clicaNaLinha(0);
    // What the list shows is typed back unchanged; the comparison after the write proves that
    // nothing was lost on the way.
    edicao(ambiente)->setPlainText(::linha(ambiente, 0));
    ambiente.form1->SpeedButton3Click();
    QCOMPARE(imagem(ambiente), antes);
    QVERIFY(ambiente.avisos.empty());

    const QString aviso = QStringLiteral(
        "Gravado, mas 1 tradução(ões) não têm os códigos de controle do original; o jogo pode "
        "não mostrá-las direito:\nLinha 0 (Offset 47064): os códigos da tradução não são os do "
        "original: falta {espera}");
    // The code is left out on purpose. The write still takes place, as the row read back shows,
    // and the warning comes on top of it.
    edicao(ambiente)->setPlainText(QStringLiteral("OI"));
    ambiente.form1->SpeedButton3Click();
    QCOMPARE(::linha(ambiente, 0), QStringLiteral("OI"));
    QCOMPARE(ambiente.avisos.size(), std::size_t{1});
    QCOMPARE(ambiente.avisos[0].titulo, QStringLiteral("Códigos de Controle"));
    QCOMPARE(ambiente.avisos[0].texto, aviso);

    // The write-all pass reads its texts from the catalogue, so the entry itself is set to the
    // text without the code.
    executa(ambiente.arquivoCatalogo(), "update port set Texto = 'OI' where Offset = 47064");
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton4Click();
    QCOMPARE(ambiente.avisos.size(), std::size_t{2});
    // The text is the same as after the single write and counts one translation, so the demo's
    // other entries bring no warning.
    QCOMPARE(ambiente.avisos[1].texto, aviso);
    QVERIFY(ambiente.erros.empty());
}

void TesteOperacoes::writeOneRefusesOverlongTextsAndNoRow() {
    Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    const std::string antes = imagem(ambiente);
    // setPlainText puts in a text longer than the field's budget, so that the check made by the
    // write itself is reached.
    edicao(ambiente)->setPlainText(QString(13, QLatin1Char('A')));  // 26 bytes in a 24-byte slot
    ambiente.form1->SpeedButton3Click();
    QCOMPARE(
        ambiente.erros,
        std::vector<QString>{QStringLiteral(
            "A tradução tem 26 bytes, 2 a mais que os 24 bytes do espaço. Nada foi gravado.")});
    QCOMPARE(imagem(ambiente), antes);

    // The overlong text must go first, since the pass below refuses to write while an entry does
    // not fit.
    edicao(ambiente)->setPlainText(QStringLiteral("NOVO"));  // stored by the autosave
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton4Click();
    // The pass leaves no row chosen, which is the state the second refusal needs.
    QCOMPARE(linhaSelecionada(ambiente), -1);
    const std::string depoisDeTudo = imagem(ambiente);
    ambiente.form1->SpeedButton3Click();
    QCOMPARE(ambiente.erros.back(), QStringLiteral("Escolha na lista o texto a gravar: nenhuma "
                                                   "linha está selecionada. Nada foi gravado."));
    QCOMPARE(ambiente.erros.size(), std::size_t{2});
    QCOMPARE(imagem(ambiente), depoisDeTudo);
}

void TesteOperacoes::answeringNoWritesNothing() {
    Ambiente ambiente;
    ambiente.mostra();
    // Confirming a single write is off in the demo, so it is switched on to get a question from
    // each of the three buttons.
    ambiente.controle<QAbstractButton>("CheckBox2")->setChecked(true);
    ambiente.abreIso();
    const std::string antes = imagem(ambiente);
    const QString texto = edicao(ambiente)->toPlainText();
    ambiente.respostas = {false, false, false};
    ambiente.form1->SpeedButton3Click();
    ambiente.form1->SpeedButton4Click();
    ambiente.form1->SpeedButton7Click();
    QCOMPARE(ambiente.perguntas.size(), std::size_t{3});
    const QString esperadas[] = {kConfirmaGravacao, kConfirmaGravacao,
                                 QStringLiteral("Tem Certeza que Deseja Converter a ISO?")};
    for (std::size_t k = 0; k < 3; ++k) {
        QCOMPARE(ambiente.perguntas[k].titulo, QStringLiteral("Confirmação"));
        QCOMPARE(ambiente.perguntas[k].texto, esperadas[k]);
    }
    QCOMPARE(imagem(ambiente), antes);
    QCOMPARE(edicao(ambiente)->toPlainText(), texto);
    QCOMPARE(linhaSelecionada(ambiente), 0);
    // A wait cursor left behind by a refused action would stay over the whole program.
    QVERIFY(!QApplication::overrideCursor());
    // The query still reads Port in Offset order, the order in which the list's rows were read.
    QCOMPARE(ambiente.catalogo->ADOQuery1().sql(),
             std::string("select * from Port order by [offset]"));
    QVERIFY(ambiente.erros.empty());
}

void TesteOperacoes::aRowWithoutAnEntryInTheOtherLanguageIsNotWritten() {
    Ambiente ambiente(
        [](const std::filesystem::path& c) { executa(c, "delete from Esp where Offset > 51000"); });
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(8);
    ambiente.controle<QComboBox>("ComboBox1")->setCurrentIndex(1);  // Spanish, which has 5 entries
    // Accepting the options changes the table while the list keeps its ten rows. Row 8 then points
    // past the five entries that are left.
    ambiente.form3->SpeedButton1Click();
    const std::string antes = imagem(ambiente);
    ambiente.form1->SpeedButton3Click();
    QCOMPARE(ambiente.erros.back(),
             QStringLiteral("A linha 8 não tem entrada na tabela desta língua. Nada foi gravado."));
    QCOMPARE(imagem(ambiente), antes);
}

void TesteOperacoes::writeAllWritesEverySlotTheLaterEntryLast() {
    Ambiente ambiente([](const std::filesystem::path& c) {
        // Two entries over the same bytes: 47100 lies inside the slot at 47096.
        executa(c, "insert into port values (47100, '0', 4, 'WXYZ')");
    });
    ambiente.mostra();
    ambiente.abreIso();
    // Every translation encoded and padded with zeros, written in Offset order.
    std::string esperado = imagem(ambiente);
    // A second catalogue object on the same file has its own position, so walking through the
    // entries here does not move the window's.
    catalogo::Catalogo leitura(ambiente.arquivoCatalogo().string());
    leitura.abreTextos();
    for (leitura.ADOQuery1().primeiro(); !leitura.ADOQuery1().fim();
         leitura.ADOQuery1().proximo()) {
        std::string hex;
        funcoes::codifica(leitura.textoAtual(), leitura.tipoIgualA1(), hex);
        // The encoded text is hexadecimal, two digits per byte, so filling it with '0' up to twice
        // the slot's size adds zero bytes. This holds for texts that fit; a longer one would be
        // cut.
        hex.resize(2 * static_cast<std::size_t>(leitura.tamanhoAtual()), '0');
        // Slots are laid over the result in Offset order, so where two overlap the later one wins,
        // just as the pass must do it.
        esperado = comBytes(esperado, leitura.offsetAtual(), hexParaBytes(hex));
    }
    ambiente.controle<QAbstractButton>("RadioButton2")->click();  // pad with zeros
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton4Click();
    QVERIFY(ambiente.erros.empty());
    QCOMPARE(ambiente.perguntas.size(), std::size_t{1});
    QCOMPARE(imagem(ambiente), esperado);
    // Eight letters of two bytes and a space of one make 17, and 7 zeros complete the 24 bytes.
    QCOMPARE(linha(ambiente, 0), QStringLiteral("NOVO JOGO") + QString(7, QLatin1Char(' ')));
    // The later entry's bytes stand where two slots overlap; read in the double-byte kind,
    // they show as unrecognised codes.
    QCOMPARE(linha(ambiente, 1), QStringLiteral("Co????inuar  "));
    // The inserted entry starts four bytes into the slot at 47096, after "Co", and covers the four
    // bytes of "nt". Those show as four question marks here and as "WXYZ" in the entry's own row.
    QCOMPARE(linha(ambiente, 2), QStringLiteral("WXYZ"));
    QCOMPARE(linhaSelecionada(ambiente), -1);
    QVERIFY(!QApplication::overrideCursor());
}

void TesteOperacoes::writeAllChecksEveryEntryFirst() {
    Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    const std::filesystem::path c = ambiente.arquivoCatalogo();
    // Eighteen letters of two bytes and three spaces make the 39 bytes named in the message.
    executa(c, "update port set Texto = 'UM TEXTO LONGO DEMAIS' where Offset = 47064");
    executa(c, "update port set Tipo = 'x' where Offset = 47096");
    // Position 70000 is 1792 bytes into its sector, whose data area ends at byte 2071, so 280
    // bytes fit. The other 320 go on from 70584 in the next sector and end at 70903, past the
    // image's 70560 bytes.
    executa(c, "insert into port values (70000, '0', 600, '')");   // past the image's end
    executa(c, "insert into port values (2100, '0', 4, 'abcd')");  // outside a data area
    executa(c, "insert into port values (NULL, '0', 4, 'abcd')");
    // The entries were changed through another access to the file, so the window's catalogue
    // selects its table again to see them.
    ambiente.catalogo->selecionatabela(0);
    const std::string antes = imagem(ambiente);
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton4Click();
    // The five problems come in one message, not in five.
    QCOMPARE(ambiente.erros.size(), std::size_t{1});
    // Rows are counted in the table as it now stands: the entry without an Offset sorts first, and
    // 2100 comes before the demo's ten. These take rows 2 to 11, and 70000 is row 12.
    QCOMPARE(
        ambiente.erros[0],
        QStringLiteral("Nada foi gravado: 5 entrada(s) com problema.\n"
                       "Linha 0: Offset inválido (vazio)\n"
                       "Linha 1 (Offset 2100): o espaço começa fora da área de dados de um "
                       "setor\n"
                       "Linha 2 (Offset 47064): a tradução tem 39 bytes, 15 a mais que os 24 "
                       "bytes do espaço\n"
                       "Linha 3 (Offset 47096): Tipo inválido ('x')\n"
                       "Linha 12 (Offset 70000): o espaço vai até o byte 70903, fora da imagem "
                       "(70.560 bytes)"));
    QCOMPARE(imagem(ambiente), antes);
    QVERIFY(!QApplication::overrideCursor());

    // After a pass that ended in an error, typing is stored into the selected row's entry, as
    // before the pass, and into no other; another row chosen takes the next edit.
    teste::BancoDeTeste banco(ambiente.arquivoCatalogo(), false);
    QCOMPARE(linhaSelecionada(ambiente), 0);
    edicao(ambiente)->setPlainText(QStringLiteral("digitado"));
    // Exactly one entry may take the typed text; an edit that followed the pass's position could
    // reach another.
    QCOMPARE(banco.valor("select count(*) from port where Texto = 'digitado'"), std::string("1"));
    QCOMPARE(banco.valor("select Texto from port order by Offset limit 1"), std::string("digitado"));
    ambiente.clicaNaLinha(4);
    edicao(ambiente)->setPlainText(QStringLiteral("outro"));
    // Row 4 is 47128 because the entry without an Offset and the one at 2100 now come before the
    // demo's first three.
    QCOMPARE(banco.valor("select Offset from port where Texto = 'outro'"), std::string("47128"));
}

void TesteOperacoes::restorePutsTheOriginalBytesBack() {
    Ambiente ambiente;
    ambiente.mostra();
    const std::string original = imagem(ambiente);
    ambiente.abreIso();
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton4Click();
    // Makes sure that there is something to restore; otherwise the comparison below would prove
    // nothing.
    QVERIFY(imagem(ambiente) != original);
    ambiente.controle<QAbstractButton>("RadioButton2")->click();  // the demo's slots end in zeros
    // The second round restores an image that is already original and must change nothing.
    for (int vez = 0; vez < 2; ++vez) {
        // Each restore takes one answer from the queue, so it is filled again.
        ambiente.respostas = {true};
        ambiente.form1->SpeedButton7Click();
        QCOMPARE(imagem(ambiente), original);
    }
    QVERIFY(ambiente.erros.empty());
    QCOMPARE(linha(ambiente, 0), kNovoJogo);
    QCOMPARE(linhaSelecionada(ambiente), -1);
    // The restore works from the texts in Orig, but the query must be back on Port afterwards for
    // the list and the edit field.
    QCOMPARE(ambiente.catalogo->ADOQuery1().sql(),
             std::string("select * from Port order by [offset]"));
    QVERIFY(!QApplication::overrideCursor());
}

void TesteOperacoes::restoreRefusesBadOriginalTexts() {
    Ambiente ambiente([](const std::filesystem::path& c) {
        // One entry for each kind of bad text: a pair that is not hexadecimal, an odd number of
        // digits, and 80 digits, which make 40 bytes for a slot of 34.
        executa(c, "update Orig set Texto = '4142G1' where Offset = 47064");
        executa(c, "update Orig set Texto = '414' where Offset = 47096");
        executa(c, "update Orig set Texto = '" + std::string(80, 'A') + "' where Offset = 47128");
    });
    ambiente.mostra();
    ambiente.abreIso();
    const std::string antes = imagem(ambiente);
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton7Click();
    QCOMPARE(ambiente.erros.size(), std::size_t{1});
    QCOMPARE(
        ambiente.erros[0],
        QStringLiteral("Nada foi gravado: 3 entrada(s) com problema.\n"
                       "Linha 0 (Offset 47064): o texto original tem o par 'G1', que não é "
                       "hexadecimal\n"
                       "Linha 1 (Offset 47096): o texto original tem um número ímpar de dígitos\n"
                       "Linha 2 (Offset 47128): o texto original tem 40 bytes, 6 a mais que os 34 "
                       "bytes do espaço"));
    // The other entries are good, but a single bad one is enough to stop the restore before the
    // first write.
    QCOMPARE(imagem(ambiente), antes);
    QCOMPARE(ambiente.catalogo->ADOQuery1().sql(),
             std::string("select * from Port order by [offset]"));
    QVERIFY(!QApplication::overrideCursor());

    // The refused restore left the list as it was: the next edit goes to the selected row.
    QCOMPARE(linhaSelecionada(ambiente), 0);
    edicao(ambiente)->setPlainText(QStringLiteral("digitado"));
    QCOMPARE(teste::BancoDeTeste(ambiente.arquivoCatalogo(), false)
                 .valor("select Offset from port where Texto = 'digitado'"),
             std::string("47064"));
}

// An Orig without entries writes nothing, and the list is still rebuilt from the image.
void TesteOperacoes::restoreWithoutOriginalsRebuildsTheList() {
    Ambiente ambiente([](const std::filesystem::path& c) { executa(c, "delete from Orig"); });
    ambiente.mostra();
    ambiente.abreIso();
    const std::string antes = imagem(ambiente);
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton7Click();
    QVERIFY(ambiente.erros.empty());
    QCOMPARE(imagem(ambiente), antes);
    // The rows come from Port, so the list is complete even though Orig is empty.
    QCOMPARE(lista(ambiente)->model()->rowCount(), 10);
    QCOMPARE(linha(ambiente, 0), kNovoJogo);
}

void TesteOperacoes::emptyTablesWriteNothing() {
    Ambiente ambiente([](const std::filesystem::path& c) {
        executa(c, "delete from port");
        executa(c, "delete from Orig");
    });
    ambiente.mostra();
    ambiente.abreIso();
    // Opening succeeds with no entries and also clears the single row that the list has at the
    // start.
    QCOMPARE(lista(ambiente)->model()->rowCount(), 0);
    QCOMPARE(ambiente.controle<QLabel>("Label2")->text(), QStringLiteral("0"));  // no slot
    const std::string antes = imagem(ambiente);
    ambiente.respostas = {true, true};
    ambiente.form1->SpeedButton4Click();
    ambiente.form1->SpeedButton7Click();
    QCOMPARE(imagem(ambiente), antes);
    QCOMPARE(lista(ambiente)->model()->rowCount(), 0);
    QVERIFY(ambiente.erros.empty());
}

// A slot of Tamanho 0: an empty row that keeps the rows after it in their places, a budget of 0
// that lets only deletions through, an empty translation that writes nothing, and one of any
// length refused; write all and the restore go over it.
void TesteOperacoes::aSlotOfNoBytesTakesOnlyTheEmptyText() {
    Ambiente ambiente([](const std::filesystem::path& c) {
        // The size is set to 0 in both tables, since writing goes by one and restoring by the
        // other.
        executa(c,
                "update port set Tamanho = 0, Texto = '' where Offset = 47096;"
                "update Orig set Tamanho = 0, Texto = '' where Offset = 47096");
    });
    ambiente.mostra();
    ambiente.abreIso();
    const std::string antes = imagem(ambiente);
    QCOMPARE(lista(ambiente)->model()->rowCount(), 10);
    QCOMPARE(linha(ambiente, 1), QString());
    // "PRESS START BUTTON" is still row 7: the empty slot takes up a row and does not shift those
    // after it.
    QCOMPARE(linhaMostrada(ambiente, 7), QStringLiteral("PRESS START BUTTON"));

    ambiente.clicaNaLinha(1);
    QCOMPARE(ambiente.controle<QLabel>("Label2")->text(), QStringLiteral("0"));
    // keyClicks goes through the field's key handling, where the budget of 0 rejects the
    // characters. setPlainText further down does not, and so reaches the check made by the write.
    QTest::keyClicks(edicao(ambiente), QStringLiteral("A #"));
    QCOMPARE(edicao(ambiente)->toPlainText(), QString());
    // Writing nothing into nothing counts as success: no error, the message of completion shown,
    // the image unchanged.
    ambiente.form1->SpeedButton3Click();
    QVERIFY(ambiente.erros.empty());
    QVERIFY(ambiente.controle<QLabel>("menstrad")->isVisible());
    QCOMPARE(imagem(ambiente), antes);

    edicao(ambiente)->setPlainText(QStringLiteral("A"));
    ambiente.form1->SpeedButton3Click();
    QCOMPARE(ambiente.erros, std::vector<QString>{QStringLiteral(
                                 "A tradução tem 2 bytes, 2 a mais que os 0 bytes do espaço. "
                                 "Nada foi gravado.")});
    QCOMPARE(imagem(ambiente), antes);

    // The expected refusal is removed so that the check after both passes sees only their own
    // errors.
    ambiente.erros.clear();
    // Clearing the field also empties the stored entry; with "A" left in it the write-all pass
    // would refuse everything.
    edicao(ambiente)->clear();
    ambiente.respostas = {true, true};
    ambiente.form1->SpeedButton4Click();
    QCOMPARE(linha(ambiente, 1), QString());
    // The other slots were written, so the pass did run over the empty one instead of stopping
    // there.
    QVERIFY(imagem(ambiente) != antes);
    ambiente.form1->SpeedButton7Click();
    QVERIFY(ambiente.erros.empty());
    // The bytes where the slot lies are the game's, as they were before both passes.
    QCOMPARE(imagem(ambiente).substr(47096, 20), antes.substr(47096, 20));
}

// QTEST_MAIN supplies main(), and the moc output follows because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TesteOperacoes)
#include "tst_operacoes.moc"
