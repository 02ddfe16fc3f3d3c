#include "lista.h"

int ModeloDaLista::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

QVariant ModeloDaLista::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= rowCount() || (papel != Qt::DisplayRole && papel != Qt::AccessibleTextRole))
        return {};
    const std::u16string& texto = linha(indice.row());
    return QString::fromUtf16(texto.data(), static_cast<qsizetype>(texto.size()));
}

void ModeloDaLista::limpa() {
    beginResetModel();
    linhas_.clear();
    linhas_.shrink_to_fit();
    endResetModel();
}

void ModeloDaLista::acrescenta(std::vector<std::u16string> linhas) {
    if (linhas.empty()) return;
    const int primeira = rowCount();
    beginInsertRows(QModelIndex(), primeira, primeira + static_cast<int>(linhas.size()) - 1);
    if (linhas_.empty())
        linhas_ = std::move(linhas);
    else
        linhas_.insert(linhas_.end(), std::make_move_iterator(linhas.begin()), std::make_move_iterator(linhas.end()));
    endInsertRows();
}

void ModeloDaLista::troca(int linha, const std::u16string& texto) {
    if (linha < 0 || linha >= rowCount()) return;
    linhas_[static_cast<std::size_t>(linha)] = texto;
    const QModelIndex indice = index(linha);
    emit dataChanged(indice, indice);
}
