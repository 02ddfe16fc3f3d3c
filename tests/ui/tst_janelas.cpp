// The three windows as they stand when the program starts.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>

#include "ambiente.h"
#include "lista.h"
#include "visual.h"

// Each test builds its own Ambiente, so no window, catalogue or folder carries over from one test
// to the next. Qt Test runs initTestCase once before them, which puts the application's setup
// ahead of the first window.
class TesteJanelas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { aplicacao::preparaAplicacao(); }
    void layoutAtStart();
    void windowsHaveFixedFramesAndTheirCaptions();
    void boldCaptionsDrawBold();
    void languageListRowsAre16High();
    void entryListRowsAre13HighAndHoldTheirWholeText();
    void dialogsAreCentredOverTheWindow();
    void tabMovesTheFocusInTheLayoutsOrder();
    void picturesForAReviewer();
};

namespace {

// One expected control. The place is relative to the control's parent, as QWidget::geometry()
// gives it, and the text is UTF-8.
struct Controle {
    const char* nome;
    QRect lugar;
    const char* texto;  // nullptr: not checked
    bool visivel;
    bool habilitado;
};

// Reads a control's text through the first type that matches; check boxes and radio buttons count
// as QAbstractButton. The last resort is the "title" property, which group boxes have; a widget
// without it gives an empty string.
QString textoDe(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* s = qobject_cast<QStatusBar*>(w)) return s->currentMessage();
    return w->property("title").toString();
}

}  // namespace

