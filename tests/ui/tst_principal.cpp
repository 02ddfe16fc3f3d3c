// The main window's own behaviour: the first activation, choosing a row, the key filter, the
// preview, the options dialog and the completion notice.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include "ambiente.h"
#include "aplicacao.h"
#include "bloco_teste.h"
#include "catalogo/blocos.h"
#include "catalogo/codigos.h"
#include "catalogo/ponteiros.h"
#include "catalogo_teste.h"
#include "contagens.h"
#include "disco/iso9660.h"
#include "iso_teste.h"

// Drives the main window and its options dialog as a user would and checks what they show and
// store. Each test of the window builds a fresh teste::Ambiente, whose optional callback changes
// the catalogue before the window reads it, so no state passes from test to test. The usual order
// is mostra, where the first activation loads the settings, then abreIso, then clicaNaLinha, then
// the edit under test. Results are read from the controls by object name, from the errors and
// notices the Ambiente collects, from the pixels of the preview through temTinta, and from the
// catalogue file through banco.
class TestePrincipal : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the tests, so the application is prepared before the
    // first window is built.
    void initTestCase() { aplicacao::preparaAplicacao(); }
    void theFirstActivationLoadsTheSettingsOnce();
    void accessibleNamesFollowWhatIsShown();
    void theFieldKeepsTextsExactly();
    void aClickNeverLeavesTheListWithoutARow();
    void aRowsTooltipDescribesItsSlot();
    void aSlotOfABlockHasTheBlocksRoom();
    void theRowsOfABlockShowItsTextsWhereTheyAre();
    void aDiscWhoseTreeCannotBeWalkedIsToldOncePerOpening();
    void theBudgetGoesNegativeAndASameTextRaisesNoChange();
    void theBudgetCountsTheBytesAWriteWrites();
    void failuresOfTheSettingsAndOfTheImageAreShown();
    void composedTextGoesThroughTheKeyFilter();
    void choosingARowShowsItsTranslation();
    void keyFilter_data();
    void keyFilter();
    void beforeAnImageOnlyDeletionPasses();
    void everyDeletionPassesAtABudgetOf0();
    void previewLayout_data();
    void previewLayout();
    void theCataloguesCodesAreDrawnAsMarkers();
    void optionsOkSavesOnlyWithSaveSettingsOn();
    void optionsOkWithoutALanguageStaysOpen();
    void aSavedLanguageSwitchShowsTheSelectedRowOfTheOtherTable();
    void theNoticeHides1500msAfterTheFirstOfTwoWrites();
};

namespace {

// The background of the preview: temTinta takes a pixel of any other colour as something drawn.
const QRgb kPainel = qRgb(0, 108, 0);

QListView* lista(teste::Ambiente& a) {
    return a.controle<QListView>("lista");
}
QPlainTextEdit* edicao(teste::Ambiente& a) {
    return a.controle<QPlainTextEdit>("txtedit");
}
QString orcamento(teste::Ambiente& a) {
    return a.controle<QLabel>("Label2")->text();
}

// Whether any pixel of `area` differs from the panel's colour, or has exactly `cor`.
bool temTinta(const QImage& imagem, const QRect& area, std::optional<QRgb> cor = std::nullopt) {
    // The area is cut to the image, so callers may pass rectangles that run past its edge, such as
    // one 365 wide starting at 2 * w. An area wholly outside has no ink. QRect's bottom and right
    // are the last pixels inside, hence <=.
    for (int y = std::max(0, area.top()); y <= std::min(imagem.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(imagem.width() - 1, area.right());
             ++x) {
            // Alpha is forced to opaque on both sides, so that only red, green and blue are
            // compared.
            const QRgb p = imagem.pixel(x, y) | 0xFF000000;
            if (cor ? p == (*cor | 0xFF000000) : p != (kPainel | 0xFF000000)) return true;
        }
    return false;
}

std::string banco(const teste::Ambiente& a, const std::string& sql) {
    // The file is opened anew for each query, so the answer is what has been stored and not what
    // the window still holds.
    teste::BancoDeTeste b(a.arquivoCatalogo(), false);
    return b.valor(sql);
}

}  // namespace

void TestePrincipal::accessibleNamesFollowWhatIsShown() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    // Asks through the accessibility interface, the way a screen reader would, and not through the
    // label's own text.
    const auto nome = [&](const char* controle) {
        return QAccessible::queryAccessibleInterface(ambiente.controle<QWidget>(controle))
            ->text(QAccessible::Name);
    };
    QCOMPARE(nome("Label2"), QStringLiteral("000"));
    QCOMPARE(nome("StatusBar1"), QStringLiteral("Nenhuma ISO Carregada."));
    ambiente.abreIso();
    QCOMPARE(nome("Label2"), orcamento(ambiente));
    // Without this the comparison above would also pass if both the label and its name had stayed
    // at their starting value.
    QVERIFY(nome("Label2") != QStringLiteral("000"));
    QVERIFY(nome("StatusBar1").startsWith(QStringLiteral("Trabalhando com a ISO : ")));
    // An edit and a change of row are two separate ways to a new budget, and the name has to
    // follow both.
    QTest::keyClick(edicao(ambiente), Qt::Key_Backspace);
    QCOMPARE(nome("Label2"), orcamento(ambiente));
    ambiente.clicaNaLinha(7);
    QCOMPARE(nome("Label2"), orcamento(ambiente));
}

// The bytes left are the slot's less what a write of the text would put there, as every other
// path counts them: a character the kind drops takes none, one of the remap and a code their
// own bytes.
void TestePrincipal::theBudgetCountsTheBytesAWriteWrites() {
    teste::Ambiente ambiente([](const std::filesystem::path& c) { teste::preparaContagens(c); });
    ambiente.mostra();
    ambiente.abreIso();
    for (const teste::Contagem& c : teste::kContagens) {
        // The offset tells the two slots of the table apart: 47064 is row 0, and the other counts
        // are made in row 7.
        ambiente.clicaNaLinha(c.offset == 47064 ? 0 : 7);
        // setPlainText does not pass through the key filter, so texts the filter would refuse can
        // be counted as well.
        edicao(ambiente)->setPlainText(QString::fromUtf8(c.texto));
        QCOMPARE(orcamento(ambiente), QString::number(teste::kTamanhoDasContagens - c.bytes));
    }
}

