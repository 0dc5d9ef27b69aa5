#pragma once
// Paints and edits the cells of a bound grid: the selected cell takes the background the
// cell-style hook gives instead of the system highlight, and keeps the row's font colour;
// the editor is a one-line field limited to the field's size.
#include <QStyledItemDelegate>

class DBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DBGridDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Set on an editor whose text the field refused; the grid keeps such an editor open.
    static constexpr const char *RefusedProperty = "rkRefusedText";

    // Lines the view cannot draw on its own: only between rows, or only between columns.
    void SetLines(bool rowLines, bool colLines);

private:
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    bool m_rowLines = false;
    bool m_colLines = false;
};