void TesteJanelas::layoutAtStart() {
    teste::Ambiente ambiente;
    // Since places are relative to the parent, RadioButton1 and CheckBox4 can both stand at (24,
    // 32).
    const Controle controles[] = {
        {"barramenu", {5, 0, 713, 45}, nullptr, true, true},
        {"SpeedButton6", {8, 4, 65, 37}, "Abir ISO", true, true},
        {"SpeedButton5", {80, 4, 57, 37}, "Opções", true, true},
        {"SpeedButton4", {144, 4, 89, 37}, "Traduz Tudo", true, false},
        {"SpeedButton3", {240, 4, 89, 37}, "Traduz Este", true, false},
        {"SpeedButton7", {336, 4, 113, 37}, "Voltar ao Original", true, false},
        {"SpeedButton2", {456, 4, 49, 37}, "Sobre", true, true},
        {"Label1", {5, 48, 713, 16}, "Texto Original", true, true},
        {"lista", {5, 64, 713, 177}, nullptr, true, false},
        {"Label5", {5, 248, 713, 16}, "Tradução", true, true},
        {"txtedit", {5, 264, 713, 41}, "", true, true},
        {"Image2", {7, 318, 17, 209}, nullptr, true, true},
        {"visualiza", {24, 317, 365, 210}, nullptr, true, true},
        {"apaga", {8, 104, 365, 210}, nullptr, false, true},
        {"Label2", {557, 304, 36, 17}, "000", true, true},
        {"Label3", {605, 304, 108, 16}, "Bytes Restantes", true, true},
        {"graficoc", {400, 304, 18, 18}, nullptr, false, true},
        {"graficot", {416, 304, 18, 18}, nullptr, false, true},
        {"graficox", {432, 304, 18, 18}, nullptr, false, true},
        {"graficoq", {448, 304, 18, 18}, nullptr, false, true},
        {"menstrad", {398, 323, 321, 19}, "Tradução Concluída", false, true},
        {"Label4", {400, 344, 318, 16}, "Legenda", true, true},
        {"Shape1", {400, 360, 318, 167}, nullptr, true, true},
        {"Image1", {433, 367, 254, 153}, nullptr, true, true},
        {"StatusBar1", {0, 529, 725, 21}, "Nenhuma ISO Carregada.", true, true},
        {"GroupBox1", {8, 8, 361, 193}, "Banco de Dados", true, true},
        {"CheckBox1", {24, 40, 321, 17}, "Guardar Nova Tradução no Banco de Dados", true, true},
        {"CheckBox2",
         {24, 72, 321, 17},
         "Confirma Antes de Gravar em \"Traduzir Este\"",
         true,
         true},
        {"CheckBox3",
         {24, 104, 329, 17},
         "Confirma Antes de Gravar em \"Traduzir Tudo\"",
         true,
         true},
        {"ComboBox1", {208, 144, 129, 24}, "ComboBox1", true, true},
        {"GroupBox2", {8, 216, 361, 97}, "Preenchimento", true, true},
        {"RadioButton1", {24, 32, 313, 17}, "Preencher Espaços Restantes com Espaço", true, true},
        {"RadioButton2", {24, 64, 305, 17}, "Preencher Espaços Restantes com Zeros", true, true},
        {"GroupBox3", {8, 328, 361, 65}, "Geral", true, true},
        {"CheckBox4", {24, 32, 241, 17}, "Salvar Configurações ao Sair", true, true},
    };
    for (const Controle& c : controles) {
        // The search goes through form1, form2 and form3 in that order and stops at the first
        // match, so "Label1" here is the main window's. Names that a dialog repeats are checked
        // further down, within one window at a time.
        QWidget* w = ambiente.controle<QWidget>(c.nome);
        QVERIFY2(w, c.nome);
        QCOMPARE(w->geometry(), c.lugar);
        if (c.texto) QCOMPARE(textoDe(w), QString::fromUtf8(c.texto));
        // The windows are not shown in this test, so isVisible() would be false throughout.
        // isHidden() tells whether the control itself was hidden, which is what decides if it
        // appears with its window.
        QCOMPARE(!w->isHidden(), c.visivel);
        QCOMPARE(w->isEnabled(), c.habilitado);
        QAccessibleInterface* acessivel = QAccessible::queryAccessibleInterface(w);
        // A control must have a name for screen readers unless it starts hidden, has no parent
        // widget, or is one of the decorative or container controls listed by prefix. Image1 is
        // not on that list: the prefix is "Image2", so the legend picture needs a name.
        QVERIFY2(!acessivel->text(QAccessible::Name).isEmpty() || !c.visivel ||
                     qobject_cast<QWidget*>(w->parent()) == nullptr ||
                     QByteArray(c.nome).startsWith("barra") ||
                     QByteArray(c.nome).startsWith("Shape") ||
                     QByteArray(c.nome).startsWith("Image2") ||
                     QByteArray(c.nome).startsWith("StatusBar"),
                 c.nome);
    }
    // The about box and the options dialog each have their own "OK" and Label1.
    const auto noDialogo = [&](QWidget* janela, const char* nome) {
        return janela->findChild<QWidget*>(QString::fromLatin1(nome));
    };
    QCOMPARE(noDialogo(ambiente.form2.get(), "SpeedButton1")->geometry(), QRect(160, 160, 89, 41));
    QCOMPARE(noDialogo(ambiente.form3.get(), "SpeedButton1")->geometry(), QRect(144, 416, 81, 41));
    QCOMPARE(noDialogo(ambiente.form1.get(), "SpeedButton1")->geometry(), QRect(513, 4, 40, 37));
    QCOMPARE(noDialogo(ambiente.form2.get(), "Image1")->geometry(), QRect(8, 0, 393, 97));
    auto* credito = qobject_cast<QLabel*>(noDialogo(ambiente.form2.get(), "Label1"));
    QCOMPARE(credito->geometry(), QRect(8, 120, 393, 13));
    QCOMPARE(credito->text(), QStringLiteral("Agradeço ao Dunvel pela tradução em Espanhol."));
    QVERIFY(credito->alignment() & Qt::AlignHCenter);

    auto* lista = ambiente.controle<QListView>("lista");
    QCOMPARE(lista->model()->rowCount(), 1);
    QVERIFY(!lista->selectionModel()->hasSelection());
    // No language is chosen yet, although the table above expects the same box to read
    // "ComboBox1".
    QCOMPARE(ambiente.controle<QComboBox>("ComboBox1")->currentIndex(), -1);
    QVERIFY(ambiente.controle<QAbstractButton>("CheckBox3")->isChecked());
    QVERIFY(!ambiente.controle<QAbstractButton>("CheckBox1")->isChecked());
    QVERIFY(ambiente.controle<QAbstractButton>("RadioButton1")->isChecked());
    QVERIFY(ambiente.controle<QAbstractButton>("CheckBox4")->isChecked());
}

