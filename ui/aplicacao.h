// What every window of the program shares: the application's default handler for errors, the
// modal pieces (which tests replace), the text conversions at the widget boundary, the fonts
// and the look.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace aplicacao {

// The program's colours.
inline const QColor kVerdeClaro(198, 232, 213);  // every window's background
inline const QColor kVerde(0, 128, 0);
inline const QColor kAmarelo(255, 255, 0);
inline const QColor kAzulPetroleo(0, 128, 128);

// A font by face, character height in pixels and weight.
QFont fonte(const QString& face, int pixels, bool negrito = false);
// The ink that `texto` leaves when drawn in `fonte`: how heavy a face really draws.
long tinta(const QString& texto, const QFont& fonte);

// The application's default handler: runs `acao` and shows the message of any error that it
// raises in a message box. No exception leaves it.
void executaProtegido(QWidget* janela, const std::function<void()>& acao);

// The modal pieces of the program. The defaults show real dialogs; a test sets its answers.
struct Dialogos {
    std::function<void(QWidget* pai, const QString& mensagem)> mostraErro;
    std::function<std::optional<QString>(QWidget* pai, const QString& filtro)> escolheArquivo;
    std::function<bool(QWidget* pai, const QString& titulo, const QString& texto)> pergunta;
    std::function<void(QWidget* pai, const QString& titulo, const QString& texto)> avisa;
    std::function<void(QDialog* dialogo)> exibeModal;
};
Dialogos& dialogos();

// UTF-8 (the core's messages) and Windows-1252 (translation text) at the widget boundary.
QString deUtf8(const std::string& texto);
std::string paraUtf8(const QString& texto);
QString deCp1252(const std::string& texto);
std::string paraCp1252(const QString& texto);  // what the code page lacks becomes '?'

// Loads the faces that the windows name (Tahoma, MS Sans Serif, Courier New) or their free
// stand-ins, and Qt's own Brazilian Portuguese texts.
void preparaAplicacao();

// Where the program's data file `nome` (the display font) is: beside the executable, as in a
// build, or in the data folder of an installed copy (share/remendo beside the executable's
// folder, then the one of the prefix it was built for). Empty when none has it.
QString arquivoDeDados(const QString& nome);

// Makes a picture whose bottom-left pixel's colour is left out when it is drawn.
QPixmap transparente(const QImage& imagem);

}  // namespace aplicacao
