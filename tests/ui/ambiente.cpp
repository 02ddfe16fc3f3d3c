/*
 * Builds a demo workspace in a temporary folder, opens the three windows over its catalogue and
 * replaces the shared dialog hooks with lambdas that take queued answers and record what would
 * have been shown. The hooks hold a pointer to this object, so they go in before the first window
 * is built and the previous set returns after the last window is gone.
 */
#include "ambiente.h"

#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QTest>

#include "aplicacao.h"
#include "trabalho/demo.h"

namespace teste {

Ambiente::Ambiente(const std::function<void(const std::filesystem::path&)>& ajusta) {
    demo::cria(pasta_.caminho());
    if (ajusta) ajusta(arquivoCatalogo());
    auto& d = aplicacao::dialogos();
    anteriores_ = d;
    d.mostraErro = [this](QWidget*, const QString& mensagem) { erros.push_back(mensagem); };
    d.escolheArquivo = [this](QWidget*, const QString&) {
        std::optional<QString> nome;
        // An empty queue yields the same nullopt as a queued cancellation.
        if (!arquivos.empty()) nome.swap(arquivos.front()), arquivos.pop_front();
        return nome;
    };
    d.pergunta = [this](QWidget*, const QString& titulo, const QString& texto) {
        perguntas.push_back({titulo, texto});
        // With no answer queued the reply is no.
        if (respostas.empty()) return false;
        const bool sim = respostas.front();
        respostas.pop_front();
        return sim;
    };
    d.avisa = [this](QWidget*, const QString& titulo, const QString& texto) {
        avisos.push_back({titulo, texto});
    };
    d.exibeModal = [this](QDialog* dialogo) { modais.push_back(dialogo); };

    catalogo = std::make_unique<catalogo::Catalogo>(arquivoCatalogo().string());
    form1 = std::make_unique<TForm1>(*catalogo);
    form2 = std::make_unique<TForm2>(form1.get());
    form3 = std::make_unique<TForm3>(*catalogo, *form1, form1.get());
    form1->defineDialogos(form2.get(), form3.get());
}

Ambiente::~Ambiente() {
    // Resetting the windows here, in reverse order of creation, keeps the recording hooks in place
    // until form1 is gone; left to the members' own destruction, the windows would outlive them.
    form3.reset();
    form2.reset();
    form1.reset();
    aplicacao::dialogos() = anteriores_;
}

void Ambiente::mostra() {
    form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(form1.get()));
    QTest::qWait(10);  // the first activation arrives from the event loop
}

void Ambiente::abreIso(const std::optional<std::string>& nome) {
    // Nullopt queues a cancellation, and an empty name stands for the demo's image.
    arquivos.push_back(nome ? std::optional<QString>(
                                  QString::fromStdString(nome->empty() ? imagem().string() : *nome))
                            : std::nullopt);
    form1->SpeedButton6Click();
}

void Ambiente::clicaNaLinha(int linha) {
    auto* lista = controle<QListView>("lista");
    const QModelIndex indice = lista->model()->index(linha, 0);
    lista->scrollTo(indice);
    QCoreApplication::processEvents();  // the view lays its rows out later
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(indice).center());
}

void guardaImagem(QWidget* janela, const QString& nome) {
    const QString pasta = QStringLiteral(REMENDO_PASTA_DE_IMAGENS);
    janela->grab().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png"));
}

}  // namespace teste
