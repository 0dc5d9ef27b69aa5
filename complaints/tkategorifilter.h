#pragma once
// The list's choice of category beside its status filter: every category of the code list, and
// the complaints without one. The codes are read when the list opens, so that a code added on
// another desk is there.
#include <QComboBox>
#include <functional>

class DbEngine;

class TKategoriFilter : public QComboBox {
    Q_OBJECT
public:
    explicit TKategoriFilter(std::function<DbEngine *()> database, QWidget *parent = nullptr);

    // The chosen code; empty for every category, UnclassifiedCode() for none.
    QString Code() const;
    // Reads the codes anew, keeping the choice where the code is still there.
    void Refresh();
    void showPopup() override;

private:
    std::function<DbEngine *()> m_database;
};
