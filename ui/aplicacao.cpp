/*
 * Gives the windows their modal dialogs, text conversions, fonts and picture masks. Callers reach
 * the dialogs through the one table that dialogos() returns, and executaProtegido sends a caught
 * error to that table's mostraErro. Bold fonts pass through a measurement of drawn ink, whose
 * answers are kept for the whole run. For that reason preparaAplicacao belongs after the
 * QApplication is created and before the first font is asked for: a face measured earlier would
 * keep the answer of whatever font stood in for it.
 */
#include "aplicacao.h"

#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTranslator>

#include <exception>
#include <map>

#include "base/cp1252.h"
#include "visual.h"

namespace aplicacao {
namespace {

void mostraErroReal(QWidget* pai, const QString& mensagem) {
    QMessageBox caixa(QMessageBox::Critical, QStringLiteral("Remendo"), mensagem, QMessageBox::Ok,
                      pai);
    visual::centraSobre(&caixa, pai);
    caixa.exec();
}

std::optional<QString> escolheArquivoReal(QWidget* pai, const QString& filtro) {
    // A typed name need not belong to an existing file: opening it then reports the error.
    QFileDialog dialogo(pai);
    // Qt's own dialog, in Portuguese (its dates too), wide enough for its columns.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    // QLocale() is the default locale, which preparaAplicacao sets to Brazilian Portuguese.
    dialogo.setLocale(QLocale());
    dialogo.resize(760, 460);
    visual::centraSobre(&dialogo, pai);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilter(filtro);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return std::nullopt;
    return dialogo.selectedFiles().first();
}

bool perguntaReal(QWidget* pai, const QString& titulo, const QString& texto) {
    // NoButton leaves the box empty, so that the two Portuguese buttons added below are its whole
    // choice.
    QMessageBox caixa(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, pai);
    QPushButton* sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    caixa.setDefaultButton(sim);
    visual::centraSobre(&caixa, pai);
    caixa.exec();
    // Escape counts as "no": Qt takes a lone NoRole button as the escape button, so the clicked
    // button is then not `sim`.
    return caixa.clickedButton() == sim;
}

void avisaReal(QWidget* pai, const QString& titulo, const QString& texto) {
    QMessageBox caixa(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, pai);
    visual::centraSobre(&caixa, pai);
    caixa.exec();
}

void carregaFonteSeExiste(const QString& caminho) {
    if (QFile::exists(caminho)) QFontDatabase::addApplicationFont(caminho);
}

}  // namespace

namespace {

// Whether a face's bold really draws heavier than its regular at this size: some free
// stand-ins carry a "Bold" face whose small sizes draw as the regular one.
bool desenhaNegrito(const QString& face, int pixels) {
    // One answer per face and size, since each measurement paints two images and reads every pixel
    // of them.
    static std::map<std::pair<QString, int>, bool> vistas;
    const auto chave = std::pair(face, pixels);
    if (const auto achada = vistas.find(chave); achada != vistas.end()) return achada->second;
    QFont regular(face), negrito(face);
    regular.setPixelSize(pixels);
    negrito.setPixelSize(pixels);
    negrito.setBold(true);
    const QString amostra = QStringLiteral("Traduz Tudo Bytes Restantes");
    // Bold must leave over 10% more ink than regular: against 5000, 5500 still fails and 5501
    // passes. The margin keeps small drawing differences from passing as a real bold.
    return vistas[chave] = tinta(amostra, negrito) * 10 > tinta(amostra, regular) * 11;
}

}  // namespace

long tinta(const QString& texto, const QFont& fonte) {
    // The 8 extra pixels leave 4 of white on each side for strokes that overhang their advance.
    QImage imagem(QFontMetrics(fonte).horizontalAdvance(texto) + 8, 40, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    pintor.setFont(fonte);
    pintor.setPen(Qt::black);
    pintor.drawText(4, 28, texto);
    pintor.end();
    long soma = 0;
    // A black pixel adds 255, a white one 0 and a smoothed edge something between, so thicker
    // strokes give a larger sum.
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            soma += 255 - qGray(imagem.pixel(x, y));
    return soma;
}

QFont fonte(const QString& face, int pixels, bool negrito) {
    // A bold caption is drawn bold: by the face asked for if its bold is real, by the
    // metric-compatible Liberation Sans otherwise.
    const QString usada =
        negrito && !desenhaNegrito(face, pixels) ? QStringLiteral("Liberation Sans") : face;
    QFont f(usada);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

// The table is built on the first call and returned by reference: a function assigned into it
// replaces that dialog for the whole program.
Dialogos& dialogos() {
    static Dialogos d{mostraErroReal, escolheArquivoReal, perguntaReal, avisaReal,
                      [](QDialog* dialogo) { dialogo->exec(); }};
    return d;
}

// What `acao` changed before it threw stays changed; nothing is rolled back here. The message is
// read as UTF-8.
void executaProtegido(QWidget* janela, const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        dialogos().mostraErro(janela, deUtf8(e.what()));
    }
}

QString deUtf8(const std::string& texto) {
    return QString::fromStdString(texto);
}
std::string paraUtf8(const QString& texto) {
    return texto.toStdString();
}

QString deCp1252(const std::string& texto) {
    const std::u16string utf16 = cp1252::paraUtf16(texto);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

std::string paraCp1252(const QString& texto) {
    // The view borrows the string's own buffer without copying, which is enough because it is
    // needed just for this call.
    return cp1252::deUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(texto.utf16()),
                                               static_cast<std::size_t>(texto.size())));
}

void preparaAplicacao() {
    // Wine's free Tahoma and MS Sans Serif, where Debian's fonts-wine put them (a folder
    // that fontconfig does not scan); Liberation's metric-compatible faces stand in otherwise.
    const QString wine = QStringLiteral("/usr/share/wine/fonts/");
    for (const char* arquivo : {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"})
        carregaFonteSeExiste(wine + QLatin1String(arquivo));
    // Qt turns to a substitute when the named family is missing, so a face loaded above still
    // wins.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The application object owns the translator, because installTranslator does not take
    // ownership and the translator must outlive this function. If loading fails, Qt's own texts
    // stay untranslated.
    auto* traducoes = new QTranslator(qApp);
    if (traducoes->load(QStringLiteral("qtbase_pt_BR"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traducoes);
}

QString arquivoDeDados(const QString& nome) {
    const QString aqui = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // The first folder that has the file wins, so a copy beside the executable hides an installed
    // one.
    for (const QString& pasta : {aqui, aqui + QStringLiteral(REMENDO_DADOS_RELATIVOS "/"),
                                 QStringLiteral(REMENDO_PASTA_DE_DADOS "/")})
        if (QFile::exists(pasta + nome)) return pasta + nome;
    return {};
}

QPixmap transparente(const QImage& imagem) {
    QPixmap pixmap = QPixmap::fromImage(imagem);
    // The image must not be empty, as this pixel has to exist. Every pixel of exactly this colour
    // drops out, inside the drawing as well as around it.
    const QRgb fundo = imagem.pixel(0, imagem.height() - 1);
    pixmap.setMask(QBitmap::fromImage(imagem.createMaskFromColor(fundo, Qt::MaskInColor)));
    return pixmap;
}

}  // namespace aplicacao
