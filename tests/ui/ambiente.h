// The program's three windows over a demo workspace in a temporary folder, with the modal
// pieces answered by the test: file choices and yes/no answers are queued, and every question
// and error message is recorded.
#pragma once

#include <QString>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "aplicacao.h"
#include "catalogo/catalogue.h"
#include "temporario.h"

class QDialog;

namespace teste {

struct Pergunta {
    QString titulo;
    QString texto;
};

class Ambiente {
public:
    // Makes the demo workspace; `ajusta` may change its catalogue before the windows open.
    explicit Ambiente(
        const std::function<void(const std::filesystem::path& catalogo)>& ajusta = {});
    ~Ambiente();

    // Shows the main window and lets its first activation happen.
    void mostra();
    // Opens an image through "Abir ISO" (the demo's own by default).
    void abreIso(const std::optional<std::string>& nome = std::string());
    // Chooses row `linha` of the entry list with the mouse.
    void clicaNaLinha(int linha);

    std::filesystem::path pasta() const { return pasta_.caminho(); }
    std::filesystem::path imagem() const { return pasta_ / "demo.bin"; }
    std::filesystem::path arquivoCatalogo() const { return pasta_ / "traduz.dat"; }

    template <typename T>
    T* controle(const char* nome) const {
        for (QObject* janela :
             {static_cast<QObject*>(form1.get()), static_cast<QObject*>(form2.get()),
              static_cast<QObject*>(form3.get())})
            if (auto* c = janela->findChild<T*>(QString::fromLatin1(nome))) return c;
        return nullptr;
    }

    std::deque<std::optional<QString>> arquivos;  // the next file choices; nothing = cancelled
    std::deque<bool> respostas;                   // the next yes/no answers
    std::vector<Pergunta> perguntas;              // every question asked
    std::vector<Pergunta> avisos;                 // every warning shown
    std::vector<QString> erros;                   // every error message shown
    std::vector<QDialog*> modais;                 // every dialog shown modally

    PastaTemporaria pasta_;
    aplicacao::Dialogos anteriores_;
    std::unique_ptr<catalogo::Catalogo> catalogo;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
};

// Writes a picture of a window into the build folder, for a reviewer to look at.
void guardaImagem(QWidget* janela, const QString& nome);

}  // namespace teste
