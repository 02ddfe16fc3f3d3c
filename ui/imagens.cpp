/*
 * Paints each picture into a new image filled with one background colour, using fixed pixel
 * coordinates. The four controller buttons share botao(), which draws the black disc and leaves
 * the symbol to a callback, and legenda() places those finished buttons on its controller. A
 * picture meant for aplicacao::transparente must leave its bottom-left pixel unpainted and must
 * not use that colour inside the drawing, where it would drop out too. Pictures with lettering
 * take their font from aplicacao::fonte, so the fonts have to be loaded first.
 */
#include "imagens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

#include "aplicacao.h"

namespace imagens {
namespace {

const QColor kBranco(255, 255, 255);
const QColor kFundoDaPrevia(0, 108, 0);

QImage tela(int largura, int altura, const QColor& fundo = kBranco) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(fundo);
    return imagem;
}

// A painter without antialiasing, so that every edge is the same on every machine.
struct Pincel : QPainter {
    explicit Pincel(QImage* imagem) : QPainter(imagem) {
        // Lettering follows a separate hint, TextAntialiasing, which this does not touch.
        setRenderHint(QPainter::Antialiasing, false);
    }
};

QImage botao(const QColor& cor, const std::function<void(QPainter&)>& simbolo) {
    QImage imagem = tela(18, 18);
    Pincel p(&imagem);
    // Without a pen the disc fills exactly 18 x 18 pixels; an outline would add to its size and be
    // cut at the edge.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(0, 0, 18, 18);
    // From here shapes are outlines 2 pixels wide, as the brush is removed before the callback
    // runs. A callback that wants a filled symbol must set its own brush.
    p.setPen(QPen(cor, 2));
    p.setBrush(Qt::NoBrush);
    simbolo(p);
    return imagem;
}

}  // namespace

QImage abrir() {
    QImage imagem = tela(16, 16);
    Pincel p(&imagem);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 208, 0));
    // The one-pixel outline adds a column and a row: this covers x 1 to 14 and y 6 to 14, leaving
    // the bottom row and the corner pixel white.
    p.drawRect(1, 6, 13, 8);
    p.drawRect(1, 4, 5, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 64, 224));
    // Painted after the folder, since the arrow's point reaches down to y 9, over the folder's top
    // edge at 6.
    p.drawRect(9, 0, 3, 5);
    p.drawPolygon(QPolygon({QPoint(7, 5), QPoint(14, 5), QPoint(10, 9)}));
    return imagem;
}

QImage opcoes() {
    QImage imagem = tela(16, 14);
    Pincel p(&imagem);
    p.setPen(QPen(QColor(96, 96, 112), 2));
    p.drawLine(2, 12, 13, 1);  // the wrench's handle
    p.drawEllipse(11, 0, 4, 4);
    p.setPen(QPen(QColor(140, 80, 20), 2));
    p.drawLine(2, 1, 13, 12);  // the hammer's handle
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 64, 64));
    p.drawRect(0, 0, 6, 3);
    return imagem;
}

QImage traduzTudo() {
    QImage imagem = tela(14, 15);
    Pincel p(&imagem);
    p.setPen(QColor(0, 0, 128));
    // Four lines, at y 4, 7, 10 and 13.
    for (int y = 4; y <= 13; y += 3)
        p.drawLine(1, y, 10, y);
    p.setPen(QColor(255, 200, 0));
    p.drawLine(11, 0, 11, 6);
    p.drawLine(8, 3, 13, 3);
    p.drawLine(9, 1, 13, 5);
    return imagem;
}

QImage traduzEste() {
    QImage imagem = tela(14, 15);
    Pincel p(&imagem);
    p.setPen(QColor(0, 0, 128));
    for (int y = 3; y <= 13; y += 3)
        p.drawLine(8, y, 13, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 160, 0));
    // The shaft covers y 6 to 8, so its middle row, 7, is level with the arrow's tip at (7, 7).
    p.drawRect(0, 6, 4, 3);
    p.drawPolygon(QPolygon({QPoint(4, 3), QPoint(7, 7), QPoint(4, 11)}));
    return imagem;
}

QImage voltar() {
    QImage imagem = tela(16, 16);
    Pincel p(&imagem);
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(224, 0, 0));
    p.drawEllipse(2, 2, 11, 11);
    return imagem;
}

QImage sobre() {
    QImage imagem = tela(16, 16);
    Pincel p(&imagem);
    p.setPen(QColor(0, 64, 200));
    p.setFont(aplicacao::fonte(QStringLiteral("Tahoma"), 15, true));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    return imagem;
}

QImage sair() {
    QImage imagem = tela(16, 16);
    Pincel p(&imagem);
    p.setPen(QPen(QColor(220, 0, 0), 3));
    p.drawLine(3, 3, 12, 12);
    p.drawLine(12, 3, 3, 12);
    return imagem;
}

QImage ok() {
    QImage imagem = tela(16, 15);
    Pincel p(&imagem);
    p.setPen(QPen(QColor(0, 150, 0), 3));
    // The two strokes share the point (6, 12), which joins them into one tick.
    p.drawLine(2, 8, 6, 12);
    p.drawLine(6, 12, 13, 2);
    return imagem;
}

QImage botaoCirculo() {
    return botao(QColor(255, 40, 40), [](QPainter& p) { p.drawEllipse(5, 5, 7, 7); });
}

