/*
 * Builds the main window in code and links what the user does to the operations and the catalogue.
 * Clicks and row choices go through protegido to operacoes_, which is given this window and
 * answers through the methods at the end: filling the list, setting the text, showing notices.
 * Typing takes another path: a text change redraws the preview, puts the bytes left into Label2
 * and hands the text to the catalogue, while the key filter reads that number back from the label.
 * The selecionandoPorCodigo_ flag keeps selections made by code from counting as clicks.
 * defineDialogos has to run before the window is shown, because the handlers and the first
 * activation use what it sets.
 */
#include "Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QGlyphRun>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QRawFont>
#include <QStatusBar>
#include <QToolButton>

#include "Unit2.h"
#include "Unit3.h"
#include "aplicacao.h"
#include "base/mensagens.h"
#include "base/cp1252.h"
#include "campo.h"
#include "catalogo/ponteiros.h"
#include "disco/imagem.h"
#include "filtro.h"
#include "imagens.h"
#include "lista.h"
#include "previa.h"
#include "superficie.h"
#include "texto/codec.h"
#include "visual.h"

namespace {

constexpr int kIntervaloDaConclusao = 1500;  // ms the completion notice stays
const QString kArquivoDaFonte = QStringLiteral("kofana.let");
// preparaLista asks for this family by name, after FormCreate has registered the font file with
// Qt.
const QString kFaceDaLista = QStringLiteral("Zembra Font");

QFont fonteDosTitulos() {
    return aplicacao::fonte(QStringLiteral("Tahoma"), 13, true);
}

}  // namespace

TForm1::TForm1(catalogo::Catalogo& catalogo) : catalogo_(catalogo) {
    setObjectName(QStringLiteral("Form1"));
    visual::aplicaJanela(this, QStringLiteral("Remendo"), 725, 550);
    constroiBarra();
    constroiListaEEdicao();
    constroiPrevia();
    constroiLegendaEStatus();
    // Both widgets must exist by now. Qt's default tab order is the order of creation, which would
    // put the list before the edit field.
    setTabOrder(txtedit, lista);

    tempo_.setObjectName(QStringLiteral("tempo"));
    tempo_.setInterval(kIntervaloDaConclusao);
    connect(&tempo_, &QTimer::timeout, this, [this] { tempoTimer(); });

    protegido([this] { catalogo_.abreTextos(); });
    protegido([this] { catalogo_.abreConfig(); });
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
}

// Second step of construction: the options dialog needs a finished window and the operations need
// that dialog, so main creates the three in turn and joins them here. The dialogs live on main's
// stack and the window only borrows the pointers.
void TForm1::defineDialogos(TForm2* sobre, TForm3* opcoes) {
    form2_ = sobre;
    form3_ = opcoes;
    operacoes_ = std::make_unique<operacoes::Operacoes>(catalogo_, *form3_, *this);
}

// --- building the window --------------------------------------------------------------------

void TForm1::constroiBarra() {
    barramenu = new QFrame(this);
    barramenu->setObjectName(QStringLiteral("barramenu"));
    barramenu->setFrameStyle(QFrame::Panel | QFrame::Raised);
    barramenu->setLineWidth(1);
    barramenu->setGeometry(5, 0, 713, 45);
    // One connection serves each button, since the handler comes in as a member pointer. The
    // captions are read as UTF-8 because some have accents: read as Latin-1, "Opções" would show
    // two characters for each accented letter.
    const auto botao = [this](const char* nome, const char* legenda, const QImage& figura,
                              int esquerda, int largura, void (TForm1::*clique)()) {
        QToolButton* b =
            visual::botaoRapido(barramenu, QString::fromLatin1(nome), QString::fromUtf8(legenda),
                                figura, QRect(esquerda, 4, largura, 37));
        connect(b, &QToolButton::clicked, this, [this, clique] { (this->*clique)(); });
        return b;
    };
    SpeedButton6 =
        botao("SpeedButton6", "Abir ISO", imagens::abrir(), 8, 65, &TForm1::SpeedButton6Click);
    SpeedButton5 =
        botao("SpeedButton5", "Opções", imagens::opcoes(), 80, 57, &TForm1::SpeedButton5Click);
    SpeedButton4 = botao("SpeedButton4", "Traduz Tudo", imagens::traduzTudo(), 144, 89,
                         &TForm1::SpeedButton4Click);
    SpeedButton3 = botao("SpeedButton3", "Traduz Este", imagens::traduzEste(), 240, 89,
                         &TForm1::SpeedButton3Click);
    SpeedButton7 = botao("SpeedButton7", "Voltar ao Original", imagens::voltar(), 336, 113,
                         &TForm1::SpeedButton7Click);
    SpeedButton2 =
        botao("SpeedButton2", "Sobre", imagens::sobre(), 456, 49, &TForm1::SpeedButton2Click);
    SpeedButton1 =
        botao("SpeedButton1", "Sair", imagens::sair(), 513, 40, &TForm1::SpeedButton1Click);
    // Disabled until habilitaGravacao turns on the same three.
    for (QToolButton* b : {SpeedButton4, SpeedButton3, SpeedButton7})
        b->setEnabled(false);
}

