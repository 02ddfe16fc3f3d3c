#include "lista.h"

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
