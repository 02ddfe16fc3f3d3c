// The program's pictures, painted in code so that they are the same on every machine.
// Where a picture is drawn transparent, its bottom-left pixel holds the colour left out.
#pragma once

#include <QImage>
#include <QString>

namespace imagens {

// The button bar.
QImage abrir();       // 16 x 16: a yellow folder with a blue arrow pointing down
QImage opcoes();      // 16 x 14: a wrench and a hammer crossed
QImage traduzTudo();  // 14 x 15: a list with a yellow sparkle at its corner
QImage traduzEste();  // 14 x 15: a green arrow pointing right at a list
QImage voltar();      // 16 x 16: a red disc on a white field
QImage sobre();       // 16 x 16: a blue question mark
QImage sair();        // 16 x 16: a red diagonal cross
QImage ok();          // 16 x 15: a green tick on white

// The controller buttons of the preview, 18 x 18: a black face, white corners.
QImage botaoCirculo();
QImage botaoTriangulo();
QImage botaoXis();
QImage botaoQuadrado();

QImage fundoDaPrevia();                  // 365 x 210, filled with RGB(0, 108, 0)
QImage faixaPreview();                   // 16 x 209: "Preview" in green on white, bottom to top
QImage legenda();                        // 254 x 153: the controller and the markup keys
QImage logotipo(const QString& versao);  // 400 x 100: the product's name and version

}  // namespace imagens
