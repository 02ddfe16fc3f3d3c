// The entry list's rows: display texts, one per catalogue entry, held as they were decoded and
// shown (and read by screen readers) up to their first U+0000.
// Display text puts kana on Latin code points, so it is never case-mapped, normalised or
// sorted by locale here.
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ModeloDaLista : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;

    // What a row's tooltip says, asked when it is shown.
    std::function<QString(int linha)> dica;

    void limpa();
    void acrescenta(std::vector<std::u16string> linhas);
    void troca(int linha, const std::u16string& texto);
    std::u16string_view linha(int linha) const;

private:
    // The rows' characters lie one after another in large blocks, so that a million rows cost
    // little more than their characters and growing never copies them.
    struct Linha {
        std::uint32_t bloco;
        std::uint32_t inicio;
        std::uint32_t tamanho;
    };
    Linha guarda(std::u16string_view texto);
    std::vector<std::vector<char16_t>> blocos_;
    std::vector<Linha> linhas_;
};

// The entry list's view: a single-choice list that a user's click never leaves without a
// chosen row (a click below the last row, or a Ctrl+click on the chosen one, keeps it).
class ListaDeEscolhaUnica : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& indice, const QEvent* evento = nullptr) const override;
};

// How the entry list draws a row: 13 pixels high, in the list's font, and the chosen row in the
// window's default face at 11 pixels, in the highlight-text colour. That face has no kana: the
// chosen row's kana stay in the list's font, so that they read as kana and not as the Latin
// letters that share their code points.
class DesenhoDasLinhas : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kAltura = 13;

    explicit DesenhoDasLinhas(const QFont& daLinhaEscolhida, QObject* pai = nullptr);

    // The display face at the largest size whose every character fits a row: the 14 points a
    // list of larger rows would take cut off the kana's tops and the letters' tails here.
    static QFont fonteQueCabe(const QString& face);

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
               const QModelIndex& indice) const override;
    QSize sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;

private:
    // Each run of `texto` with the font it is drawn in.
    struct Trecho {
        QString texto;
        QFont fonte;
    };
    std::vector<Trecho> trechos(const QString& texto, const QFont& daLista, bool escolhida) const;
    // The ink of every character a row can show in `fonte`, about its baseline, measured once.
    QRect tinta(const QFont& fonte) const;

    QFont escolhida_;
    mutable QHash<QString, QRect> tintas_;  // by the font's key
};