void TestePrincipal::theBudgetGoesNegativeAndASameTextRaisesNoChange() {
    teste::Ambiente ambiente([](const std::filesystem::path& c) {
        // The trigger adds a row for each update of port, even one that stores the value already
        // there, so an autosave can't go unnoticed.
        teste::BancoDeTeste(c, false).executa(
            "update port set Tamanho = 10 where Offset = 47064;"
            "update port set Texto = 'Igual' where Offset in (47176, 47224);"
            "create table alteracoes (n);"
            "create trigger conta after update on port begin insert into alteracoes values (1); "
            "end;");
    });
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(0);  // a double-byte slot of 10 bytes
    edicao(ambiente)->setPlainText(QStringLiteral("ABCDEF"));
    // Six double-byte letters need 12 bytes and the slot has 10. The label shows the shortage as a
    // negative number and does not stop at 0.
    QCOMPARE(orcamento(ambiente), QStringLiteral("-2"));

    ambiente.clicaNaLinha(3);
    // Counted after row 3 was chosen, so that any update made by that choice is already in the
    // figure.
    const std::string antes = banco(ambiente, "select count(*) from alteracoes");
    // Rows 3 and 4 were both given the text 'Igual' above, so the field receives what it already
    // holds.
    ambiente.clicaNaLinha(4);  // the same translation: no change, no autosave
    QCOMPARE(banco(ambiente, "select count(*) from alteracoes"), antes);
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("Igual"));
}

void TestePrincipal::failuresOfTheSettingsAndOfTheImageAreShown() {
    {  // no settings record: the load fails at the language, the yes/no fields read as no
        teste::Ambiente ambiente([](const std::filesystem::path& c) {
            teste::BancoDeTeste(c, false).executa("delete from config");
        });
        ambiente.mostra();
        // Exactly one error is expected: the failed load must not add another for each field that
        // could not be read.
        QCOMPARE(ambiente.erros.size(), std::size_t{1});
        QCOMPARE(ambiente.erros[0],
                 QStringLiteral("ADOQuery2: o campo 'Banco4' está vazio e não pode ser lido como "
                                "número inteiro"));
        QVERIFY(!ambiente.controle<QAbstractButton>("CheckBox1")->isChecked());
        QVERIFY(!ambiente.controle<QAbstractButton>("CheckBox3")->isChecked());
    }
    {  // no settings table: saving the options reports the closed query
        teste::Ambiente ambiente([](const std::filesystem::path& c) {
            teste::BancoDeTeste(c, false).executa("drop table config");
        });
        ambiente.mostra();
        // Showing the window without the table may already have reported errors; they are dropped
        // so that the count below belongs to the OK button alone.
        ambiente.erros.clear();
        ambiente.form3->SpeedButton1Click();
        QCOMPARE(ambiente.erros.size(), std::size_t{1});
        QCOMPARE(ambiente.erros[0],
                 QStringLiteral("ADOQuery2: Não é possível realizar esta operação em um arquivo "
                                "fechado"));
    }
    {  // the image gone after it was opened: both writes say so, and write nothing
        teste::Ambiente ambiente;
        ambiente.mostra();
        ambiente.abreIso();
        // The file is removed behind the window's back, after the opening succeeded, so each write
        // has to find this out for itself.
        std::filesystem::remove(ambiente.imagem());
        // One queued answer serves the two presses below; the confirmation it accepts is the one
        // of "Traduz Tudo", the second button.
        ambiente.respostas = {true};
        ambiente.form1->SpeedButton3Click();
        ambiente.form1->SpeedButton4Click();
        QCOMPARE(ambiente.erros, (std::vector<QString>{QStringLiteral("Arquivo não encontrado"),
                                                       QStringLiteral("Arquivo não encontrado")}));
        // Opening a file for writing can create it, so the test makes sure that a failed write
        // leaves no new, empty image behind.
        QVERIFY(!std::filesystem::exists(ambiente.imagem()));
    }
}

void TestePrincipal::aRowsTooltipDescribesItsSlot() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    // Reads the tooltip from the model by its role, so no mouse has to hover over the list.
    const auto dica = [&](int linha) {
        return lista(ambiente)->model()->index(linha, 0).data(Qt::ToolTipRole).toString();
    };
    QCOMPARE(dica(0), QStringLiteral("Offset 47064 · Tipo 1 · Tamanho 24\nArquivo /MENU.BIN, "
                                     "deslocamento 0"));

    // Another disc, where that slot lies in no file, and another slot in one.
    std::filesystem::create_directories(ambiente.pasta() / "volume/DADOS");
    // With 3000 bytes the file is longer than the 2048 data bytes of one ISO 9660 sector.
    teste::gravaArquivo(ambiente.pasta() / "volume/DADOS/TEXTO.BIN", std::string(3000, 'T'));
    teste::criaImagemComVolume(ambiente.pasta() / "volume", ambiente.pasta() / "jogo.bin");
    const auto arquivos = disco::arquivos((ambiente.pasta() / "jogo.bin").string());
    QVERIFY(arquivos && arquivos->size() == 1);
    // The raw position in the image of byte 100 of the file. The row inserted below uses it as its
    // offset, and the tooltip must lead back from it to 100.
    const std::int64_t dentro = disco::posicaoBruta(arquivos->front(), 100);
    teste::BancoDeTeste(ambiente.arquivoCatalogo(), false)
        .executa("insert into port values (" + std::to_string(dentro) + ", '0', 8, 'x')");
    // Called after the insert and before the image is opened, so that the new slot is there as row
    // 10, after the demo's ten.
    ambiente.catalogo->selecionatabela(0);
    ambiente.abreIso((ambiente.pasta() / "jogo.bin").string());
    QCOMPARE(dica(10), QStringLiteral("Offset %1 · Tipo 0 · Tamanho 8\nArquivo /DADOS/TEXTO.BIN, "
                                      "deslocamento 100")
                           .arg(dentro));
    // Offset 47064 belongs to no file on this disc, so the line naming the file is left out
    // altogether.
    QCOMPARE(dica(0), QStringLiteral("Offset 47064 · Tipo 1 · Tamanho 24"));

    // A slot's stored pointers are counted in its tooltip.
    ponteiros::acrescenta(ambiente.arquivoCatalogo().string(), {47064, 47200, "le32", 0, "00000000"});
    ponteiros::acrescenta(ambiente.arquivoCatalogo().string(), {47064, 47204, "le32", 0, "00000000"});
    // The pointers were stored behind the window's back; the image is opened again before the
    // tooltips are read.
    ambiente.abreIso((ambiente.pasta() / "jogo.bin").string());
    QCOMPARE(dica(0), QStringLiteral("Offset 47064 · Tipo 1 · Tamanho 24\n2 ponteiro(s)"));
    // A slot with no pointers gets no line about them, not even a count of 0.
    QCOMPARE(dica(1), QStringLiteral("Offset 47096 · Tipo 1 · Tamanho 20"));
}

