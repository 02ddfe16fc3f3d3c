// The entry list's rows: display texts, one per catalogue entry, held as they were decoded.
// Display text puts kana on Latin code points, so it is never case-mapped, normalised or
// sorted by locale here.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

class ModeloDaLista : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;

    void limpa();
    void acrescenta(std::vector<std::u16string> linhas);
    void troca(int linha, const std::u16string& texto);
    const std::u16string& linha(int linha) const { return linhas_[static_cast<std::size_t>(linha)]; }

private:
    std::vector<std::u16string> linhas_;
};