void TesteJanelas::windowsHaveFixedFramesAndTheirCaptions() {
    teste::Ambiente ambiente;
    const std::tuple<QWidget*, const char*, QString, QSize> janelas[] = {
        {ambiente.form1.get(), "Form1", QStringLiteral("Remendo"), {725, 550}},
        {ambiente.form2.get(), "Form2", QStringLiteral("Sobre"), {409, 209}},
        {ambiente.form3.get(), "Form3", QStringLiteral("Configurações"), {377, 470}},
    };
    for (const auto& [janela, nome, titulo, tamanho] : janelas) {
        QCOMPARE(janela->objectName(), QString::fromLatin1(nome));
        QCOMPARE(janela->windowTitle(), titulo);
        QCOMPARE(janela->size(), tamanho);
        // Equal minimum, maximum and current sizes are what keeps a Qt window from being resized.
        QCOMPARE(janela->minimumSize(), tamanho);
        QCOMPARE(janela->maximumSize(), tamanho);
        const Qt::WindowFlags flags = janela->windowFlags();
        // The mask joins the bits of the three hints, so a single one left set on a window fails
        // the check.
        QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)));
    }
}

// font().bold() tells only what was asked for; a family without a bold face could still draw
// regular letters. The test therefore compares the ink of the same text in both weights.
void TesteJanelas::boldCaptionsDrawBold() {
    teste::Ambiente ambiente;
    int vistos = 0;
    for (QWidget* janela :
         {static_cast<QWidget*>(ambiente.form1.get()), static_cast<QWidget*>(ambiente.form3.get())})
        for (QWidget* w : janela->findChildren<QWidget*>()) {
            const QString texto = textoDe(w);
            // Controls that are not bold, or whose text is blank, have nothing to compare.
            if (!w->font().bold() || texto.trimmed().isEmpty()) continue;
            QFont regular = w->font();
            regular.setBold(false);
            // Bold must give more than 1.1 times the regular ink: against 200, a value of 220
            // fails (2200 > 2200) and 221 passes (2210 > 2200).
            QVERIFY2(
                aplicacao::tinta(texto, w->font()) * 10 > aplicacao::tinta(texto, regular) * 11,
                qPrintable(w->objectName() + QStringLiteral(": ") + QFontInfo(w->font()).family()));
            ++vistos;
        }
    // Without a minimum count the loop would pass even if no control were bold.
    QVERIFY(vistos >= 10);  // the button bar, the headers, the options' captions and titles
}

void TesteJanelas::dialogsAreCentredOverTheWindow() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    // Away from its first position, the window has a centre that a dialog would hardly share by
    // chance.
    ambiente.form1->move(40, 30);
    QDialog caixa(ambiente.form1.get());
    caixa.resize(200, 100);
    visual::centraSobre(&caixa, ambiente.form1.get());
    QCOMPARE(caixa.frameGeometry().center(), ambiente.form1->frameGeometry().center());
    // Before the window shows: over the screen.
    QWidget escondida;
    // The parent is not shown, so this is the case where the screen's free area takes the window's
    // place.
    QDialog antes(&escondida);
    antes.resize(200, 100);
    visual::centraSobre(&antes, &escondida);
    // The tolerance allows for halves lost in rounding: one pixel off on both axes gives 2 and
    // passes, two on one axis and one on the other gives 3 and fails.
    QVERIFY((antes.frameGeometry().center() - antes.screen()->availableGeometry().center())
                .manhattanLength() <= 2);
}

namespace {

// The controls that Tab reaches from the one that has the focus, in order, until it comes back.
QStringList paradasDoTab(QWidget* janela) {
    // Focus belongs to the active window, so the window is activated and waited for before the
    // first focusWidget() call.
    QApplication::setActiveWindow(janela);
    // The marker cannot equal an expected list, so the caller's comparison fails and prints the
    // reason.
    if (!QTest::qWaitForWindowActive(janela)) return {QStringLiteral("(janela inativa)")};
    QStringList paradas;
    QWidget* primeira = QApplication::focusWidget();
    // Without a focused control the loop does not run and the list is empty. The limit of 20 ends
    // a chain that goes round without meeting the first control again.
    for (QWidget* w = primeira; w && paradas.size() < 20;) {
        paradas << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
        w = QApplication::focusWidget();
        // The test comes after the key press, so the first control is listed once, even when Tab
        // leads straight back to it.
        if (w == primeira) break;
    }
    return paradas;
}

}  // namespace

