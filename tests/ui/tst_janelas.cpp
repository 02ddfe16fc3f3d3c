// The three windows as they stand when the program starts.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "ambiente.h"
#include "visual.h"

class TesteJanelas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { aplicacao::preparaAplicacao(); }
    void layoutAtStart();
    void windowsHaveFixedFramesAndTheirCaptions();
    void boldCaptionsDrawBold();
    void languageListRowsAre16High();
    void dialogsAreCentredOverTheWindow();
    void picturesForAReviewer();
};

namespace {

struct Controle {
    const char* nome;
    QRect lugar;
    const char* texto;  // nullptr: not checked
    bool visivel;
    bool habilitado;
};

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
        QWidget* w = ambiente.controle<QWidget>(c.nome);
        QVERIFY2(w, c.nome);
        QCOMPARE(w->geometry(), c.lugar);
        if (c.texto) QCOMPARE(textoDe(w), QString::fromUtf8(c.texto));
        QCOMPARE(!w->isHidden(), c.visivel);
        QCOMPARE(w->isEnabled(), c.habilitado);
        QAccessibleInterface* acessivel = QAccessible::queryAccessibleInterface(w);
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
        QCOMPARE(janela->minimumSize(), tamanho);
        QCOMPARE(janela->maximumSize(), tamanho);
        const Qt::WindowFlags flags = janela->windowFlags();
        QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint)));
    }
}

void TesteJanelas::boldCaptionsDrawBold() {
    teste::Ambiente ambiente;
    int vistos = 0;
    for (QWidget* janela :
         {static_cast<QWidget*>(ambiente.form1.get()), static_cast<QWidget*>(ambiente.form3.get())})
        for (QWidget* w : janela->findChildren<QWidget*>()) {
            const QString texto = textoDe(w);
            if (!w->font().bold() || texto.trimmed().isEmpty()) continue;
            QFont regular = w->font();
            regular.setBold(false);
            QVERIFY2(
                aplicacao::tinta(texto, w->font()) * 10 > aplicacao::tinta(texto, regular) * 11,
                qPrintable(w->objectName() + QStringLiteral(": ") + QFontInfo(w->font()).family()));
            ++vistos;
        }
    QVERIFY(vistos >= 10);  // the button bar, the headers, the options' captions and titles
}

void TesteJanelas::dialogsAreCentredOverTheWindow() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    ambiente.form1->move(40, 30);
    QDialog caixa(ambiente.form1.get());
    caixa.resize(200, 100);
    visual::centraSobre(&caixa, ambiente.form1.get());
    QCOMPARE(caixa.frameGeometry().center(), ambiente.form1->frameGeometry().center());
    // Before the window shows: over the screen.
    QWidget escondida;
    QDialog antes(&escondida);
    antes.resize(200, 100);
    visual::centraSobre(&antes, &escondida);
    QVERIFY((antes.frameGeometry().center() - antes.screen()->availableGeometry().center())
                .manhattanLength() <= 2);
}

void TesteJanelas::languageListRowsAre16High() {
    teste::Ambiente ambiente;
    auto* linguas = ambiente.controle<QComboBox>("ComboBox1");
    QCOMPARE(linguas->view()->sizeHintForRow(0), 16);
    QCOMPARE(linguas->view()->sizeHintForRow(1), 16);
}

void TesteJanelas::picturesForAReviewer() {
    teste::Ambiente ambiente;
    ambiente.mostra();
    teste::guardaImagem(ambiente.form1.get(), QStringLiteral("Form1-inicio"));
    ambiente.abreIso();
    teste::guardaImagem(ambiente.form1.get(), QStringLiteral("Form1-aberta"));
    teste::guardaImagem(ambiente.form2.get(), QStringLiteral("Form2"));
    teste::guardaImagem(ambiente.form3.get(), QStringLiteral("Form3"));
    QVERIFY(ambiente.erros.empty());
}

QTEST_MAIN(TesteJanelas)
#include "tst_janelas.moc"
