#pragma once
// The customer hours "Timer til <navn>": the time entries of the company the register shows,
// filtered by read and unread, marked as read, summed and printed as an hour statement.
// Opened modally from the company register, created when opened and released when closed.
#include "tdatafiler.h"

#include <QDialog>
#include <QPointer>

class DBGrid;
class DBNavigator;
class QAction;
class QLabel;
class QMenuBar;
class QStatusBar;
class QToolButton;
class QWidget;

class TKundeTimeForm : public QDialog {
    Q_OBJECT
public:
    explicit TKundeTimeForm(QWidget *parent = nullptr, TDataFiler *data = nullptr);
    ~TKundeTimeForm() override;

    static constexpr int ClientWidth = 766;
    static constexpr int ClientHeight = 369;
    static QString PlacementName() { return QStringLiteral("KUNDETIMER"); }

    QMenuBar *MainMenu1 = nullptr;
    QAction *Merksomavlest1 = nullptr, *Merkalle1 = nullptr, *Summer1 = nullptr, *Utskrift1 = nullptr, *Avslutt1 = nullptr;
    QAction *Alle1 = nullptr, *Ikkeavlest1 = nullptr, *Avlest1 = nullptr;
    QWidget *Panel1 = nullptr;
    DBNavigator *DBNavigator1 = nullptr;
    QToolButton *NullFilterKnapp = nullptr, *IkkeAvlestsorter = nullptr, *Avlestsorter = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *IncDato = nullptr, *SpeedButton3 = nullptr;
    QToolButton *PrintKnapp = nullptr;
    DBGrid *DBGrid1 = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *Panels[5] = {};

    // The company's number as the filters write it.
    QString CompanyNumber() const { return m_nr; }

public slots:
    void FormShow();
    void Avslutt1Click();
    void Alle1Click();
    void Avlest1Click();
    void Ikkeavlest1Click();
    void IncDatoClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void PrintKnappClick();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void applyFilter(QToolButton *button, QAction *item, const QString &tail);

    QPointer<TDataFiler> m_data;
    QString m_nr;
    bool m_closed = false;
    QString m_indexName;        // the time table's order before the window, given back on close
    QStringList m_indexFields;
};