// The first two slots of the demo made to touch, pointed and made a block: their budget is the
// block's room, typing goes on past the slot's own end and stops at the block's; a slot outside
// it keeps its own budget.
void TestePrincipal::aSlotOfABlockHasTheBlocksRoom() {
    teste::Ambiente ambiente([](const std::filesystem::path& c) {
        teste::BancoDeTeste banco(c, false);
        // At 32 bytes the first slot ends at 47064 + 32 = 47096, just where the second begins, so
        // the two form one stretch of 64 bytes.
        banco.executa("update port set Tamanho = 32 where Offset in (47064, 47096)");
        banco.executa("update port set Texto = 'XY' where Offset = 47096");  // 4 bytes
        ponteiros::grava(c.string(), {{47064, 47300, "le32", 0, "00000000"},
                                      {47096, 47304, "le32", 0, "00000000"}});
        // One block over the 64 bytes from 47064, with its texts aligned to 4. It is made after
        // the pointers are stored.
        blocos::cria(c.string(), {blocos::Bloco{0, {{47064, 64}}, 4, 0}});
    });
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(0);
    // 64 bytes, 8 of them for the other text ("XY" and its terminator, aligned to 4); 20
    // double-byte letters and a terminator here.
    edicao(ambiente)->setPlainText(QString(20, QLatin1Char('A')));
    // 64 - 8 leaves 56 bytes for this text. It takes 20 * 2 + 1 = 41, so 15 remain, although the
    // slot itself has just 32.
    QCOMPARE(ambiente.controle<QLabel>("Label2")->text(), QStringLiteral("15"));
    // The filter returns the key it was given to let it pass, and a null character to swallow it.
    QCOMPARE(ambiente.form1->txteditKeyPress('A'), 'A');
    edicao(ambiente)->setPlainText(QString(27, QLatin1Char('A')));
    // 27 letters take 27 * 2 + 1 = 55 of the 56 bytes.
    QCOMPARE(ambiente.controle<QLabel>("Label2")->text(), QStringLiteral("1"));
    QCOMPARE(ambiente.form1->txteditKeyPress('A'), '\0');  // a pair no longer fits
    // A space costs one byte even in a double-byte text, so it still fits where a letter does not.
    QCOMPARE(ambiente.form1->txteditKeyPress(' '), ' ');

    const auto dica = [&](int linha) {
        return lista(ambiente)->model()->index(linha, 0).data(Qt::ToolTipRole).toString();
    };
    // The block counts aligned sizes: the 55 bytes here round up to 56, and with the 8 of the
    // other text the 64 are full. The field can therefore show 1 byte left while the block has 0.
    QVERIFY(dica(0).endsWith(QStringLiteral("\nbloco 1: 0 bytes livres para todo o bloco")));
    QVERIFY(!dica(2).contains(QStringLiteral("bloco")));
    ambiente.clicaNaLinha(2);
    edicao(ambiente)->setPlainText(QStringLiteral("AB"));
    QCOMPARE(ambiente.controle<QLabel>("Label2")->text(), QStringLiteral("30"));  // 34 - 4, its own slot
}

// The disc whose block's texts move when written: after "Traduz Tudo" each row shows its
// translation (not the bytes now at its old place), after "Voltar ao Original" the original.
void TestePrincipal::theRowsOfABlockShowItsTextsWhereTheyAre() {
    // Declared before the Ambiente, whose callback fills it in: the disc needs the folder that
    // exists only once the Ambiente is being built, and it must outlive the window that uses it.
    std::optional<teste::DiscoComBloco> disco;
    teste::Ambiente ambiente([&](const std::filesystem::path& c) {
        // The demo's catalogue has to go before the disc with the block is built in the same
        // folder.
        std::filesystem::remove(c);
        disco.emplace(c.parent_path());
    });
    ambiente.mostra();
    ambiente.abreIso(disco->imagem.string());
    const auto linhasDoBloco = [&] {
        std::vector<std::string> linhas;
        // Starts at 1 because the lists of the disc cover the rows after the first.
        for (int k = 1; k < lista(ambiente)->model()->rowCount(); ++k)
            linhas.push_back(
                lista(ambiente)->model()->index(k, 0).data().toString().toStdString());
        return linhas;
    };
    QCOMPARE(linhasDoBloco(), disco->originais);
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton4Click();
    // Checked before the rows, so that a failed write is reported as such and not as a wrong text.
    QCOMPARE(ambiente.erros, std::vector<QString>{});
    QCOMPARE(linhasDoBloco(), disco->traducoes);
    // The answer is set again before the second write, which asks for a confirmation of its own.
    ambiente.respostas = {true};
    ambiente.form1->SpeedButton7Click();
    QCOMPARE(linhasDoBloco(), disco->originais);
}

