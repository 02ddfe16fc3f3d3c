// The main window: the button bar, the entry list, the translation edit field, the preview
// with the bytes left, the completion notice, the legend and the status bar. Its handlers run
// the catalogue and the patching operations through the application's default handler.
#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "catalogo/catalogue.h"
#include "disco/iso9660.h"
#include "trabalho/operations.h"

class CampoDeTraducao;
class ModeloDaLista;
class QFrame;
class QLabel;
class QListView;
class QPainter;
class QStatusBar;
class QToolButton;
class Superficie;
class TForm2;
class TForm3;
namespace previa {
struct Marca;
}

class TForm1 : public QWidget, public operacoes::Janela {
    Q_OBJECT
public:
    explicit TForm1(catalogo::Catalogo& catalogo);
    ~TForm1() override;

    // The dialogs, created after the main window.
    void defineDialogos(TForm2* sobre, TForm3* opcoes);

    // Handlers.
    void FormActivate();
    void SpeedButton1Click();  // "Sair"
    void SpeedButton2Click();  // "Sobre"
    void SpeedButton3Click();  // "Traduz Este"
    void SpeedButton4Click();  // "Traduz Tudo"
    void SpeedButton5Click();  // "Opções"
    void SpeedButton6Click();  // "Abir ISO"
    void SpeedButton7Click();  // "Voltar ao Original"
    void listaClick();
    void txteditChange();
    char txteditKeyPress(char tecla);
    void tempoTimer();
    // Draws the preview of the edit field's text, then the bytes left into Label2.
    void montapreview();
    // The colours of a control code's marker in the preview: its box and name, and its inside.
    static constexpr QRgb kCorDoMarcador = 0xFFFFD600;
    static constexpr QRgb kFundoDoMarcador = 0xFF003C00;

    bool primeiraativacao = false;
    const QImage& superficie() const;
    QTimer& tempo() { return tempo_; }

    // operacoes::Janela
    int linhaSelecionada() const override;
    void mostraTraducao(const std::string& texto) override;
    void limpaLista() override;
    void acrescentaLinhas(std::vector<std::u16string> linhas) override;
    void trocaLinha(int linha, const std::u16string& texto) override;
    void selecionaLinha(int linha) override;
    void preparaLista() override;
    std::string textoDaEdicao() const override;
    void defineStatus(const std::string& texto) override;
    void habilitaGravacao() override;
    void mostraConclusao() override;
    void cursorOcupado(bool ocupado) override;
    std::optional<std::string> escolheImagem(const std::string& filtro) override;
    bool confirma(const std::string& titulo, const std::string& texto) override;
    void avisa(const std::string& titulo, const std::string& texto) override;

protected:
    bool event(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void FormCreate();
    void FormDestroy();
    void constroiBarra();
    void constroiListaEEdicao();
    void constroiPrevia();
    void constroiLegendaEStatus();
    // Runs a handler through the application's default handler.
    void protegido(const std::function<void()>& acao);
    void primeiraAtivacao();
    void defineTextoDaEdicao(const std::string& texto);
    int orcamento() const;
    // A control code's marker in the preview: its text in a box, the line's height `h`.
    void desenhaMarcador(QPainter& pintor, const previa::Marca& marca, int h) const;
    // A row's tooltip: its slot's Offset, Tipo and Tamanho, and its file when the image has
    // a file system.
    QString dicaDaLinha(int linha) const;

    catalogo::Catalogo& catalogo_;
    TForm2* form2_ = nullptr;
    TForm3* form3_ = nullptr;
    std::unique_ptr<operacoes::Operacoes> operacoes_;
    bool ativado_ = false;
    bool selecionandoPorCodigo_ = false;
    int fonteDaLista_ = -1;
    int cursoresOcupados_ = 0;
    std::optional<disco::Mapa> arquivos_;  // of the image opened last
    std::map<std::int64_t, std::size_t> ponteiros_;  // the catalogue's pointers of each slot
    QImage fundo_;
    QFont fontePrevia_;
    QFont fonteDoMarcador_;  // a code's marker in the preview: about half a cell wide
    QPixmap botoes_[4];  // in the order of previa::Botao
    QTimer tempo_;

    QFrame* barramenu;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QToolButton* SpeedButton7;
    QListView* lista;
    ModeloDaLista* modelo_;
    CampoDeTraducao* txtedit;
    Superficie* visualiza;
    QLabel* Label2;
    QLabel* menstrad;
    QStatusBar* StatusBar1;
};
