#pragma once
// One column of a bound grid, and the colours a cell may be painted in.
#include <QColor>
#include <QString>
#include <Qt>

struct DBGridColumn {
    DBGridColumn() = default;
    DBGridColumn(const QString &fieldName, const QString &title = QString(), int width = -1,
                 Qt::Alignment alignment = {})
        : FieldName(fieldName), Title(title), Width(width), Alignment(alignment)
    {
    }

    QString FieldName;
    QString Title;                 // empty: the field's display label
    int Width = -1;                // pixels; -1: from the field's display width
    Qt::Alignment Alignment = {};  // empty: numbers to the right, the rest to the left
    bool ReadOnly = false;
};

// Filled by the grid's cell-style hook; an invalid colour keeps the grid's own.
struct DBGridCellStyle {
    QColor Font;
    QColor Background;
    QColor SelectedBackground;     // instead of the system highlight on the selected cell
};
