/*
 * Builds the modal "Sobre" dialog: a logo carrying the version text, a credit line and an OK
 * button. The constructor wires that button's click to SpeedButton1Click, which closes the dialog
 * with the accepted result.
 */
#include "Unit2.h"

#include <QLabel>
#include <QToolButton>

#include "aplicacao.h"
#include "imagens.h"
#include "visual.h"

TForm2::TForm2(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("Form2"));
    setModal(true);
    visual::aplicaJanela(this, QStringLiteral("Sobre"), 409, 209);
    QLabel* logo = visual::figura(this, QStringLiteral("Image1"),
                                  imagens::logotipo(QStringLiteral(REMENDO_VERSAO)),
                                  QRect(8, 0, 393, 97), true);
    logo->setAccessibleName(QStringLiteral("Remendo, versão ") + QStringLiteral(REMENDO_VERSAO));
    visual::rotulo(this, QStringLiteral("Label1"),
                   QStringLiteral("Agradeço ao Dunvel pela tradução em Espanhol."),
                   QRect(8, 120, 393, 13), aplicacao::fonte(QStringLiteral("Tahoma"), 11),
                   aplicacao::kVerde, QColor(), true);
    SpeedButton1 = visual::botaoRapido(this, QStringLiteral("SpeedButton1"), QStringLiteral("OK"),
                                       imagens::ok(), QRect(160, 160, 89, 41));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TForm2::SpeedButton1Click() {
    accept();
}

// Centres the window before the base class handles the event, and does so again each time the
// dialog is shown, so an earlier position is not kept.
void TForm2::showEvent(QShowEvent* evento) {
    visual::centraNaTela(this);
    QDialog::showEvent(evento);
}
