// The about box.
#pragma once

#include <QDialog>

// Declares a small modal dialog that centres itself when shown and closes through its button.
class QToolButton;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* pai = nullptr);

    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QToolButton* SpeedButton1;
};
