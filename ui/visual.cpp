/*
 * Sets up windows and builds their child widgets with one shared look, taking fonts, colours and
 * picture masking from `aplicacao`. The widgets are placed by fixed rectangles, with no layout,
 * and belong to the parent passed in, which deletes them. Centring reads a window's current size,
 * so that size has to be settled first.
 */
#include "visual.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

#include "aplicacao.h"

namespace visual {

void aplicaJanela(QWidget* janela, const QString& titulo, int largura, int altura) {
    janela->setWindowTitle(titulo);
    // CustomizeWindowHint drops the default title-bar buttons, leaving the caption alone. Changing
    // flags hides a window already on show, so this belongs before show().
    janela->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    janela->setFixedSize(largura, altura);
    QPalette paleta = janela->palette();
    paleta.setColor(QPalette::Window, aplicacao::kVerdeClaro);
    janela->setPalette(paleta);
    janela->setAutoFillBackground(true);
    janela->setFont(aplicacao::fonte(QStringLiteral("MS Sans Serif"), 11));
}

void centraNaTela(QWidget* janela) {
    const QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela) return;
    // move() places the frame's corner, so the frame is what gets centred. An 800 x 600 frame on a
    // 1920 x 1040 area at the origin lands at (560, 220).
    QRect moldura = janela->frameGeometry();
    moldura.moveCenter(tela->availableGeometry().center());
    janela->move(moldura.topLeft());
}

void centraSobre(QWidget* dialogo, const QWidget* pai) {
    // A dialog with no explicit size yet takes the one its contents ask for; centring its
    // provisional size would leave it off centre once shown.
    if (!dialogo->testAttribute(Qt::WA_Resized)) dialogo->adjustSize();
    if (!pai || !pai->isVisible()) {
        centraNaTela(dialogo);
        return;
    }
    QRect moldura = dialogo->frameGeometry();
    moldura.moveCenter(pai->frameGeometry().center());
    dialogo->move(moldura.topLeft());
}

QToolButton* botaoRapido(QWidget* pai, const QString& nome, const QString& legenda,
                         const QImage& imagem, const QRect& lugar) {
    auto* botao = new QToolButton(pai);
    botao->setObjectName(nome);
    botao->setText(legenda);
    botao->setAccessibleName(legenda);
    botao->setIcon(QIcon(aplicacao::transparente(imagem)));
    // The icon area equals the picture's own size, so it isn't shrunk to the style's default.
    botao->setIconSize(imagem.size());
    botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    botao->setAutoRaise(true);
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setFont(aplicacao::fonte(QStringLiteral("Tahoma"), 11, true));
    QPalette paleta = botao->palette();
    // Only the active and inactive groups turn green; a disabled button keeps the palette's
    // disabled colour and still looks disabled.
    paleta.setColor(QPalette::Active, QPalette::ButtonText, aplicacao::kVerde);
    paleta.setColor(QPalette::Inactive, QPalette::ButtonText, aplicacao::kVerde);
    botao->setPalette(paleta);
    botao->setGeometry(lugar);
    return botao;
}

QLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, const QRect& lugar,
               const QFont& fonte, const QColor& cor, const QColor& fundo, bool centrado) {
    auto* label = new QLabel(texto, pai);
    label->setObjectName(nome);
    // No accessible name of its own: a label's is its text, so it follows every change.
    label->setFont(fonte);
    label->setGeometry(lugar);
    label->setAlignment(centrado ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    QPalette paleta = label->palette();
    paleta.setColor(QPalette::WindowText, cor);
    // With an invalid colour the label doesn't fill itself, and the parent's background shows
    // through.
    if (fundo.isValid()) {
        paleta.setColor(QPalette::Window, fundo);
        label->setAutoFillBackground(true);
    }
    label->setPalette(paleta);
    return label;
}

QLabel* figura(QWidget* pai, const QString& nome, const QImage& imagem, const QRect& lugar,
               bool transparente) {
    auto* label = new QLabel(pai);
    label->setObjectName(nome);
    label->setPixmap(transparente ? aplicacao::transparente(imagem) : QPixmap::fromImage(imagem));
    // Nothing is scaled: a picture larger than `lugar` is cut at the right and bottom, a smaller
    // one leaves the rest empty.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(lugar);
    return label;
}

}  // namespace visual