// The tooltips then name no file: the window says why once, when the image is opened, and not
// again for the rows chosen after, nor for an opening cancelled.
void TestePrincipal::aDiscWhoseTreeCannotBeWalkedIsToldOncePerOpening() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    std::string bruto = teste::leArquivo(ambiente.imagem());
    teste::Registro menu = teste::registroDe(bruto, "/MENU.BIN");
    const teste::Registro raiz = teste::registroDe(bruto, "/");
    // The record of /MENU.BIN becomes a folder with the root's own sector and size. Walking into
    // it leads back to the root, a loop that a walk without a check would follow for ever.
    menu.lba = raiz.lba, menu.tamanho = raiz.tamanho, menu.pasta = true;
    teste::mudaRegistro(bruto, menu);
    const std::string laco = (ambiente.pasta() / "laco.bin").string();
    // Saved under another name, so that the demo's own image stays intact for the last part of the
    // test.
    teste::gravaArquivo(laco, bruto);

    ambiente.abreIso(laco);
    // The broken tree is told as a notice and not as an error, since the slots can still be read.
    QCOMPARE(ambiente.erros, std::vector<QString>());
    QCOMPARE(ambiente.avisos.size(), std::size_t{1});
    QCOMPARE(ambiente.avisos[0].titulo, QStringLiteral("Arquivos do Disco"));
    QCOMPARE(ambiente.avisos[0].texto,
             QStringLiteral("a árvore de diretórios do disco é inválida (um laço em /MENU.BIN/, "
                            "que volta a /); as dicas da lista seguem sem os nomes dos arquivos "
                            "do disco"));
    // All ten rows are listed: the texts are found by their offsets and need no directory tree.
    QCOMPARE(lista(ambiente)->model()->rowCount(), 10);
    QCOMPARE(lista(ambiente)->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Offset 47064 · Tipo 1 · Tamanho 24"));
    ambiente.clicaNaLinha(3);
    // No path stands for an opening the user cancelled; the count of notices has to stay at 1.
    ambiente.abreIso(std::nullopt);
    QCOMPARE(ambiente.avisos.size(), std::size_t{1});

    ambiente.abreIso(laco);
    QCOMPARE(ambiente.avisos.size(), std::size_t{2});
    ambiente.abreIso();  // the demo's own disc: its files again, and nothing to tell
    QCOMPARE(ambiente.avisos.size(), std::size_t{2});
    // The name of the file is back in the tooltip, so nothing of the failed walk is kept for the
    // next disc.
    QVERIFY(lista(ambiente)->model()->index(0, 0).data(Qt::ToolTipRole).toString().contains(
        QStringLiteral("/MENU.BIN")));
}

void TestePrincipal::aClickNeverLeavesTheListWithoutARow() {
    teste::Ambiente ambiente([](const std::filesystem::path& c) {  // three rows: room below
        teste::BancoDeTeste(c, false).executa("delete from port where Offset > 47128");
    });
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(2);
    QListView* vista = lista(ambiente);
    const QRect ultima = vista->visualRect(vista->model()->index(2, 0));
    // Ctrl with a click on the selected row is how Qt's views take a selection away, so it is the
    // click most likely to leave the list without a row.
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, Qt::ControlModifier, ultima.center());
    QCOMPARE(ambiente.form1->linhaSelecionada(), 2);
    // One row height below the bottom of the last row, on the empty part of the list.
    const QPoint abaixo(ultima.center().x(), ultima.bottom() + ultima.height());
    // Makes sure the point really hits no row; otherwise the click below would prove nothing.
    QVERIFY(!vista->indexAt(abaixo).isValid());
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, abaixo);
    QCOMPARE(ambiente.form1->linhaSelecionada(), 2);
    // An ordinary click must still change the row, so keeping the selection has not frozen it.
    ambiente.clicaNaLinha(0);
    QCOMPARE(ambiente.form1->linhaSelecionada(), 0);
}

void TestePrincipal::theFieldKeepsTextsExactly() {
    teste::Ambiente ambiente([](const std::filesystem::path& c) {
        // The text holds a no-break space and a CR LF pair, two things a text field tends to turn
        // into a plain space and a single line feed.
        teste::BancoDeTeste(c, false).executa(
            "update port set Texto = 'A' || char(160) || 'B' || char(13) || char(10) || 'C' "
            "where Offset = 51896");
    });
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(7);  // store-edits is on in the demo
    // The literal is split because a hex escape takes in as many hex digits as follow: written
    // together, the B would be read as part of the escape.
    QCOMPARE(ambiente.form1->textoDaEdicao(), std::string("A\xA0"
                                                          "B\r\nC"));
    // The catalogue holds UTF-8, where the no-break space is C2 A0. Choosing the row with
    // store-edits on must not write the text back changed.
    QCOMPARE(banco(ambiente, "select hex(Texto) from port where Offset = 51896"),
             std::string("41C2A0420D0A43"));
    // Leaving the row and coming back is a second chance for an unwanted autosave, so the bytes
    // are checked again.
    ambiente.clicaNaLinha(6);
    ambiente.clicaNaLinha(7);
    QCOMPARE(banco(ambiente, "select hex(Texto) from port where Offset = 51896"),
             std::string("41C2A0420D0A43"));
    // A no-break space typed at the end is kept as one.
    edicao(ambiente)->moveCursor(QTextCursor::End);
    QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0xA0)));
    QCoreApplication::sendEvent(edicao(ambiente), &tecla);
    // A real edit does store the field's own text: both no-break spaces are kept as C2 A0, and the
    // line break is now 0A alone.
    QCOMPARE(banco(ambiente, "select hex(Texto) from port where Offset = 51896"),
             std::string("41C2A0420A43C2A0"));
}

