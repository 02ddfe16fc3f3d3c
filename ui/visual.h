// The one look of the program's windows: pale green, a fixed frame without title-bar buttons,
// centred on the screen, and flat buttons with a small picture above the caption.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace visual {

// Gives a top-level window its caption, client size, background and frame.
void aplicaJanela(QWidget* janela, const QString& titulo, int largura, int altura);
// Places a window at the centre of the screen it is on.
void centraNaTela(QWidget* janela);
// Centres a dialog over `pai` when that shows, over the screen otherwise.
void centraSobre(QWidget* dialogo, const QWidget* pai);

// A flat speed button: no border until the pointer is over it, no keyboard focus, the hand
// pointer, its picture (bottom-left colour left out) above the caption in Tahoma bold green.
QToolButton* botaoRapido(QWidget* pai, const QString& nome, const QString& legenda,
                         const QImage& figura, const QRect& lugar);

// A label with its text, font and colours; `fundo` invalid for the parent's background.
QLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, const QRect& lugar,
               const QFont& fonte, const QColor& cor, const QColor& fundo, bool centrado);

// A picture shown at its own size from its top-left corner, optionally hidden.
QLabel* figura(QWidget* pai, const QString& nome, const QImage& imagem, const QRect& lugar,
               bool transparente);

}  // namespace visual