QImage botaoTriangulo() {
    return botao(QColor(40, 220, 40), [](QPainter& p) {
        p.drawPolygon(QPolygon({QPoint(9, 4), QPoint(13, 12), QPoint(5, 12)}));
    });
}

QImage botaoXis() {
    return botao(QColor(120, 190, 255), [](QPainter& p) {
        p.drawLine(5, 5, 12, 12);
        p.drawLine(12, 5, 5, 12);
    });
}

QImage botaoQuadrado() {
    return botao(QColor(255, 120, 200), [](QPainter& p) { p.drawRect(5, 5, 7, 7); });
}

QImage fundoDaPrevia() {
    return tela(365, 210, kFundoDaPrevia);
}

QImage faixaPreview() {
    QImage imagem = tela(16, 209);
    Pincel p(&imagem);
    p.setPen(aplicacao::kVerde);
    p.setFont(aplicacao::fonte(QStringLiteral("Tahoma"), 13, true));
    // Moving comes before turning: a text point (x, y) then lands on (y, 209 - x), so the word
    // starts at the bottom and reads upwards. In the other order the shift would follow the turned
    // axes and carry the text out of the picture.
    p.translate(0, 209);
    p.rotate(-90);
    p.drawText(QRect(0, 0, 209, 16), Qt::AlignCenter, QStringLiteral("Preview"));
    return imagem;
}

QImage legenda() {
    QImage imagem = tela(254, 153);
    Pincel p(&imagem);
    // The controller: two grips under a grey body.
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(200, 200, 200));
    // The grips go first, so that the body, which ends at y 78, covers their tops and leaves the
    // part down to 92 showing.
    p.drawEllipse(14, 40, 60, 52);
    p.drawEllipse(180, 40, 60, 52);
    p.drawRoundedRect(20, 8, 214, 70, 30, 30);
    // The direction pad.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 70));
    // Both bars are centred on (57, 41), which makes the cross even.
    p.drawRect(52, 26, 10, 30);
    p.drawRect(42, 36, 30, 10);
    // The four face buttons, each with the capital that stands for it beside it.
    struct Botao {
        QImage imagem;
        QPoint canto;
        QPoint letra;  // baseline of the capital
        QString capital;
    };
    // With 9 added for half a button, the centres are (190, 21), (212, 42), (190, 63) and (168,
    // 42): a diamond around (190, 42).
    const Botao botoes[] = {{botaoTriangulo(), {181, 12}, {205, 24}, QStringLiteral("Á")},
                            {botaoCirculo(), {203, 33}, {223, 46}, QStringLiteral("Ó")},
                            {botaoXis(), {181, 54}, {205, 68}, QStringLiteral("É")},
                            {botaoQuadrado(), {159, 33}, {149, 46}, QStringLiteral("Ç")}};
    p.setFont(aplicacao::fonte(QStringLiteral("Tahoma"), 11, true));
    p.setPen(aplicacao::kVerde);
    for (const Botao& b : botoes) {
        // Masked because the white corners of each button would otherwise cover the grey body.
        p.drawPixmap(b.canto, aplicacao::transparente(b.imagem));
        p.drawText(b.letra, b.capital);
    }
    p.setPen(aplicacao::kVerde);
    p.setFont(aplicacao::fonte(QStringLiteral("Tahoma"), 13, true));
    // '#' is also what the key filter inserts when Enter is pressed.
    const QString linhas[] = {QStringLiteral("# Enter"), QStringLiteral("* Enter 2x"),
                              QStringLiteral("@ Espaço 3x")};
    // The rows start at y 100, 117 and 134; the last ends at 151, inside the picture's 153.
    for (int k = 0; k < 3; ++k)
        p.drawText(QRect(0, 100 + 17 * k, 254, 17), Qt::AlignCenter, linhas[k]);
    return imagem;
}

QImage logotipo(const QString& versao) {
    QImage imagem = tela(400, 100, QColor(250, 252, 246));
    Pincel p(&imagem);
    QPainterPath nome;
    nome.addText(0, 0, aplicacao::fonte(QStringLiteral("Tahoma"), 48, true),
                 QStringLiteral("Remendo"));
    // Centring by the bounding box keeps the name in place whatever its drawn width, which depends
    // on the face found.
    nome.translate(QPointF(196, 40) - nome.boundingRect().center());
    // Striped lettering: yellow and green bands across the name.
    QLinearGradient listras(0, 0, 0, 12);
    // The 12-pixel gradient repeats downwards, giving bands about 6 pixels high. The stops at 0.49
    // and 0.5 lie so close that yellow changes to green without a visible blend.
    listras.setSpread(QGradient::RepeatSpread);
    listras.setColorAt(0.0, QColor(200, 210, 0));
    listras.setColorAt(0.49, QColor(200, 210, 0));
    listras.setColorAt(0.5, QColor(40, 150, 40));
    listras.setColorAt(1.0, QColor(40, 150, 40));
    p.setPen(QPen(QColor(0, 90, 0), 2));
    p.setBrush(listras);
    p.drawPath(nome);
    p.setPen(QColor(0, 100, 0));
    p.setFont(aplicacao::fonte(QStringLiteral("Tahoma"), 12, true));
    // The box ends at x 388, so the right-aligned version keeps 12 pixels from the edge and a
    // longer one grows to the left.
    p.drawText(QRect(0, 74, 388, 18), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("versão ") + versao);
    return imagem;
}

}  // namespace imagens
