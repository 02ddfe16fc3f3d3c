// A picture with its own bitmap, which its owner draws on and which shows at once.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

class Superficie : public QWidget {
    Q_OBJECT
public:
    Superficie(QWidget* pai, const QImage& imagem) : QWidget(pai), imagem_(imagem) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QImage& imagem() { return imagem_; }
    const QImage& imagem() const { return imagem_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, imagem_); }

private:
    QImage imagem_;
};