void TForm1::constroiListaEEdicao() {
    visual::rotulo(this, QStringLiteral("Label1"), QStringLiteral("Texto Original"),
                   QRect(5, 48, 713, 16), fonteDosTitulos(), aplicacao::kVerdeClaro,
                   aplicacao::kVerde, true);
    modelo_ = new ModeloDaLista(this);
    modelo_->acrescenta({std::u16string()});  // one empty row until an image is opened
    lista = new ListaDeEscolhaUnica(this);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setAccessibleName(QStringLiteral("Textos da ISO"));
    lista->setAccessibleDescription(QStringLiteral("O texto que cada espaço da ISO guarda agora"));
    lista->setModel(modelo_);
    lista->setItemDelegate(
        new DesenhoDasLinhas(aplicacao::fonte(QStringLiteral("MS Sans Serif"), 11), lista));
    modelo_->dica = [this](int linha) { return dicaDaLinha(linha); };
    // Qt measures one row and takes its size for all, which spares measuring a long list. This
    // holds only while the delegate gives every row the same size.
    lista->setUniformItemSizes(true);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lista->viewport()->setCursor(Qt::PointingHandCursor);
    lista->setGeometry(5, 64, 713, 177);
    // Off while the list holds just its empty row; preparaLista turns it on.
    lista->setEnabled(false);
    // setModel creates the selection model, so this connection must come after it. The signal also
    // follows moves by keyboard, which therefore count as clicks. The row test skips the change
    // that leaves nothing selected.
    connect(lista->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selecionandoPorCodigo_ && linhaSelecionada() >= 0) listaClick();
    });

    visual::rotulo(this, QStringLiteral("Label5"), QStringLiteral("Tradução"),
                   QRect(5, 248, 713, 16), fonteDosTitulos(), aplicacao::kVerdeClaro,
                   aplicacao::kVerde, true);
    txtedit = new CampoDeTraducao(this);
    txtedit->setObjectName(QStringLiteral("txtedit"));
    txtedit->setAccessibleName(QStringLiteral("Tradução"));
    txtedit->setAccessibleDescription(QStringLiteral("A tradução do texto escolhido na lista"));
    txtedit->setFont(aplicacao::fonte(QStringLiteral("Tahoma"), 16, true));
    txtedit->setGeometry(5, 264, 713, 41);
    txtedit->filtro = [this](char tecla) { return txteditKeyPress(tecla); };
    connect(txtedit, &QPlainTextEdit::textChanged, this, [this] { txteditChange(); });
}

