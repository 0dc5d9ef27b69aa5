/*
 * Declares a non-modal window class whose widgets and slots are public, while its link to the data
 * module stays private. The widget pointers start as null. bound() joins the two conditions the
 * private state offers, a completed binding and a data module that still exists.
 */
#pragma once
// The company register "Kontakter": the current company of the shared company table with its
// six tabs, and its contacts. Created at start and shown (not modally) from the record window,
// which has positioned the company table on the chosen company first.
#include "tdatafiler.h"

#include <QPointer>
#include <QWidget>

// Forward declarations are enough here because the class holds only pointers to these types; a
// source file that calls into the widgets must include their full headers.
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class QLabel;
class QTabWidget;
class QToolBar;
class QToolButton;

class TFirmaForm : public QWidget {
    Q_OBJECT
public:
    explicit TFirmaForm(QWidget *parent = nullptr, TDataFiler *data = nullptr);
    ~TFirmaForm() override;

    static constexpr int ClientWidth = 493;
    static constexpr int ClientHeight = 308;
    static QString PlacementName() { return QStringLiteral("FirmaForm"); }

    // Toolbars.
    QToolBar *ToolBar1 = nullptr;
    QToolButton *LagreLukkKnapp = nullptr, *NyKnapp = nullptr, *AngreKnapp = nullptr, *SletteKnapp = nullptr;
    QToolButton *ForsteKnapp = nullptr, *ForrigeKnapp = nullptr, *NesteKnapp = nullptr, *SisteKnapp = nullptr;
    QToolButton *OppdaterKnapp = nullptr, *LetKnapp = nullptr, *SpeedButton4 = nullptr, *IntenettKnapp = nullptr;
    QToolButton *EpostKnapp = nullptr, *Mappeknapp = nullptr, *SpeedButton2 = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QToolButton *NyKnapp2 = nullptr, *Angreknapp2 = nullptr, *Sletteknapp2 = nullptr, *Forsteknapp2 = nullptr;
    QToolButton *Forrigeknapp2 = nullptr, *Nesteknapp2 = nullptr, *Sisteknapp2 = nullptr, *Oppdaterknapp2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;

    // Tabs.
    QTabWidget *KontaktBok = nullptr;
    QWidget *TabSheet1 = nullptr, *LevTab = nullptr, *Kundetab = nullptr, *Notat = nullptr, *Diverse = nullptr,
            *TabSheet2 = nullptr;
    DBEdit *DBEdit1 = nullptr;
    QLabel *bransjelab = nullptr;
    DBComboBox *CBransje = nullptr;
    QLabel *LabelLever = nullptr, *KundenrLabel = nullptr;
    DBCheckBox *dbLeverandor = nullptr, *DBAvtale = nullptr, *DBUtstyr = nullptr;
    DBCheckBox *DBKunde = nullptr, *DBFastKunde = nullptr, *dbMva = nullptr, *dbKreditt = nullptr;
    DBMemo *FirmaMemo = nullptr;
    DBEdit *EnFirmaBane = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    DBLookupComboBox *KontoInn = nullptr, *KontoUt = nullptr;
    DBGrid *KGrid = nullptr;

public slots:
    // The slots take no arguments, so signals that carry one, such as clicked(bool), can still be
    // connected; Qt drops the surplus argument.
    void LagreLukkKnappClick();
    void FirmaSourceStateChange();
    void KontaktSourceStateChange();
    void EpostKnappClick();
    void MappeknappClick();
    void TableAction();
    void IntenettKnappClick();
    void OppretteFirmamappe();
    void DBEdit1Change();
    void FormActivate();
    void LetEtter();
    void LetKnappClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Qt delivers every event here before the specific handlers. An override that does not pass an
    // event on to QWidget::event also keeps showEvent and closeEvent from being called.
    bool event(QEvent *event) override;

private:
    void buildWindow();
    void bindData();
    void search(bool continueSearch);
    // Both halves are needed: m_bound stays true when the data module is destroyed, whereas m_data
    // then turns null by itself.
    bool bound() const { return m_bound && m_data; }
    QToolButton *toolButton(QToolBar *bar, const char *name, int tag, const QString &text, const QString &hint);

    // Not owned. The QPointer clears itself when the data module is deleted, so test it before
    // use, also late in shutdown.
    QPointer<TDataFiler> m_data;
    bool m_bound = false;
    bool m_stateConnected = false;
};

// The program's one company register, created at start.
extern TFirmaForm *FirmaForm;