void TestePrincipal::composedTextGoesThroughTheKeyFilter() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(7);  // "APERTE START" in a single-byte slot of 24 bytes
    const auto compoe = [&](const QString& texto) {
        // An input method, used for accents and for East Asian scripts, delivers its text in an
        // event of its own with no key press, so a filter on key presses alone would miss it.
        QInputMethodEvent evento;
        evento.setCommitString(texto);
        QCoreApplication::sendEvent(edicao(ambiente), &evento);
    };
    edicao(ambiente)->moveCursor(QTextCursor::End);
    compoe(QStringLiteral("é"));
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("APERTE STARTé"));
    compoe(QStringLiteral("ニ"));  // outside the code page: refused, as typed
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("APERTE STARTé"));
    // The field holds 13 characters of 24, so 11 of the 20 letters go in and the rest are dropped;
    // the text is not refused as a whole.
    compoe(QString(20, QLatin1Char('x')));  // only what the budget leaves
    QCOMPARE(edicao(ambiente)->toPlainText().size(), 24);
    QCOMPARE(orcamento(ambiente), QStringLiteral("0"));
}

void TestePrincipal::theFirstActivationLoadsTheSettingsOnce() {
    teste::Ambiente ambiente;  // the demo's record: store edits on, Portuguese
    auto* guarda = ambiente.controle<QAbstractButton>("CheckBox1");
    // Building the window does not read the settings; the box is ticked only after the first
    // activation below.
    QVERIFY(!guarda->isChecked());
    ambiente.mostra();
    QVERIFY(guarda->isChecked());
    QCOMPARE(ambiente.controle<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Português"));
    QVERIFY(!ambiente.form1->primeiraativacao);
    QCOMPARE(ambiente.controle<QWidget>("barramenu")->geometry(),
             QRect(0, 0, ambiente.form1->frameGeometry().width() - 8, 45));

    // The box serves as a probe: the stored value is on, so a second load of the settings would
    // tick it again.
    guarda->setChecked(false);  // the user's change, not saved
    // Opens and closes two dialogs, after which a window is normally activated again.
    ambiente.form1->SpeedButton5Click();
    ambiente.form1->SpeedButton2Click();
    QCOMPARE(ambiente.modais.size(), std::size_t{2});
    // Sent by hand, so that the test does not depend on the window system activating the window.
    QEvent ativacao(QEvent::WindowActivate);
    QApplication::sendEvent(ambiente.form1.get(), &ativacao);
    QVERIFY(!guarda->isChecked());
    QVERIFY(ambiente.erros.empty());
}

void TestePrincipal::choosingARowShowsItsTranslation() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    // Opening the image has already chosen the first row, with no click.
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("NOVO JOGO"));
    ambiente.clicaNaLinha(3);
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("Ó:Confirmar#É:Voltar"));
    // The 20 characters are 19 of two bytes and the line mark #, which takes one: 19 * 2 + 1 = 39.
    QCOMPARE(orcamento(ambiente), QStringLiteral("1"));  // 40 bytes, 39 counted
    QVERIFY(temTinta(ambiente.form1->superficie(), QRect(0, 0, 365, 210)));

    // The arrow keys choose a row as a click does.
    lista(ambiente)->setFocus();
    // The key moves from row 3 to row 4, and the text, the budget and the field must follow
    // without a mouse event.
    QTest::keyClick(lista(ambiente), Qt::Key_Down);
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("Salvar jogo?"));
    QCOMPARE(orcamento(ambiente), QStringLiteral("1"));
    QVERIFY(ambiente.erros.empty());
}

// The name of each row starts with the budget left before the key, then gives the kind of the slot
// and the key.
void TestePrincipal::keyFilter_data() {
    QTest::addColumn<int>("linha");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tecla");  // a character, or a Qt::Key for Enter and Backspace
    QTest::addColumn<QString>("depois");
    // Row 0: Tipo "1", 24 bytes. Row 7: Tipo "0", 24 bytes. Row 1 is given Tipo "2", 20 bytes.
    const QString doze = QStringLiteral("AAAAAAAAAAAA");  // 24 bytes double-byte
    // 11 letters and a space take 11 * 2 + 1 = 23 of the 24 bytes, which leaves 1.
    const QString onzeEEspaco = QStringLiteral("AAAAAAAAAAA ");
    // 11 letters take 22 bytes and leave 2, just enough for one more letter.
    const QString onze = QStringLiteral("AAAAAAAAAAA");
    // In the single-byte slot a character is one byte, so 24 letters leave nothing and 23 leave 1.
    const QString a24(24, QLatin1Char('a')), a23(23, QLatin1Char('a'));
    QTest::newRow("0, tipo 1, letra") << 0 << doze << int('b') << doze;
    QTest::newRow("0, tipo 1, espaço") << 0 << doze << int(' ') << doze;
    QTest::newRow("0, tipo 1, Enter") << 0 << doze << int(Qt::Key_Return) << doze;
    QTest::newRow("0, tipo 1, retrocesso") << 0 << doze << int(Qt::Key_Backspace) << doze.left(11);
    QTest::newRow("0, tipo 0, letra") << 7 << a24 << int('b') << a24;
    // With one byte left in a double-byte slot, #, * and the space pass because each is stored as
    // a single byte; a letter needs two and is refused.
    QTest::newRow("1, tipo 1, #") << 0 << onzeEEspaco << int('#') << onzeEEspaco + QLatin1Char('#');
    QTest::newRow("1, tipo 1, *") << 0 << onzeEEspaco << int('*') << onzeEEspaco + QLatin1Char('*');
    QTest::newRow("1, tipo 1, espaço")
        << 0 << onzeEEspaco << int(' ') << onzeEEspaco + QLatin1Char(' ');
    QTest::newRow("1, tipo 1, letra") << 0 << onzeEEspaco << int('b') << onzeEEspaco;
    // Enter is refused here although the # key passes at the same budget; in the single-byte slot
    // Enter goes in as #.
    QTest::newRow("1, tipo 1, Enter") << 0 << onzeEEspaco << int(Qt::Key_Return) << onzeEEspaco;
    QTest::newRow("1, tipo 1, retrocesso") << 0 << onzeEEspaco << int(Qt::Key_Backspace) << onze;
    // In a single-byte slot @ is refused at a budget of 1, where a letter passes.
    QTest::newRow("1, tipo 0, @") << 7 << a23 << int('@') << a23;
    QTest::newRow("1, tipo 0, letra") << 7 << a23 << int('b') << a23 + QLatin1Char('b');
    QTest::newRow("1, tipo 0, Enter vira #")
        << 7 << a23 << int(Qt::Key_Return) << a23 + QLatin1Char('#');
    QTest::newRow("2, tipo 1, maiúscula") << 0 << onze << int('B') << onze + QLatin1Char('B');
    // At two bytes a letter this text would fill 9 * 2 + 1 = 19 of the 20 bytes. The letter goes
    // in all the same, so the refusal seen for kind 1 does not extend to kind 2.
    QTest::newRow("1, tipo 2, letra")
        << 1 << QStringLiteral("AAAAAAAAA ") << int('b') << QStringLiteral("AAAAAAAAA b");
}