void TForm1::constroiPrevia() {
    visual::figura(this, QStringLiteral("Image2"), imagens::faixaPreview(), QRect(7, 318, 17, 209),
                   false);
    // fundo_ stays clean, because montapreview paints it over the earlier preview to erase it; the
    // surface below draws on a copy of its own.
    fundo_ = imagens::fundoDaPrevia();
    fontePrevia_ = aplicacao::fonte(QStringLiteral("Courier New"), 13, true);
    {
        const QFontMetrics medidas(fontePrevia_);
        // Half a preview cell, so that two marker letters take no more width than one preview
        // character.
        const int meiaCelula = medidas.horizontalAdvance(QLatin1Char('O')) / 2;
        fonteDoMarcador_ = fontePrevia_;
        fonteDoMarcador_.setBold(false);
        // Takes the largest size whose "O" fits in half a cell. With a height of 16 and an "O" 8
        // wide, the search starts at 16 * 2 / 3 = 10 and goes down until the letter is at most 4
        // wide. If none fits, the last size tried, 6, stays.
        for (int tamanho = medidas.height() * 2 / 3; tamanho > 5; --tamanho) {
            fonteDoMarcador_.setPixelSize(tamanho);
            if (QFontMetrics(fonteDoMarcador_).horizontalAdvance(QLatin1Char('O')) <= meiaCelula)
                break;
        }
    }
    visualiza = new Superficie(this, fundo_.copy());
    visualiza->setObjectName(QStringLiteral("visualiza"));
    visualiza->setGeometry(24, 317, 365, 210);
    visualiza->setAccessibleName(QStringLiteral("Prévia"));
    visualiza->setAccessibleDescription(QStringLiteral("A tradução como o jogo a mostra"));
    visual::figura(this, QStringLiteral("apaga"), fundo_, QRect(8, 104, 365, 210), false)->hide();

    Label2 = visual::rotulo(this, QStringLiteral("Label2"), QStringLiteral("000"),
                            QRect(557, 304, 36, 17), fonteDosTitulos(), aplicacao::kAmarelo,
                            aplicacao::kVerde, true);
    visual::rotulo(this, QStringLiteral("Label3"), QStringLiteral("Bytes Restantes"),
                   QRect(605, 304, 108, 16), fonteDosTitulos(), aplicacao::kVerde, QColor(), false);

    const std::pair<const char*, QImage> botoes[] = {{"graficoc", imagens::botaoCirculo()},
                                                     {"graficot", imagens::botaoTriangulo()},
                                                     {"graficox", imagens::botaoXis()},
                                                     {"graficoq", imagens::botaoQuadrado()}};
    int esquerda = 400;
    for (const auto& [nome, imagem] : botoes) {
        visual::figura(this, QString::fromLatin1(nome), imagem, QRect(esquerda, 304, 18, 18), true)
            ->hide();
        esquerda += 16;
    }
    // The order here is a contract: montapreview uses the numeric value of marca.botao as the
    // index, so moving an entry, or a value of that enumeration, would draw the wrong button.
    botoes_[0] = aplicacao::transparente(imagens::botaoQuadrado());
    botoes_[1] = aplicacao::transparente(imagens::botaoTriangulo());
    botoes_[2] = aplicacao::transparente(imagens::botaoCirculo());
    botoes_[3] = aplicacao::transparente(imagens::botaoXis());
}

