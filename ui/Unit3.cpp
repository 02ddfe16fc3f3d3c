/*
 * Builds the modal options dialog, whose widgets themselves hold the settings: the getters read
 * the check boxes, radio buttons and combo box, and the setters write to them. The constructor
 * lays out three group boxes with starting values and sets the keyboard order. OK hands the dialog
 * itself to the catalogue's salvaconfig together with the edition, then closes. The two padding
 * choices need extra care, because the setters may leave both off while a user's click may not.
 */
#include "Unit3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "aplicacao.h"
#include "imagens.h"
#include "visual.h"

namespace {

// The rows of the language list, each as high as the options dialog draws them.
constexpr int kAlturaDaLinhaDaLista = 16;

// Replaces only the height of the base delegate's size hint; the width still follows the item's
// text.
class LinhaDeAlturaFixa : public QStyledItemDelegate {
public:
    LinhaDeAlturaFixa(int altura, QObject* pai) : QStyledItemDelegate(pai), altura_(altura) {}
    QSize sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        return {QStyledItemDelegate::sizeHint(opcao, indice).width(), altura_};
    }

private:
    int altura_;
};

// The order in which these two are added to ComboBox1 fixes the language numbers: 0 is Português
// and 1 is Espanhol, both in idioma() and in defineIdioma().
const QString kPortugues = QStringLiteral("Português");
const QString kEspanhol = QStringLiteral("Espanhol");

QFont fonteDosControles() {
    return aplicacao::fonte(QStringLiteral("Tahoma"), 13, true);
}

// Changes a copy of the control's own palette and sets it back, so the colour roles not named here
// keep their values.
void pinta(QWidget* controle, const QColor& texto) {
    QPalette paleta = controle->palette();
    paleta.setColor(QPalette::WindowText, texto);
    paleta.setColor(QPalette::Window, aplicacao::kVerdeClaro);
    controle->setPalette(paleta);
}

// A check box or a radio button with its caption in the dialog's look.
template <typename Botao>
Botao* marcavel(QWidget* pai, const QString& nome, const QString& legenda, const QRect& lugar,
                bool marcado) {
    // The parent widget owns the button, so no caller deletes it. The parent also decides which
    // radio buttons exclude one another, since Qt groups auto-exclusive buttons by parent.
    auto* b = new Botao(legenda, pai);
    b->setObjectName(nome);
    b->setAccessibleName(legenda);
    b->setGeometry(lugar);
    b->setFont(fonteDosControles());
    b->setChecked(marcado);
    pinta(b, aplicacao::kVerde);
    return b;
}

}  // namespace

