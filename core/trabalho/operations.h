// The patching operations: opening an image and listing what its slots hold, writing one or
// every translation into it, and putting the game's own bytes back.
//
// Needs: the catalogue with its text table open, the settings, and the window, reached only
// through `Janela`: the controls that the operations use.
//
// Guarantees: no byte is ever written outside a slot, nor outside the data areas of the image.
// Write all and the restore check every entry before they write any: one bad entry and
// nothing is written. Each pass's writes are one journaled pass over the image (disco/imagem.h,
// diario.h): a kill or a crash midway is undone at the next opening, and a second writer is
// refused. The busy cursor is taken back on every way out of a pass.
//
// On failure: funcoes::Erro with the message; what was written before it stays written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogo/catalogue.h"

namespace operacoes {

// The main window as the operations see it. Texts are UTF-8 unless they say otherwise.
class Janela : public catalogo::Edicao {
public:
    // The entry list: its rows are display texts.
    virtual void limpaLista() = 0;
    virtual void acrescentaLinhas(std::vector<std::u16string> linhas) = 0;
    virtual void trocaLinha(int linha, const std::u16string& texto) = 0;
    // Selects a row from the program: the list's own change handler does not run.
    virtual void selecionaLinha(int linha) = 0;
    // Enables the list and gives it the display font.
    virtual void preparaLista() = 0;

    virtual std::string textoDaEdicao() const = 0;  // the edit field's text, Windows-1252
    virtual void defineStatus(const std::string& texto) = 0;
    virtual void habilitaGravacao() = 0;  // "Traduz Este", "Traduz Tudo", "Voltar ao Original"
    virtual void mostraConclusao() = 0;   // the completion notice and its timer
    virtual void cursorOcupado(bool ocupado) = 0;

    // The file choice: the chosen name, or nothing when the user cancels.
    virtual std::optional<std::string> escolheImagem(const std::string& filtro) = 0;
    // The yes/no question; true for "&Sim".
    virtual bool confirma(const std::string& titulo, const std::string& texto) = 0;
    // A warning about what was done, shown until the user has read it.
    virtual void avisa(const std::string& titulo, const std::string& texto) = 0;
};

// What a write of every translation did: the slots written, and those left as they are because
// their entry has no translation yet (a Texto that is NULL; an empty one is written as padding).
struct Gravadas {
    std::size_t gravados = 0;
    std::size_t semTraducao = 0;
    // With the catalogue's control codes: the slots written with translations whose codes are
    // not those of the game's text there, each worded where and how (the window was told).
    std::vector<std::string> avisos;
};

// Appends padding pairs to `hex` until it describes `tamanho` bytes: "20" when pad with
// spaces is on, "00" otherwise.
void preenche(std::string& hex, int tamanho, const catalogo::Configuracoes& configuracoes);

class Operacoes {
public:
    Operacoes(catalogo::Catalogo& catalogo, const catalogo::Configuracoes& configuracoes,
              Janela& janela);

    bool abreIso();        // "Abir ISO": false when the user chose no image
    void carregalista();   // rebuilds the list from the image, which must be open
    void escolheLinha();   // the entry of the selected row becomes current, its text is shown
    void traduzEste();     // "Traduz Este"
    void traduzTudo();     // "Traduz Tudo"
    void voltaOriginal();  // "Voltar ao Original"

    // The writes of "Traduz Tudo" and "Voltar ao Original", after the same questions, for a
    // caller that shows no list: the image is closed at the end and no list is rebuilt. Each
    // returns how many slots it wrote (0 when the user said no).
    Gravadas gravaTodas();
    std::size_t restauraOriginais();

private:
    bool confirmaTodas();
    // After a pass that ended in an error the list stays as it was: the entry of the selected
    // row becomes current again, so that what the user types next is stored into it.
    void voltaALinhaEscolhida();
    bool confirmaConversao();
    Gravadas gravaTraducoes();
    // Tells the window of the translations written without their originals' codes.
    void avisaCodigos(const std::vector<std::string>& avisos);
    // Writes every original, then shows the language's table again however the writes ended.
    std::size_t restaura();
    std::size_t gravaOriginais();

    catalogo::Catalogo& catalogo_;
    const catalogo::Configuracoes& configuracoes_;
    Janela& janela_;
};

}  // namespace operacoes