void TForm1::constroiLegendaEStatus() {
    menstrad = visual::rotulo(this, QStringLiteral("menstrad"),
                              QStringLiteral("Tradução Concluída"), QRect(398, 323, 321, 19),
                              aplicacao::fonte(QStringLiteral("Tahoma"), 15, true),
                              aplicacao::kVerde, aplicacao::kAmarelo, true);
    menstrad->hide();
    visual::rotulo(this, QStringLiteral("Label4"), QStringLiteral("Legenda"),
                   QRect(400, 344, 318, 16), fonteDosTitulos(), aplicacao::kVerdeClaro,
                   aplicacao::kVerde, true);
    auto* moldura = new QFrame(this);
    moldura->setObjectName(QStringLiteral("Shape1"));
    moldura->setGeometry(400, 360, 318, 167);
    // The selector matches the object name set above, so the two must change together; it also
    // keeps the border from spreading to other widgets.
    moldura->setStyleSheet(QStringLiteral(
        "#Shape1 { background: rgb(198, 232, 213); border: 3px solid rgb(0, 128, 0); }"));
    // Created after Shape1 because sibling widgets stack in order of creation: the other way
    // round, the filled frame would cover the legend.
    QLabel* legenda = visual::figura(this, QStringLiteral("Image1"), imagens::legenda(),
                                     QRect(433, 367, 254, 153), true);
    legenda->setAccessibleName(
        QStringLiteral("Legenda: Á triângulo, Ó círculo, É xis, Ç quadrado; "
                       "# Enter, * Enter 2x, @ Espaço 3x"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // 529 + 21 = 550, the height given to aplicaJanela, so the bar lies along the bottom edge. A
    // change to the window's size has to be repeated here.
    StatusBar1->setGeometry(0, 529, 725, 21);
    QPalette paleta = StatusBar1->palette();
    paleta.setColor(QPalette::Window, QColor(212, 208, 200));
    StatusBar1->setPalette(paleta);
    StatusBar1->setAutoFillBackground(true);
    // The status bar draws its message itself: its accessible name follows the message.
    connect(StatusBar1, &QStatusBar::messageChanged, StatusBar1,
            [this](const QString& mensagem) { StatusBar1->setAccessibleName(mensagem); });
    // Comes after the connection so that this first message sets the accessible name too.
    StatusBar1->showMessage(QStringLiteral("Nenhuma ISO Carregada."));
}

// --- start, activation, end -----------------------------------------------------------------

void TForm1::FormCreate() {
    // The display font ships with the program; without it the list falls back silently.
    const QString caminho = aplicacao::arquivoDeDados(kArquivoDaFonte);
    // Qt also returns -1 when it cannot load a font, so one value covers both the missing and the
    // unreadable file, and FormDestroy has nothing to remove in either case.
    fonteDaLista_ = caminho.isEmpty() ? -1 : QFontDatabase::addApplicationFont(caminho);
    primeiraativacao = true;
}

void TForm1::FormDestroy() {
    if (fonteDaLista_ >= 0) QFontDatabase::removeApplicationFont(fonteDaLista_);
    // Makes a second call harmless: the font is removed once only.
    fonteDaLista_ = -1;
}

bool TForm1::event(QEvent* evento) {
    // Qt sends this event each time the window becomes active; primeiraAtivacao lets only the
    // first one through.
    if (evento->type() == QEvent::WindowActivate) primeiraAtivacao();
    return QWidget::event(evento);
}

void TForm1::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Once activated, a later showing neither centres the window again nor takes the focus back to
    // the edit field.
    if (ativado_) return;
    visual::centraNaTela(this);
    txtedit->setFocus();
    // Where no window manager hands the window the focus (a bare X server, focus-stealing
    // prevention), the first showing stands for the first activation.
    QTimer::singleShot(0, this, [this] { primeiraAtivacao(); });
}

// Reached both from the activation event and from the timer in showEvent, whichever comes first.
// The flag goes up before the work, so an activation that arrives while FormActivate is still
// running does not start it again. If the action fails, it is not tried a second time.
void TForm1::primeiraAtivacao() {
    if (ativado_) return;
    ativado_ = true;
    protegido([this] { FormActivate(); });
}

void TForm1::FormActivate() {
    // Replaces the geometry given at construction. The width comes from the frame, window borders
    // included: a frame 725 wide gives a bar of 717.
    barramenu->setGeometry(0, 0, frameGeometry().width() - 8, barramenu->height());
    if (primeiraativacao) catalogo_.carregaconfig(*form3_, primeiraativacao);
}

void TForm1::closeEvent(QCloseEvent* evento) {
    // A close request from the system ends the program as "Sair" does.
    evento->accept();
}

// Nothing is returned, so an action delivers its result through a captured variable, which must
// already hold the value wanted for the case where the action does not finish; txteditKeyPress
// does this.
void TForm1::protegido(const std::function<void()>& acao) {
    aplicacao::executaProtegido(this, acao);
}

// --- handlers -------------------------------------------------------------------------------

void TForm1::SpeedButton1Click() {
    // By Qt's default, closing the last visible window ends the event loop, and with it main.
    close();
}
void TForm1::SpeedButton2Click() {
    aplicacao::dialogos().exibeModal(form2_);
}
void TForm1::SpeedButton5Click() {
    aplicacao::dialogos().exibeModal(form3_);
}
void TForm1::SpeedButton3Click() {
    protegido([this] { operacoes_->traduzEste(); });
}
void TForm1::SpeedButton4Click() {
    protegido([this] { operacoes_->traduzTudo(); });
}
void TForm1::SpeedButton6Click() {
    protegido([this] {
        if (!operacoes_->abreIso()) return;  // the list and its tooltips stay as they were
        // The image's files and the catalogue's pointers, once, for the rows' tooltips; a tree
        // that cannot be walked is told once, here.
        arquivos_ = disco::mapaDe(
            funcoes::arqiso.nome(),
            [this](const std::string& aviso) {
                avisa(std::string(mensagens::kTituloDosArquivos), aviso);
            },
            mensagens::kSemNomesNaLista);
        // Counts how many pointer records share an offset: records at 100, 100 and 240 give 100 ->
        // 2 and 240 -> 1. Without the clear, opening a second image would add to the counts of the
        // first.
        ponteiros_.clear();
        for (const ponteiros::Registro& p : ponteiros::lista(catalogo_.ADOQuery1().arquivo()))
            ++ponteiros_[p.offset];
    });
}

// Takes the list row as the record index, so the rows must stay in the order of the query's
// records. The first line needs only the catalogue; the file and the pointer count are added when
// known.
QString TForm1::dicaDaLinha(int linha) const {
    const catalogo::Consulta& tabela = catalogo_.ADOQuery1();
    // Integers become decimal text and strings pass as they are. An absent value, or one of
    // another type, gives an empty string.
    const auto campo = [&](const char* nome) {
        const auto valor = tabela.valorEm(static_cast<std::size_t>(linha), nome);
        if (!valor) return QString();
        if (const auto* n = std::get_if<std::int64_t>(&*valor)) return QString::number(*n);
        if (const auto* t = std::get_if<std::string>(&*valor)) return QString::fromStdString(*t);
        return QString();
    };
    const QString offset = campo("Offset");
    // A row without a record behind it, such as the empty one shown before an image is opened,
    // gets no tooltip.
    if (offset.isEmpty()) return {};
    QString dica = QStringLiteral("Offset %1 · Tipo %2 · Tamanho %3")
                       .arg(offset, campo("Tipo"), campo("Tamanho"));
    bool numero = false;
    // When the conversion fails, posicao is 0, which could be taken for a real offset. The flag
    // keeps both lookups below from using it.
    const std::int64_t posicao = offset.toLongLong(&numero);
    if (arquivos_ && numero) {
        const disco::Mapa::Lugar lugar = arquivos_->doEspaco(posicao);
        if (lugar.arquivo)
            dica += QStringLiteral("\nArquivo %1, deslocamento %2")
                        .arg(QString::fromStdString(lugar.arquivo->caminho))
                        .arg(lugar.deslocamento);
    }
    // The map holds only offsets with at least one pointer, so the others get no line instead of a
    // count of zero.
    if (const auto p = numero ? ponteiros_.find(posicao) : ponteiros_.end(); p != ponteiros_.end())
        dica += QStringLiteral("\n%1 ponteiro(s)").arg(p->second);
    return dica;
}
void TForm1::SpeedButton7Click() {
    protegido([this] { operacoes_->voltaOriginal(); });
}
void TForm1::listaClick() {
    protegido([this] { operacoes_->escolheLinha(); });
}

// Runs for text set by code as well as for typing. With no row selected the catalogue receives -1
// as the row.
void TForm1::txteditChange() {
    protegido([this] {
        montapreview();
        catalogo_.guardaEdicao(textoDaEdicao(), form3_->guardaEdicoes(), linhaSelecionada());
    });
}

// The budget passed on is the one from the last preview, before this key takes effect. The type
// comes through a function, so the query is read only if the filter asks for it. The result starts
// at 0, which is what the field gets if the action does not finish.
char TForm1::txteditKeyPress(char tecla) {
    char resultado = 0;
    protegido([&] {
        resultado = filtro::txteditKeyPress(tecla, orcamento(), [this] {
            return catalogo_.ADOQuery1().campo("Tipo").comoNumero();
        });
    });
    return resultado;
}

// A QTimer repeats by default, so the stop is what makes the notice end once. It also lets
// mostraConclusao start the timer again, as that tests isActive.
void TForm1::tempoTimer() {
    menstrad->hide();
    tempo_.stop();
}

const QImage& TForm1::superficie() const {
    return visualiza->imagem();
}

// The label's text is the stored value: montapreview writes it and this reads it back, so the
// label must hold a plain number. The initial "000" reads as 0, as does text that is not a number.
// The result can be negative.
int TForm1::orcamento() const {
    return Label2->text().toInt();
}

// Draws the code in a box one pixel inside its cell on each side, so that neighbouring markers do
// not touch. A cell 16 wide and 15 high gives a box of 14 by 13.
void TForm1::desenhaMarcador(QPainter& pintor, const previa::Marca& marca, int h) const {
    const QRect caixa(marca.x + 1, marca.y + 1, marca.largura - 2, h - 2);
    pintor.save();
    pintor.setPen(QColor(kCorDoMarcador));
    pintor.setBrush(QColor(kFundoDoMarcador));
    pintor.drawRect(caixa.adjusted(0, 0, -1, -1));  // a pen of 1 draws past the right and bottom
    pintor.setFont(fonteDoMarcador_);
    // Keeps long text off the border. The restore below has to undo this clip along with the pen,
    // or the rest of the preview would be cut to this box.
    pintor.setClipRect(caixa.adjusted(1, 1, -1, -1));
    pintor.drawText(caixa, Qt::AlignCenter, QString::fromLatin1(marca.texto.data(), static_cast<qsizetype>(marca.texto.size())));
    pintor.restore();
}

void TForm1::montapreview() {
    const std::string texto = textoDaEdicao();
    {
        // The block around the painter ends it before update() asks for the surface to be
        // repainted from the same image.
        QPainter pintor(&visualiza->imagem());
        pintor.drawImage(0, 0, fundo_);  // erases the previous preview
        pintor.setFont(fontePrevia_);
        pintor.setPen(QColor(255, 255, 255));
        const QFontMetrics medidas = pintor.fontMetrics();
        const int h =
            medidas.size(Qt::TextSingleLine, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")).height();
        // The font is meant to be fixed-width, so the width of one letter serves as the cell for
        // every character.
        const int w = medidas.horizontalAdvance(QLatin1Char('O'));
        // The characters go out as glyph runs, each cut where a button picture is drawn, so that
        // what is drawn later still lies on top.
        const QRawFont bruta = QRawFont::fromFont(fontePrevia_);
        // These two lists grow and empty together: character n is drawn at position n.
        // glyphIndexesForString does no shaping and gives one glyph per character here, so the
        // counts match.
        QString caracteres;
        QList<QPointF> posicoes;
        const auto desenhaPendentes = [&] {
            if (caracteres.isEmpty()) return;
            QGlyphRun corrida;
            corrida.setRawFont(bruta);
            corrida.setGlyphIndexes(bruta.glyphIndexesForString(caracteres));
            corrida.setPositions(posicoes);
            // Glyph positions lie on the baseline while marca.y is the top of the line, hence the
            // shift by the ascent: with an ascent of 12, a line starting at y 15 is drawn at 27.
            pintor.drawGlyphRun(QPointF(0, medidas.ascent()), corrida);
            caracteres.clear();
            posicoes.clear();
        };
        const funcoes::CodigosDeControle& codigos = catalogo_.tabelas().codigos;
        // The type is asked of the catalogue only when the control code table is active; otherwise
        // the layout gets 0.
        const std::uint8_t tipo = codigos.ativa() ? catalogo_.tipoIgualA1() : 0;
        for (const previa::Marca& marca : previa::dispoe(texto, w, h, codigos, tipo)) {
            switch (marca.especie) {
                case previa::Especie::Botao:
                    desenhaPendentes();
                    pintor.drawPixmap(marca.x, marca.y, botoes_[static_cast<int>(marca.botao)]);
                    break;
                case previa::Especie::Codigo:
                    desenhaPendentes();
                    desenhaMarcador(pintor, marca, h);
                    break;
                case previa::Especie::Caractere:
                    // The cast matters for accents where char is signed: the byte 0xC1, "Á", would
                    // otherwise go on as -63 instead of 193.
                    caracteres +=
                        QChar(cp1252::paraUnicode(static_cast<unsigned char>(marca.caractere)));
                    posicoes.append(QPointF(marca.x, marca.y));
            }
        }
        // Characters after the last picture have nothing behind them to trigger their drawing;
        // without this call they would be lost, and so would a text with no pictures at all.
        desenhaPendentes();
    }
    visualiza->update();

    const catalogo::Consulta& tabela = catalogo_.ADOQuery1();
    if (tabela.ativa() && tabela.registros() == 0) {
        Label2->setText(QStringLiteral("0"));  // no slot to write into
        return;
    }
    // The slot's size less the bytes the text takes: 20 and 14 leave 6, 20 and 23 leave -3. The
    // negative value is shown as it is and tells how many bytes are over.
    const int tamanho = catalogo_.tamanhoAtual();
    Label2->setText(QString::number(tamanho - funcoes::contabytes(texto, catalogo_.tipoAtual(), catalogo_.tabelas())));
}

// --- the window as the operations see it ----------------------------------------------------

int TForm1::linhaSelecionada() const {
    const QModelIndexList selecionadas = lista->selectionModel()->selectedRows();
    // -1 stands for no selection; callers test for it or pass it on.
    return selecionadas.isEmpty() ? -1 : selecionadas.first().row();
}

void TForm1::defineTextoDaEdicao(const std::string& texto) {
    // Setting the same text again raises no change event, so the autosave does not run.
    txtedit->defineTexto(texto);
}

// The preview is redrawn explicitly because an unchanged text raises no event, yet the newly
// chosen row may have another size or type and so another budget. When the text does differ, the
// second drawing repeats the first.
void TForm1::mostraTraducao(const std::string& texto) {
    defineTextoDaEdicao(texto);
    montapreview();
}

void TForm1::limpaLista() {
    // Emptying the model can change the selection, and that must not be taken for a choice by the
    // user.
    selecionandoPorCodigo_ = true;
    modelo_->limpa();
    selecionandoPorCodigo_ = false;
}

void TForm1::acrescentaLinhas(std::vector<std::u16string> linhas) {
    modelo_->acrescenta(std::move(linhas));
}

void TForm1::trocaLinha(int linha, const std::u16string& texto) {
    modelo_->troca(linha, texto);
    lista->viewport()->update();
}

void TForm1::selecionaLinha(int linha) {
    // An index outside the list is ignored and the current selection stays.
    if (linha < 0 || linha >= modelo_->rowCount()) return;
    // The selection signal is delivered during the call below, so raising the flag just around it
    // is enough. Since listaClick does not run, the caller must do whatever else the new row calls
    // for.
    selecionandoPorCodigo_ = true;
    lista->selectionModel()->setCurrentIndex(modelo_->index(linha),
                                             QItemSelectionModel::ClearAndSelect);
    selecionandoPorCodigo_ = false;
}

void TForm1::preparaLista() {
    lista->setEnabled(true);
    lista->setFont(DesenhoDasLinhas::fonteQueCabe(kFaceDaLista));
}

std::string TForm1::textoDaEdicao() const {
    return txtedit->texto();
}

void TForm1::defineStatus(const std::string& texto) {
    StatusBar1->showMessage(aplicacao::deUtf8(texto));
}

void TForm1::habilitaGravacao() {
    for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton7})
        b->setEnabled(true);
}