TForm3::TForm3(catalogo::Catalogo& catalogo, catalogo::Edicao& edicao, QWidget* pai)
    : QDialog(pai), catalogo_(catalogo), edicao_(edicao) {
    setObjectName(QStringLiteral("Form3"));
    setModal(true);
    visual::aplicaJanela(this, QStringLiteral("Configurações"), 377, 470);

    QGroupBox* banco =
        grupo(QStringLiteral("GroupBox1"), QStringLiteral("Banco de Dados"), QRect(8, 8, 361, 193));
    // Positions are relative to the group box: (24, 40) inside a box placed at (8, 8) lands at
    // (32, 48) in the dialog.
    CheckBox1 = marcavel<QCheckBox>(banco, QStringLiteral("CheckBox1"),
                                    QStringLiteral("Guardar Nova Tradução no Banco de Dados"),
                                    QRect(24, 40, 321, 17), false);
    CheckBox2 = marcavel<QCheckBox>(banco, QStringLiteral("CheckBox2"),
                                    QStringLiteral("Confirma Antes de Gravar em \"Traduzir Este\""),
                                    QRect(24, 72, 321, 17), false);
    CheckBox3 = marcavel<QCheckBox>(banco, QStringLiteral("CheckBox3"),
                                    QStringLiteral("Confirma Antes de Gravar em \"Traduzir Tudo\""),
                                    QRect(24, 104, 329, 17), true);
    QLabel* linguagem = visual::rotulo(
        banco, QStringLiteral("Label1"), QStringLiteral("Linguagem para Tradução:"),
        QRect(24, 144, 172, 16), fonteDosControles(), aplicacao::kVerde, QColor(), false);
    ComboBox1 = new QComboBox(banco);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text never becomes a new item, so the list keeps its two rows and their indexes stay
    // valid as language numbers.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({kPortugues, kEspanhol});
    // Adding items to an empty combo box selects the first one, so the selection is cleared here.
    // The text set next matches no item, and idioma() returns -1 until a language is set or
    // chosen.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(208, 144, 129, 24);
    ComboBox1->setItemDelegate(new LinhaDeAlturaFixa(kAlturaDaLinhaDaLista, ComboBox1));
    ComboBox1->setAccessibleName(linguagem->text());
    linguagem->setBuddy(ComboBox1);

    QGroupBox* preenchimento =
        grupo(QStringLiteral("GroupBox2"), QStringLiteral("Preenchimento"), QRect(8, 216, 361, 97));
    RadioButton1 = marcavel<QRadioButton>(preenchimento, QStringLiteral("RadioButton1"),
                                          QStringLiteral("Preencher Espaços Restantes com Espaço"),
                                          QRect(24, 32, 313, 17), true);
    RadioButton2 = marcavel<QRadioButton>(preenchimento, QStringLiteral("RadioButton2"),
                                          QStringLiteral("Preencher Espaços Restantes com Zeros"),
                                          QRect(24, 64, 305, 17), false);
    // The two padding buttons are one stop of the keyboard focus, at the chosen one, as a radio
    // group is; the arrow keys move the choice between them.
    const auto umaParada = [this] {
        for (QRadioButton* botao : {RadioButton1, RadioButton2})
            botao->setFocusPolicy(botao->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    // While one of the two buttons is on, moving the choice flips RadioButton1 whichever button is
    // clicked, so its signal alone is enough to update both focus policies.
    connect(RadioButton1, &QRadioButton::toggled, this, umaParada);
    // The starting states were set before the connection existed, so the first policies are
    // applied by hand: RadioButton1 takes the Tab stop and RadioButton2 takes focus by click only.
    umaParada();

    QGroupBox* geral =
        grupo(QStringLiteral("GroupBox3"), QStringLiteral("Geral"), QRect(8, 328, 361, 65));
    CheckBox4 = marcavel<QCheckBox>(geral, QStringLiteral("CheckBox4"),
                                    QStringLiteral("Salvar Configurações ao Sair"),
                                    QRect(24, 32, 241, 17), true);

    SpeedButton1 = visual::botaoRapido(this, QStringLiteral("SpeedButton1"), QStringLiteral("OK"),
                                       imagens::ok(), QRect(144, 416, 81, 41));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox3);
    setTabOrder(CheckBox3, ComboBox1);
    setTabOrder(ComboBox1, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, CheckBox4);
}

// The returned box is a child of the dialog and becomes the parent of the controls placed in it.
QGroupBox* TForm3::grupo(const QString& nome, const QString& titulo, const QRect& lugar) {
    auto* g = new QGroupBox(titulo, this);
    g->setObjectName(nome);
    g->setAccessibleName(titulo);
    g->setGeometry(lugar);
    g->setFont(aplicacao::fonte(QStringLiteral("Tahoma"), 13, true));
    pinta(g, aplicacao::kAzulPetroleo);
    return g;
}

// Saving comes before accept(), so if salvaconfig throws, accept() is not reached and the dialog
// stays open. Both run inside executaProtegido, which receives this dialog as its first argument.
void TForm3::SpeedButton1Click() {
    aplicacao::executaProtegido(this, [this] {
        catalogo_.salvaconfig(*this, edicao_);
        accept();
    });
}

void TForm3::showEvent(QShowEvent* evento) {
    visual::centraNaTela(this);
    QDialog::showEvent(evento);
}

// Read straight from the check box, as in the getters below, so a change counts as soon as it is
// made and not only after OK.
bool TForm3::guardaEdicoes() const {
    return CheckBox1->isChecked();
}
bool TForm3::confirmaUm() const {
    return CheckBox2->isChecked();
}
bool TForm3::confirmaTodos() const {
    return CheckBox3->isChecked();
}
bool TForm3::preencheEspacos() const {
    return RadioButton1->isChecked();
}
// Asked separately from preencheEspacos() because it is not simply its opposite: both return false
// when the setters have turned both buttons off.
bool TForm3::preencheZeros() const {
    return RadioButton2->isChecked();
}
bool TForm3::salvaConfiguracoes() const {
    return CheckBox4->isChecked();
}

// The chosen item, or -1 while the text field shows a text that is not one of the items.
int TForm3::idioma() const {
    // Compares the visible text and not the current index, so a typed text that equals an item
    // counts as that item, while the initial "ComboBox1" gives -1.
    return ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly);
}

void TForm3::defineGuardaEdicoes(bool valor) {
    CheckBox1->setChecked(valor);
}
void TForm3::defineConfirmaUm(bool valor) {
    CheckBox2->setChecked(valor);
}
void TForm3::defineConfirmaTodos(bool valor) {
    CheckBox3->setChecked(valor);
}
void TForm3::defineSalvaConfiguracoes(bool valor) {
    CheckBox4->setChecked(valor);
}

// Accepts 0 or 1; any other number means no language. For example, 1 shows Espanhol, while 5
// selects index -1 and empties the text, after which idioma() returns -1.
void TForm3::defineIdioma(int valor) {
    ComboBox1->setCurrentIndex(valor == 0 || valor == 1 ? valor : -1);
    if (valor != 0 && valor != 1) ComboBox1->setEditText(QString());
}

// Turning one choice on turns the other off; turning one off leaves the other as it is,
// which an exclusive group would not allow, so the group rule is kept here.
void TForm3::defineOpcao(QRadioButton* botao, bool ligada) {
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so the rule
    // is lifted for this one call. Restoring it afterwards keeps the user's clicks exclusive.
    botao->setAutoExclusive(false);
    botao->setChecked(ligada);
    botao->setAutoExclusive(true);
}

// RadioButton2 must be cleared explicitly, because defineOpcao suspends the exclusivity that would
// otherwise do it. With false, RadioButton2 is not touched.
void TForm3::definePreencheEspacos(bool valor) {
    if (valor) defineOpcao(RadioButton2, false);
    defineOpcao(RadioButton1, valor);
}

// Mirrors definePreencheEspacos(). Starting with spaces chosen, true clears RadioButton1 and then
// checks RadioButton2; false leaves RadioButton1 checked.
void TForm3::definePreencheZeros(bool valor) {
    if (valor) defineOpcao(RadioButton1, false);
    defineOpcao(RadioButton2, valor);
}
