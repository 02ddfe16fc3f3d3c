#include "campo.h"

#include <QKeyEvent>
#include <QMimeData>

#include "aplicacao.h"
#include "cp1252.h"
#include "filtro.h"

CampoDeTraducao::CampoDeTraducao(QWidget* pai) : QPlainTextEdit(pai) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void CampoDeTraducao::keyPressEvent(QKeyEvent* evento) {
    const Qt::KeyboardModifiers atalhos = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier;
    const QString texto = evento->text();
    char tecla = 0;
    if (evento->key() == Qt::Key_Backspace) {
        tecla = evento->modifiers() & Qt::ControlModifier ? filtro::kApagar : filtro::kRetrocesso;
    } else if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        tecla = filtro::kEnter;
    } else if (texto.size() == 1 && texto.front().isPrint() && !(evento->modifiers() & atalhos)) {
        const auto byte = cp1252::deUnicode(texto.front().unicode());
        if (!byte) return;  // the code page lacks it
        tecla = static_cast<char>(*byte);
    } else {
        QPlainTextEdit::keyPressEvent(evento);  // moving, selecting, shortcuts, the Delete key
        return;
    }
    const char inserido = filtro ? filtro(tecla) : tecla;
    if (inserido == 0) return;
    if (inserido == tecla && tecla != filtro::kEnter)
        QPlainTextEdit::keyPressEvent(evento);
    else
        insertPlainText(aplicacao::deCp1252(std::string(1, inserido)));
}

bool CampoDeTraducao::canInsertFromMimeData(const QMimeData* dados) const {
    return dados->hasText();
}

void CampoDeTraducao::insertFromMimeData(const QMimeData* dados) {
    if (dados->hasText())
        insertPlainText(aplicacao::deCp1252(aplicacao::paraCp1252(dados->text())));
}
