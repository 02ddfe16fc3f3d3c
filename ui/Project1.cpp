// The program's start: the main window, then the about box and the options dialog, hidden,
// and the event loop until the main window closes.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "aplicacao.h"
#include "base/mensagens.h"
#include "catalogo/catalogue.h"
#include "versao.h"

namespace {

// Without a screen to draw on, Qt's default platform gives up with an abort and a core dump:
// say so in one line instead. A platform chosen by the user (offscreen, vnc, ...) is theirs.
bool haTela() {
    const auto definida = [](const char* nome) {
        const char* valor = std::getenv(nome);
        return valor && *valor;
    };
    return definida("QT_QPA_PLATFORM") || definida("DISPLAY") || definida("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before any window, and so without a screen too.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", versao::descricao("remendo").c_str());
            return 0;
        }
    if (!haTela()) {
        std::fprintf(stderr, "%s\n", mensagens::kSemTela.data());
        return 1;
    }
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