void TestePrincipal::keyFilter() {
    QFETCH(int, linha);
    QFETCH(QString, texto);
    QFETCH(int, tecla);
    QFETCH(QString, depois);
    teste::Ambiente ambiente([](const std::filesystem::path& arquivo) {
        teste::BancoDeTeste(arquivo, false)
            .executa("update port set Tipo = '2' where Offset = 47096");
    });
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(linha);
    // Puts the starting text in without the key filter, so that the budget is at the wanted value
    // before the one key under test.
    edicao(ambiente)->setPlainText(texto);
    edicao(ambiente)->moveCursor(QTextCursor::End);
    // Enter and Backspace are sent as key codes, everything else as a character: the column holds
    // both as int, and the key codes lie far above the range of char.
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Backspace)
        QTest::keyClick(edicao(ambiente), Qt::Key(tecla));
    else
        QTest::keyClick(edicao(ambiente), char(tecla));
    QCOMPARE(edicao(ambiente)->toPlainText(), depois);
    // The capital B is the one case that uses up the budget exactly: 12 letters of two bytes in
    // 24.
    if (QTest::currentDataTag() == QByteArray("2, tipo 1, maiúscula"))
        QCOMPARE(orcamento(ambiente), QStringLiteral("0"));
    QVERIFY(ambiente.erros.empty());
}

void TestePrincipal::beforeAnImageOnlyDeletionPasses() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    QCOMPARE(orcamento(ambiente), QStringLiteral("000"));
    // Letters, a space and # are all dropped while no image is open, and so is the Enter sent
    // after them; the label still reads 000.
    QTest::keyClicks(edicao(ambiente), QStringLiteral("ab #"));
    QTest::keyClick(edicao(ambiente), Qt::Key_Return);
    QCOMPARE(edicao(ambiente)->toPlainText(), QString());
}

// At a budget of 0 the filter lets the deletion characters through: Backspace, and Ctrl+Backspace
// (the delete character, which takes the word before the cursor); the Delete key types no
// character and takes the one after it.
void TestePrincipal::everyDeletionPassesAtABudgetOf0() {
    // In the third case the cursor is at the start with nothing before it, so the text stays
    // whole: the key passes the filter but has no word to take.
    const struct {
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
        bool noFim;  // the cursor at the end, or at the start
        const char* depois;
    } casos[] = {
        {Qt::Key_Backspace, Qt::NoModifier, true, "AAAAA AAAAA "},
        {Qt::Key_Backspace, Qt::ControlModifier, true, "AAAAA AAAAA "},
        {Qt::Key_Backspace, Qt::ControlModifier, false, "AAAAA AAAAA A"},
        {Qt::Key_Delete, Qt::NoModifier, false, "AAAA AAAAA A"},
        {Qt::Key_Delete, Qt::ControlModifier, false, "AAAAA A"},
    };
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(0);  // double-byte, 24 bytes
    for (const auto& c : casos) {
        // Set afresh for each case, because the case before has shortened it; 11 * 2 + 2 = 24
        // bytes fill the slot.
        edicao(ambiente)->setPlainText(QStringLiteral("AAAAA AAAAA A"));  // 11 letters, 2 spaces
        QCOMPARE(orcamento(ambiente), QStringLiteral("0"));
        edicao(ambiente)->moveCursor(c.noFim ? QTextCursor::End : QTextCursor::Start);
        QTest::keyClick(edicao(ambiente), c.tecla, c.modificadores);
        QCOMPARE(edicao(ambiente)->toPlainText(), QString::fromLatin1(c.depois));
    }
    QVERIFY(ambiente.erros.empty());
}

void TestePrincipal::previewLayout_data() {
    QTest::addColumn<QString>("texto");
    // The name of each row also selects the branch of checks in previewLayout, so the two must be
    // changed together; the long line is what the last branch is for.
    QTest::newRow("AB#CD") << QStringLiteral("AB#CD");
    QTest::newRow("A*B") << QStringLiteral("A*B");
    QTest::newRow("A@B") << QStringLiteral("A@B");
    QTest::newRow("ÇA") << QStringLiteral("ÇA");
    QTest::newRow("çA") << QStringLiteral("çA");
    QTest::newRow("É") << QStringLiteral("É");
    // 60 characters are far wider than the 365 pixels of the preview.
    QTest::newRow("long line") << QString(60, QLatin1Char('W'));
}

