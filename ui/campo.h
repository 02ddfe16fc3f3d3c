// The translation edit field: one line of plain Windows-1252 text with a horizontal scroll
// bar. Every typed character goes through a key filter first; a character that the code page
// lacks is refused when typed and becomes '?' when pasted.
#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <string>

class CampoDeTraducao : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CampoDeTraducao(QWidget* pai = nullptr);

    // The key filter: given the typed character, the character to insert, or 0 to refuse it.
    std::function<char(char)> filtro;

    // The field's text, Windows-1252, exactly as it stands: a no-break space stays one, and a
    // text put here by `defineTexto` comes back byte for byte while it is not edited (the
    // field itself keeps no carriage returns).
    std::string texto() const;
    // Puts `texto` into the field; the same text again changes nothing and raises no signal.
    void defineTexto(const std::string& texto);

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    // Text composed by an input method (dead keys, compose) goes through the key filter too.
    void inputMethodEvent(QInputMethodEvent* evento) override;
    bool canInsertFromMimeData(const QMimeData* dados) const override;
    void insertFromMimeData(const QMimeData* dados) override;

private:
    // The text as the document holds it, its line breaks as '\n'.
    QString textoBruto() const;
    // The character the filter lets in for one typed or composed character, or 0.
    char filtrado(QChar caractere) const;

    std::string definido_;   // the last text put in by defineTexto
    QString definidoBruto_;  // and how the field holds it
};
