// The translation edit field: one line of plain Windows-1252 text with a horizontal scroll
// bar. Every typed character goes through a key filter first; a character that the code page
// lacks is refused when typed and becomes '?' when pasted.
#pragma once

#include <QPlainTextEdit>

#include <functional>

class CampoDeTraducao : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CampoDeTraducao(QWidget* pai = nullptr);

    // The key filter: given the typed character, the character to insert, or 0 to refuse it.
    std::function<char(char)> filtro;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool canInsertFromMimeData(const QMimeData* dados) const override;
    void insertFromMimeData(const QMimeData* dados) override;
};
