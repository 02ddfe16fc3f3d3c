// The options dialog: its controls hold the program's seven settings, and every part of the
// program reads a setting from here at the moment it needs it.
#pragma once

#include <QDialog>

#include "catalogo/catalogue.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QToolButton;

class TForm3 : public QDialog, public catalogo::Configuracoes {
    Q_OBJECT
public:
    TForm3(catalogo::Catalogo& catalogo, catalogo::Edicao& edicao, QWidget* pai = nullptr);

    // "OK": saves the settings, then closes; a failure keeps the dialog open.
    void SpeedButton1Click();

    bool guardaEdicoes() const override;
    bool confirmaUm() const override;
    bool confirmaTodos() const override;
    int idioma() const override;
    bool preencheEspacos() const override;
    bool preencheZeros() const override;
    bool salvaConfiguracoes() const override;

    void defineGuardaEdicoes(bool valor) override;
    void defineConfirmaUm(bool valor) override;
    void defineConfirmaTodos(bool valor) override;
    void defineIdioma(int valor) override;
    void definePreencheEspacos(bool valor) override;
    void definePreencheZeros(bool valor) override;
    void defineSalvaConfiguracoes(bool valor) override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QGroupBox* grupo(const QString& nome, const QString& titulo, const QRect& lugar);
    void defineOpcao(QRadioButton* botao, bool ligada);

    catalogo::Catalogo& catalogo_;
    catalogo::Edicao& edicao_;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QComboBox* ComboBox1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QToolButton* SpeedButton1;
};
