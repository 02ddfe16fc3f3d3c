/*
 * Takes characters in by three paths and gives the text back as Windows-1252 bytes. Typed and
 * composed characters go one at a time through `filtro`, while pasted text is only reduced to the
 * code page. defineTexto remembers the bytes it was given together with the form the document made
 * of them, and texto() returns those bytes as long as the document still matches that form.
 */
#include "campo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextDocument>

#include "aplicacao.h"
#include "base/cp1252.h"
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
        // Both erasing keys are shown to the filter as control codes; if it returns them
        // unchanged, the base class does the deleting.
        tecla = evento->modifiers() & Qt::ControlModifier ? filtro::kApagar : filtro::kRetrocesso;
    } else if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        tecla = filtro::kEnter;
    } else if (texto.size() == 1 && texto.front().isPrint() && !(evento->modifiers() & atalhos)) {
        const auto byte = cp1252::deUnicode(texto.front().unicode());
        if (!byte) return;  // the code page lacks it
        tecla = static_cast<char>(*byte);
    } else if (texto.size() > 1 && !(evento->modifiers() & atalhos)) {
        // The filter is asked again after each insertion, so it can refuse the rest once the room
        // is used up.
        for (const QChar c : texto)  // several characters at once: each through the filter
            if (const char inserido = filtrado(c)) insertPlainText(aplicacao::deCp1252({inserido}));
        return;
    } else {
        QPlainTextEdit::keyPressEvent(evento);  // moving, selecting, shortcuts, the Delete key
        return;
    }
    const char inserido = filtro ? filtro(tecla) : tecla;
    if (inserido == 0) return;
    // An unchanged key goes to the base class as an ordinary key press. A changed one is inserted
    // here: with filtro::txteditKeyPress, Enter (13) comes back as '#', so no line break is made.
    if (inserido == tecla && tecla != filtro::kEnter)
        QPlainTextEdit::keyPressEvent(evento);
    else
        insertPlainText(aplicacao::deCp1252(std::string(1, inserido)));
}

char CampoDeTraducao::filtrado(QChar caractere) const {
    const auto byte = cp1252::deUnicode(caractere.unicode());
    if (!byte || !caractere.isPrint()) return 0;
    const auto tecla = static_cast<char>(*byte);
    return filtro ? filtro(tecla) : tecla;
}

void CampoDeTraducao::inputMethodEvent(QInputMethodEvent* evento) {
    if (evento->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(evento);  // composing: nothing is inserted yet
        return;
    }
    // The composed characters one at a time, each filtered against the budget it leaves.
    QInputMethodEvent semTexto(evento->preeditString(), evento->attributes());
    // The empty commit still carries the replacement range, so the text being replaced is removed
    // before the new characters go in.
    semTexto.setCommitString(QString(), evento->replacementStart(), evento->replacementLength());
    QPlainTextEdit::inputMethodEvent(&semTexto);
    for (const QChar c : evento->commitString())
        if (const char inserido = filtrado(c)) insertPlainText(aplicacao::deCp1252({inserido}));
    evento->accept();
}

QString CampoDeTraducao::textoBruto() const {
    // toPlainText would turn no-break spaces into ordinary ones; the raw text keeps them but marks
    // line breaks with Unicode separators.
    QString bruto = document()->toRawText();
    bruto.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    bruto.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return bruto;
}

std::string CampoDeTraducao::texto() const {
    const QString bruto = textoBruto();
    return bruto == definidoBruto_ ? definido_ : aplicacao::paraCp1252(bruto);
}

void CampoDeTraducao::defineTexto(const std::string& texto) {
    // Setting the text again would also reset the cursor and the undo history.
    if (texto == this->texto()) return;
    {
        // The change is announced once the text is known as this one, so that whoever reads
        // it on the signal gets it byte for byte.
        const QSignalBlocker silencio(this);
        setPlainText(aplicacao::deCp1252(texto));
    }
    definido_ = texto;
    // Read back from the document, not from `texto`: "A\r\nB" is held as "A\nB", and texto()
    // compares with the held form.
    definidoBruto_ = textoBruto();
    emit textChanged();
}

bool CampoDeTraducao::canInsertFromMimeData(const QMimeData* dados) const {
    return dados->hasText();
}

// Converting to the code page and back makes the field show what texto() will return. The key
// filter is not asked here.
void CampoDeTraducao::insertFromMimeData(const QMimeData* dados) {
    if (dados->hasText())
        insertPlainText(aplicacao::deCp1252(aplicacao::paraCp1252(dados->text())));
}
