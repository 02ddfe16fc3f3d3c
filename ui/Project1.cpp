// The program's start: the main window, then the about box and the options dialog, hidden,
// and the event loop until the main window closes.
#include <QApplication>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "aplicacao.h"
#include "catalogue.h"

int main(int argc, char* argv[]) {
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Remendo"));
    QApplication::setApplicationVersion(QStringLiteral(REMENDO_VERSAO));
    aplicacao::preparaAplicacao();

    catalogo::Catalogo catalogo;  // traduz.dat in the working directory
    TForm1 Form1(catalogo);
    TForm2 Form2(&Form1);
    TForm3 Form3(catalogo, Form1, &Form1);
    Form1.defineDialogos(&Form2, &Form3);
    Form1.show();
    return QApplication::exec();
}