void TestePrincipal::previewLayout() {
    QFETCH(QString, texto);
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    edicao(ambiente)->setPlainText(texto);
    const QImage superficie = ambiente.form1->superficie();
    // The cell is measured with the bold Courier New the checks assume for the preview. With
    // another font the cells would not line up with what is drawn.
    const QFontMetrics medidas(aplicacao::fonte(QStringLiteral("Courier New"), 13, true));
    const int w = medidas.horizontalAdvance(QLatin1Char('O'));
    const int h = medidas.height();
    const auto celula = [&](int x, int y) { return QRect(x, y, w, h); };
    const QRgb branco = qRgb(255, 255, 255);
    const QByteArray caso = QTest::currentDataTag();
    if (caso == "AB#CD") {
        // Two characters on each of two lines, the second line starting at h + 1.
        for (QPoint p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h + 1), QPoint(w, h + 1)})
            QVERIFY(temTinta(superficie, celula(p.x(), p.y()), branco));
        // Nothing may be drawn right of the second column; the rectangle runs past the image and
        // is cut by temTinta.
        QVERIFY(!temTinta(superficie, QRect(2 * w, 0, 365, 210)));
    } else if (caso == "A*B") {
        // The mark * drops the pen by 2 * h + 1 and puts it back at the left edge.
        QVERIFY(temTinta(superficie, celula(0, 2 * h + 1), branco));
        QVERIFY(!temTinta(superficie, QRect(w, 0, 365, 210)));
        // The line skipped must be blank. The strip leaves out a pixel or so at the top and
        // bottom, so that ink at the edge of a neighbouring line does not count.
        QVERIFY(!temTinta(superficie, QRect(0, h + 2, w, h - 2)));
    } else if (caso == "A@B") {
        QVERIFY(temTinta(superficie, celula(3 * w, 0), branco));
        // The two cells between A and B are blank over the full height, less a pixel at each side
        // for the edges of the letters.
        QVERIFY(!temTinta(superficie, QRect(w + 1, 0, 2 * w - 2, 210)));
    } else if (caso == "ÇA") {
        // The button's picture has white corners that must not be painted: the panel shows through
        // there.
        QCOMPARE(superficie.pixel(0, 0) | 0xFF000000,
                 kPainel | 0xFF000000);  // white corner left out
        QCOMPARE(superficie.pixel(9, 2) | 0xFF000000,
                 qRgb(0, 0, 0) | 0xFF000000);  // the button's face
        // The pen moves one character cell after a button, whatever the size of its picture, so
        // the A is at w.
        QVERIFY(temTinta(superficie, celula(w, 0), branco));
    } else if (caso == "çA") {
        QVERIFY(temTinta(superficie, celula(0, 0), branco));
        // The face of a button is black; no black anywhere means the small ç was drawn as a
        // letter.
        QVERIFY(!temTinta(superficie, QRect(0, 0, 365, 210), qRgb(0, 0, 0)));
    } else if (caso == "É") {
        // The four corners of a picture 18 pixels square, each of which must show the panel.
        for (QPoint canto : {QPoint(0, 0), QPoint(17, 0), QPoint(0, 17), QPoint(17, 17)})
            QCOMPARE(superficie.pixel(canto) | 0xFF000000, kPainel | 0xFF000000);
        QCOMPARE(superficie.pixel(9, 2) | 0xFF000000, qRgb(0, 0, 0) | 0xFF000000);
    } else {
        QVERIFY(temTinta(superficie, QRect(360, 0, 5, h), branco));  // drawn up to the edge
        QVERIFY(!temTinta(superficie, QRect(0, h, 365, 210 - h)));   // and not wrapped
    }
}

void TestePrincipal::theCataloguesCodesAreDrawnAsMarkers() {
    const QString texto = QStringLiteral("A{espera}B{linha}C{FF02}{nome}");
    const QFontMetrics medidas(aplicacao::fonte(QStringLiteral("Courier New"), 13, true));
    const int w = medidas.horizontalAdvance(QLatin1Char('O'));
    const int h = medidas.height();
    const QRgb branco = qRgb(255, 255, 255);
    const QRgb caixa = TForm1::kCorDoMarcador;
    const QRgb dentro = TForm1::kFundoDoMarcador;
    // The cells [de, ate) of line `linha`.
    const auto celulas = [&](int de, int ate, int linha) {
        return QRect(de * w, linha * (h + 1), (ate - de) * w, h);
    };
    {
        teste::Ambiente ambiente([](const std::filesystem::path& c) {
            codigos::define(c.string(), "espera", "FF01");
            codigos::define(c.string(), "linha", "0D");
            codigos::define(c.string(), "nome", "FF03", 0);  // for the single-byte kind only
        });
        ambiente.mostra();
        ambiente.abreIso();
        ambiente.clicaNaLinha(0);  // a double-byte slot
        edicao(ambiente)->setPlainText(texto);
        const QImage superficie = ambiente.form1->superficie();
        // Keeps a picture of the window to look at; no check depends on it.
        teste::guardaImagem(ambiente.form1.get(), QStringLiteral("previa-com-codigos"));
        // A, the marker of "espera" over 4 cells, B; the next line: C, the marker of FF02 over
        // 3 cells, and "{nome}" as characters, a code of the other kind.
        QVERIFY(temTinta(superficie, celulas(0, 1, 0), branco));
        QVERIFY(temTinta(superficie, celulas(1, 5, 0), caixa));
        QVERIFY(temTinta(superficie, celulas(1, 5, 0), dentro));
        // The box holds no white, the colour of the text, so the name inside a marker can't be
        // mistaken for characters of the game.
        QVERIFY(!temTinta(superficie, celulas(1, 5, 0), branco));
        QVERIFY(temTinta(superficie, celulas(5, 6, 0), branco));
        QVERIFY(!temTinta(superficie, QRect(6 * w, 0, 365, h + 1)));
        QVERIFY(temTinta(superficie, celulas(0, 1, 1), branco));
        // FF02 has 4 digits: 2 cells and 1 for the margins make 3, from cell 1 up to cell 4.
        QVERIFY(temTinta(superficie, celulas(1, 4, 1), caixa));
        QVERIFY(!temTinta(superficie, celulas(1, 4, 1), branco));
        // The six characters of "{nome}", braces included, fill cells 4 to 9 in white and without
        // a box.
        QVERIFY(temTinta(superficie, celulas(4, 10, 1), branco));
        QVERIFY(!temTinta(superficie, celulas(4, 10, 1), caixa));
        QVERIFY(!temTinta(superficie, QRect(0, 2 * (h + 1), 365, 210)));
        QVERIFY(ambiente.erros.empty());
    }
    {  // without the table braces are characters: all on one line, and no marker
        // The demo's catalogue as it comes, with none of the codes defined above.
        teste::Ambiente ambiente;
        ambiente.mostra();
        ambiente.abreIso();
        ambiente.clicaNaLinha(0);
        edicao(ambiente)->setPlainText(texto);
        const QImage superficie = ambiente.form1->superficie();
        QVERIFY(temTinta(superficie, celulas(0, texto.size(), 0), branco));
        QVERIFY(!temTinta(superficie, QRect(0, 0, 365, 210), caixa));
        // An empty second line shows that {linha} did not break the line here.
        QVERIFY(!temTinta(superficie, QRect(0, h + 1, 365, 210)));
    }
}