// The main window: the edit field first, then the list once an image is open (a disabled list
// takes no focus); the buttons take none. The options dialog: the three check boxes, the
// language, the padding (one stop for both radio buttons, the chosen one) and saving.
void TesteJanelas::tabMovesTheFocusInTheLayoutsOrder() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    QCOMPARE(paradasDoTab(ambiente.form1.get()), QStringList{QStringLiteral("txtedit")});
    ambiente.abreIso();
    // Opening an image may have moved the focus; starting from the edit field makes the expected
    // order definite.
    ambiente.controle<QWidget>("txtedit")->setFocus();
    QCOMPARE(paradasDoTab(ambiente.form1.get()),
             (QStringList{QStringLiteral("txtedit"), QStringLiteral("lista")}));

    // Both choices are tried because the padding stop must follow whichever radio button is
    // checked.
    for (const char* escolhido : {"RadioButton1", "RadioButton2"}) {
        ambiente.controle<QAbstractButton>(escolhido)->setChecked(true);
        ambiente.form3->show();
        ambiente.controle<QWidget>("CheckBox1")->setFocus();
        QCOMPARE(paradasDoTab(ambiente.form3.get()),
                 (QStringList{QStringLiteral("CheckBox1"), QStringLiteral("CheckBox2"),
                              QStringLiteral("CheckBox3"), QStringLiteral("ComboBox1"),
                              QString::fromLatin1(escolhido), QStringLiteral("CheckBox4")}));
        ambiente.form3->hide();
    }
    // Inside the stop the arrow keys move the choice.
    ambiente.form3->show();
    // The dialog was hidden at the end of the loop, so it has to be activated again before it can
    // take keys.
    QApplication::setActiveWindow(ambiente.form3.get());
    QVERIFY(QTest::qWaitForWindowActive(ambiente.form3.get()));
    auto* espacos = ambiente.controle<QAbstractButton>("RadioButton1");
    espacos->setChecked(true);
    espacos->setFocus();
    // The arrow key both checks the next button of the group and moves the focus to it, hence the
    // two checks that follow.
    QTest::keyClick(espacos, Qt::Key_Down);
    QVERIFY(ambiente.controle<QAbstractButton>("RadioButton2")->isChecked());
    QCOMPARE(QApplication::focusWidget(), ambiente.controle<QWidget>("RadioButton2"));
}

void TesteJanelas::languageListRowsAre16High() {
    teste::Ambiente ambiente;
    auto* linguas = ambiente.controle<QComboBox>("ComboBox1");
    // The popup's view can be asked for its row height without opening the list. Two rows are
    // measured so that the first is not a special case.
    QCOMPARE(linguas->view()->sizeHintForRow(0), 16);
    QCOMPARE(linguas->view()->sizeHintForRow(1), 16);
}

