#pragma once
// The table information window "Database informasjon": where the table lives, its modes,
// its record count and filter, and its two SQL scripts (create and insert) on demand.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Table;

class TInfoDialog : public QDialog {
    Q_OBJECT
public:
    // The window works on `table` while it is open and lets go of it when it closes.
    explicit TInfoDialog(Table &table, QWidget *parent = nullptr);

    // The views of ComboBox1.
    enum View { Information = 0, CreateScript = 1, InsertScript = 2 };

    QComboBox *ComboBox1 = nullptr;
    QLabel *Alias = nullptr;
    QLabel *lSession = nullptr;
    QLabel *Navn = nullptr;
    QLabel *FilType = nullptr;
    QLabel *emodus = nullptr;
    QLabel *rModus = nullptr;
    QLabel *RecordCount = nullptr;
    QLabel *filterstatus = nullptr;
    QLabel *filterstring = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *OKBtn = nullptr;

public slots:
    void FormShow();
    void ComboBox1Change(int index);
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<Table> m_table;
    bool m_shown = false;
};

// Shows the information window for the table modally.
void ShowTableInfo(Table &table);