void TForm1::mostraConclusao() {
    menstrad->show();
    if (!tempo_.isActive()) tempo_.start();  // a second write does not prolong the notice
}

// Qt stacks override cursors, so each one set needs its own restore. After two calls with true,
// one with false leaves the wait cursor on and a second removes it; the count makes a third do
// nothing, instead of removing a cursor set elsewhere.
void TForm1::cursorOcupado(bool ocupado) {
    if (ocupado) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++cursoresOcupados_;
    } else if (cursoresOcupados_ > 0) {
        QApplication::restoreOverrideCursor();
        --cursoresOcupados_;
    }
}

std::optional<std::string> TForm1::escolheImagem(const std::string& filtro) {
    const std::optional<QString> nome =
        aplicacao::dialogos().escolheArquivo(this, aplicacao::deUtf8(filtro));
    if (!nome) return std::nullopt;
    // The name leaves in the system's file name encoding, fit for opening the file, and not
    // necessarily in the UTF-8 that defineStatus and avisa expect. A cancelled choice has already
    // returned an empty optional.
    return QFile::encodeName(*nome).toStdString();
}

// Title and text must be UTF-8, as in confirma.
void TForm1::avisa(const std::string& titulo, const std::string& texto) {
    aplicacao::dialogos().avisa(this, aplicacao::deUtf8(titulo), aplicacao::deUtf8(texto));
}

bool TForm1::confirma(const std::string& titulo, const std::string& texto) {
    return aplicacao::dialogos().pergunta(this, aplicacao::deUtf8(titulo),
                                          aplicacao::deUtf8(texto));
}