namespace {

// Draws `texto` as the entry list draws a row, chosen or not, into the middle third of a white
// picture three rows high: what lies above or below the middle spills out of the row.
QImage linhaDesenhada(QListView* lista, const QString& texto, bool escolhida) {
    constexpr int h = DesenhoDasLinhas::kAltura;
    // A model of one row is enough, since the delegate is called directly and the list's own rows
    // and scrolling stay out of the picture.
    QStandardItemModel modelo;
    modelo.appendRow(new QStandardItem(texto));
    QImage imagem(700, 3 * h, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    QStyleOptionViewItem opcao;
    opcao.initFrom(lista);
    opcao.widget = lista;
    opcao.font = lista->font();
    // With rows of 13 pixels the picture is 39 high and the row covers y 13 to 25, leaving a strip
    // of 13 above and another below.
    opcao.rect = QRect(0, h, imagem.width(), h);
    // Set after initFrom, which copies the list's current state; otherwise focus or a disabled
    // list would alter the drawing.
    opcao.state = QStyle::State_Enabled | QStyle::State_Active;
    if (escolhida) opcao.state |= QStyle::State_Selected;
    lista->itemDelegate()->paint(&pintor, opcao, modelo.index(0, 0));
    return imagem;
}

// Where the text's drawing differs from an empty row's, between the rows `topo` and
// `topo + altura`.
QRect tintaEm(QListView* lista, const QString& texto, bool escolhida, int topo, int altura) {
    const QImage imagem = linhaDesenhada(lista, texto, escolhida);
    // Subtracting an empty row drawn the same way removes the background and the selection colour,
    // so only the text's own pixels remain.
    const QImage vazia = linhaDesenhada(lista, QString(), escolhida);
    QRect tinta;
    // The rectangle starts null and grows to hold each differing pixel: (3, 14) and (9, 20) give x
    // 3, y 14, width 7, height 7. It stays null when nothing differs.
    for (int y = topo; y < topo + altura; ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (imagem.pixel(x, y) != vazia.pixel(x, y)) tinta |= QRect(x, y, 1, 1);
    return tinta;
}

}  // namespace

// The rows are as high as the layout draws them, so that about 13 show; a row's whole text, kana
// and accented letters and tails included, lies inside it; the chosen row is in the window's
// default face at 11 pixels, its kana still in the display font.
void TesteJanelas::entryListRowsAre13HighAndHoldTheirWholeText() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.abreIso();
    auto* lista = ambiente.controle<QListView>("lista");
    constexpr int h = DesenhoDasLinhas::kAltura;
    QCOMPARE(h, 13);
    QCOMPARE(lista->sizeHintForRow(0), h);
    const QAbstractItemModel* modelo = lista->model();
    // The distance between two row tops also covers spacing added by the view, which the size hint
    // does not show.
    QCOMPARE(
        lista->visualRect(modelo->index(1, 0)).top() - lista->visualRect(modelo->index(0, 0)).top(),
        h);
    // The division drops a partly visible row, so 12 rows need a viewport of at least 156 pixels.
    QVERIFY(lista->viewport()->height() / h >= 12);

    QString kana;
    // U+0104 to U+0140 is 61 characters, put in one row so that a single drawing covers them.
    for (char16_t c = 0x0104; c <= 0x0140; ++c)
        kana += QChar(c);
    const QString textos[] = {kana, QStringLiteral("ÁÉÍÓÚÇÑÖ gjpqy|{fim}"),
                              kana.left(6) + QStringLiteral(" PRESS gj")};
    for (const QString& texto : textos)
        for (const bool escolhida : {false, true}) {
            // The strips at y 0 to 12 and 26 to 38 must stay free of ink, or a letter reaches into
            // a neighbouring row.
            QVERIFY2(tintaEm(lista, texto, escolhida, 0, h).isNull() &&
                         tintaEm(lista, texto, escolhida, 2 * h, h).isNull(),
                     qPrintable(texto));
            // The middle must hold ink, since a delegate that drew nothing would pass the check
            // above.
            QVERIFY(!tintaEm(lista, texto, escolhida, h, h).isNull());
        }

    // The chosen row's ink is as wide as its letters in the default face, and its kana as in the
    // display font.
    const QFont padrao = aplicacao::fonte(QStringLiteral("MS Sans Serif"), 11);
    const auto largura = [&](const QString& texto, bool escolhida) {
        return tintaEm(lista, texto, escolhida, h, h).width();
    };
    const QString latino = QStringLiteral("PRESS START BUTTON");
    const int naFace = QFontMetrics(padrao).tightBoundingRect(latino).width();
    const int naLista = QFontMetrics(lista->font()).tightBoundingRect(latino).width();
    // The next two checks allow 2 pixels. With the two fonts more than 6 apart, a width that fits
    // one of them cannot also fit the other.
    QVERIFY(std::abs(naFace - naLista) > 6);
    QVERIFY(std::abs(largura(latino, true) - naFace) <= 2);
    QVERIFY(std::abs(largura(latino, false) - naLista) <= 2);
    // For kana the reference is the list's font even though the row is drawn as chosen.
    const int kanaNaLista = QFontMetrics(lista->font()).tightBoundingRect(kana.left(8)).width();
    QVERIFY(std::abs(largura(kana.left(8), true) - kanaNaLista) <= 2);
    teste::guardaImagem(lista, QStringLiteral("lista"));
}

void TesteJanelas::picturesForAReviewer() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    teste::guardaImagem(ambiente.form1.get(), QStringLiteral("Form1-inicio"));
    ambiente.abreIso();
    teste::guardaImagem(ambiente.form1.get(), QStringLiteral("Form1-aberta"));
    // In the demo row 7 is "PRESS START BUTTON", so the picture shows the chosen row in the
    // default face.
    ambiente.clicaNaLinha(7);  // a row of Latin letters chosen
    teste::guardaImagem(ambiente.form1.get(), QStringLiteral("Form1-linha-7"));
    // grab() renders a widget that has not been shown, so the two dialogs need no show() here.
    teste::guardaImagem(ambiente.form2.get(), QStringLiteral("Form2"));
    teste::guardaImagem(ambiente.form3.get(), QStringLiteral("Form3"));
    QVERIFY(ambiente.erros.empty());
}

// QTEST_MAIN supplies main(). The moc output is included after it because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(TesteJanelas)
#include "tst_janelas.moc"