void TestePrincipal::optionsOkSavesOnlyWithSaveSettingsOn() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    auto* confirmaUm = ambiente.controle<QAbstractButton>("CheckBox2");
    auto* salva = ambiente.controle<QAbstractButton>("CheckBox4");
    // Counts how often the dialog is accepted, which tells a dialog that closed from one that
    // stayed open.
    QSignalSpy fechou(ambiente.form3.get(), &QDialog::accepted);

    confirmaUm->setChecked(true);
    salva->setChecked(false);
    ambiente.form3->SpeedButton1Click();
    QCOMPARE(fechou.count(), 1);
    // Banco2 is still 0 although its box is ticked: with saving off the dialog closes and the
    // catalogue keeps its values.
    QCOMPARE(banco(ambiente, "select Banco2 || Geral1 from config"), std::string("01"));

    salva->setChecked(true);
    ambiente.controle<QAbstractButton>("RadioButton2")->click();
    ambiente.form3->SpeedButton1Click();
    QCOMPARE(fechou.count(), 2);
    // Read in order: Banco2 now 1, Geral1 1, Preenc1 0 and Preenc2 1, the last two from the radio
    // button just clicked.
    QCOMPARE(banco(ambiente, "select Banco2 || Geral1 || Preenc1 || Preenc2 from config"),
             std::string("1101"));

    // Clicking the chosen radio button again leaves it on.
    ambiente.controle<QAbstractButton>("RadioButton2")->click();
    QVERIFY(ambiente.controle<QAbstractButton>("RadioButton2")->isChecked());
    QVERIFY(ambiente.erros.empty());
}

void TestePrincipal::optionsOkWithoutALanguageStaysOpen() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    auto* idioma = ambiente.controle<QComboBox>("ComboBox1");
    // A name typed that is not in the list leaves the box with no chosen entry, index -1, which is
    // the value the error below reports.
    idioma->setEditText(QStringLiteral("Alemão"));
    // A valid change made along with the bad one, to see whether part of the options is saved.
    ambiente.controle<QAbstractButton>("CheckBox1")->setChecked(false);
    QSignalSpy fechou(ambiente.form3.get(), &QDialog::accepted);
    ambiente.form3->SpeedButton1Click();
    QCOMPARE(fechou.count(), 0);
    QCOMPARE(
        ambiente.erros,
        std::vector<QString>{QStringLiteral(
            "-1 Não é um valor válido para o campo 'Banco4'. A faixa permitida é de 0 até 65535")});
    // Banco1 is still 1 although its box was cleared: the refused language stops the whole record
    // from being saved.
    QCOMPARE(banco(ambiente, "select Banco1 || Banco4 from config"), std::string("10"));
}

void TestePrincipal::aSavedLanguageSwitchShowsTheSelectedRowOfTheOtherTable() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    ambiente.clicaNaLinha(5);
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("Pegou o item!"));
    const QString linha = lista(ambiente)->model()->index(5, 0).data().toString();
    // Chooses the other language in the dialog; the switch takes effect with the OK below.
    ambiente.controle<QComboBox>("ComboBox1")->setCurrentIndex(1);
    ambiente.form3->SpeedButton1Click();
    QCOMPARE(banco(ambiente, "select Banco4 from config"), std::string("1"));
    // The same row number is shown from the other table, without another click in the list.
    QCOMPARE(edicao(ambiente)->toPlainText(), QStringLiteral("Obtuviste algo!"));
    // 14 characters of two bytes and one space: 14 * 2 + 1 = 29.
    QCOMPARE(orcamento(ambiente), QStringLiteral("3"));  // 32 bytes, 29 counted
    QCOMPARE(lista(ambiente)->model()->index(5, 0).data().toString(),
             linha);  // still the image's text
    QVERIFY(ambiente.erros.empty());
}

void TestePrincipal::theNoticeHides1500msAfterTheFirstOfTwoWrites() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    auto* aviso = ambiente.controle<QLabel>("menstrad");
    QElapsedTimer relogio;
    relogio.start();
    ambiente.form1->SpeedButton3Click();
    QVERIFY(aviso->isVisible());
    // Shorter than the 1500 ms of the notice, so the second write comes while it is still shown.
    QTest::qWait(700);
    ambiente.form1->SpeedButton3Click();
    // About 800 ms should be left. A timer started anew by the second write would have some 1500,
    // well above the limit of 900, which allows 100 ms for a slow machine.
    QVERIFY(ambiente.form1->tempo().remainingTime() <= 1500 - 600);
    // Waits by running the event loop, so the timer can fire, and gives up after 3 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!aviso->isVisible(), 3000);
    QVERIFY(relogio.elapsed() < 2500);  // 1500 ms from the first write, not from the second
    // The timer has stopped and does not fire again once the notice is hidden.
    QVERIFY(!ambiente.form1->tempo().isActive());
    QVERIFY(ambiente.erros.empty());
}

// Creates the QApplication that widgets need, then runs the slots.
QTEST_MAIN(TestePrincipal)
#include "tst_principal.moc"
