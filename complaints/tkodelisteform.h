#pragma once
// The code lists of the complaints' classification (category, cause, severity) in a small
// window: code, text and active per entry. An entry is added, its text changed or made
// inactive; a code that any complaint uses cannot be deleted, only made inactive, and the
// window says so.
#include <QWidget>
#include <functional>

class DbEngine;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TKodelisteForm : public QWidget {
    Q_OBJECT
public:
    // database gives the complaints' connection when the window needs it (null: none open).
    explicit TKodelisteForm(std::function<DbEngine *()> database, QWidget *parent = nullptr);

    QComboBox *ListeBox = nullptr;
    QTableWidget *Grid = nullptr;
    QPushButton *NyKnapp = nullptr;
    QPushButton *LagreKnapp = nullptr;
    QPushButton *SlettKnapp = nullptr;
    QPushButton *LukkKnapp = nullptr;
    QLabel *lMelding = nullptr;

signals:
    // A list was changed: windows that offer its codes read them anew.
    void CodesChanged();

public slots:
    void FormShow();
    void ListeBoxChange(int index);
    void NyKnappClick();
    void LagreKnappClick();
    void SlettKnappClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void say(const QString &text, bool error);

    std::function<DbEngine *()> m_database;
};
