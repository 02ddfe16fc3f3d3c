#include "lista.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

int ModeloDaLista::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

QVariant ModeloDaLista::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= rowCount()) return {};
    if (papel == Qt::ToolTipRole) return dica ? QVariant(dica(indice.row())) : QVariant();
    if (papel != Qt::DisplayRole && papel != Qt::AccessibleTextRole) return {};
    // A row shows its text up to its first U+0000, as a list box of null-terminated strings
    // does; the row keeps every character it was given.
    std::u16string_view texto = linha(indice.row());
    texto = texto.substr(0, texto.find(u'\0'));
    return QString::fromUtf16(texto.data(), static_cast<qsizetype>(texto.size()));
}

namespace {
constexpr std::size_t kCaracteresPorBloco = 1 << 20;
}

std::u16string_view ModeloDaLista::linha(int linha) const {
    const Linha& l = linhas_[static_cast<std::size_t>(linha)];
    return {blocos_[l.bloco].data() + l.inicio, l.tamanho};
}

ModeloDaLista::Linha ModeloDaLista::guarda(std::u16string_view texto) {
    if (blocos_.empty() || blocos_.back().size() + texto.size() > blocos_.back().capacity()) {
        blocos_.emplace_back();
        blocos_.back().reserve(std::max(kCaracteresPorBloco, texto.size()));
    }
    std::vector<char16_t>& bloco = blocos_.back();
    const Linha l{static_cast<std::uint32_t>(blocos_.size() - 1),
                  static_cast<std::uint32_t>(bloco.size()),
                  static_cast<std::uint32_t>(texto.size())};
    bloco.insert(bloco.end(), texto.begin(), texto.end());
    return l;
}

void ModeloDaLista::limpa() {
    beginResetModel();
    std::vector<Linha>().swap(linhas_);
    std::vector<std::vector<char16_t>>().swap(blocos_);
    endResetModel();
}

void ModeloDaLista::acrescenta(std::vector<std::u16string> linhas) {
    if (linhas.empty()) return;
    const int primeira = rowCount();
    beginInsertRows(QModelIndex(), primeira, primeira + static_cast<int>(linhas.size()) - 1);
    for (const std::u16string& texto : linhas)
        linhas_.push_back(guarda(texto));
    endInsertRows();
}

void ModeloDaLista::troca(int linha, const std::u16string& texto) {
    if (linha < 0 || linha >= rowCount()) return;
    // The new text goes after the others; the old characters stay unused until the list is
    // rebuilt.
    linhas_[static_cast<std::size_t>(linha)] = guarda(texto);
    const QModelIndex indice = index(linha);
    emit dataChanged(indice, indice);
}

QItemSelectionModel::SelectionFlags ListaDeEscolhaUnica::selectionCommand(const QModelIndex& indice,
                                                                          const QEvent*) const {
    if (!indice.isValid()) return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

namespace {

// Where the display font draws kana (the decoder moves them there).
bool kana(QChar c) {
    return c.unicode() >= 0x0104 && c.unicode() <= 0x01AC;
}

// Every character a row can show, for the room their ink takes.
const QString& amostraDasLinhas() {
    static const QString amostra = [] {
        QString s;
        for (char16_t c = 0x21; c <= 0x01AC; ++c)
            if (QChar(c).isPrint() && c != 0x00AD) s += QChar(c);
        return s;
    }();
    return amostra;
}

// The ink of every character a row can show in `fonte`, about its baseline.
QRect tintaDasLinhas(const QFont& fonte) {
    return QFontMetrics(fonte).tightBoundingRect(amostraDasLinhas());
}

// The gap between a row's edge and its text, as the style leaves it.
int margem(const QWidget* vista) {
    const QStyle* estilo = vista ? vista->style() : QApplication::style();
    return estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1;
}

}  // namespace

DesenhoDasLinhas::DesenhoDasLinhas(const QFont& daLinhaEscolhida, QObject* pai)
    : QStyledItemDelegate(pai), escolhida_(daLinhaEscolhida) {}

QFont DesenhoDasLinhas::fonteQueCabe(const QString& face) {
    // The display face has ASCII and the kana only; the accents come from the next family.
    // Naming it (the program's own stand-in face, always installed with it) keeps the row's ink,
    // and so the size chosen, the same on every machine, whatever other faces it has.
    QFont fonte;
    fonte.setFamilies({face, QStringLiteral("Liberation Sans")});
    for (int pixels = 19; pixels > 6; --pixels) {  // 19 pixels: 14 points
        fonte.setPixelSize(pixels);
        if (tintaDasLinhas(fonte).height() <= kAltura) break;
    }
    return fonte;
}

std::vector<DesenhoDasLinhas::Trecho> DesenhoDasLinhas::trechos(const QString& texto,
                                                                const QFont& daLista,
                                                                bool escolhida) const {
    if (!escolhida) return {{texto, daLista}};
    std::vector<Trecho> lista;
    for (qsizetype i = 0; i < texto.size();) {
        const bool ehKana = kana(texto[i]);
        qsizetype fim = i + 1;
        while (fim < texto.size() && kana(texto[fim]) == ehKana)
            ++fim;
        lista.push_back({texto.mid(i, fim - i), ehKana ? daLista : escolhida_});
        i = fim;
    }
    return lista;
}

QRect DesenhoDasLinhas::tinta(const QFont& fonte) const {
    const QString chave = fonte.key();
    if (const auto achada = tintas_.constFind(chave); achada != tintas_.constEnd()) return *achada;
    return tintas_[chave] = tintaDasLinhas(fonte);
}

void DesenhoDasLinhas::paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
                             const QModelIndex& indice) const {
    QStyleOptionViewItem item = opcao;
    initStyleOption(&item, indice);
    const QString texto = item.text;
    // The style draws the row's background and its selection across the whole row, as a list
    // box does; the text is drawn here.
    item.text.clear();
    item.showDecorationSelected = true;
    const QWidget* vista = item.widget;
    QStyle* estilo = vista ? vista->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &item, pintor, vista);
    if (texto.isEmpty()) return;

    const bool escolhida = item.state & QStyle::State_Selected;
    const std::vector<Trecho> partes = trechos(texto, item.font, escolhida);
    // One baseline for the row, that puts the ink of all its fonts inside it.
    QRect alcance;
    for (const Trecho& t : partes)
        alcance |= tinta(t.fonte);
    const int base = item.rect.top() + (kAltura - alcance.height()) / 2 - alcance.top();
    const QPalette::ColorGroup grupo = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Active
                                                                             : QPalette::Inactive;
    pintor->save();
    pintor->setPen(
        item.palette.color(grupo, escolhida ? QPalette::HighlightedText : QPalette::Text));
    qreal x = item.rect.left() + margem(vista);
    for (const Trecho& t : partes) {
        pintor->setFont(t.fonte);
        pintor->drawText(QPointF(x, base), t.texto);
        x += QFontMetricsF(t.fonte).horizontalAdvance(t.texto);
    }
    pintor->restore();
}

QSize DesenhoDasLinhas::sizeHint(const QStyleOptionViewItem& opcao,
                                 const QModelIndex& indice) const {
    QStyleOptionViewItem item = opcao;
    initStyleOption(&item, indice);
    return {QFontMetrics(item.font).horizontalAdvance(item.text) + 2 * margem(item.widget),
            kAltura};
}
