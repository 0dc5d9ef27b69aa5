#pragma once
// The main window: the list of complaints with its status filter, the text and number
// searches, sorting by a column title, the record count, and the frame around it with its
// menu and stored placement. It is the first window created, and the program ends when it
// closes.
#include "ui_treklamasjonform.h"

#include "complaintsearch.h"
#include "dbgridcolumn.h"
#include "dbnavigator.h"

#include <QMainWindow>
#include <QString>
#include <functional>

class DBGrid;
class QComboBox;
class TKategoriFilter;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class DataSource;
class DbEngine;
class Table;
class TDataFiler;

class TReklamasjonform : public QMainWindow, public Ui::TReklamasjonform
{
    Q_OBJECT

public:
    // The list works on the program's one DataFiler unless another is given; the data
    // module is created after this window, so the list binds to it when first shown.
    explicit TReklamasjonform(QWidget *parent = nullptr, TDataFiler *data = nullptr);

    // Widest client area the window allows; no lower limit and no height limit.
    static constexpr int MaxClientWidth = 750;
    // Name of the stored placement in the user's settings file.
    static QString PlacementName() { return QStringLiteral("ReklamasjonForm"); }

    // The windows this one opens that other parts of the program provide. Until one is set,
    // its button and menu item stay disabled.
    void SetRecordWindow(std::function<void()> show);   // double-click, insert
    void SetStatusWindow(std::function<void()> show);   // "Status"
    void SetCalculator(std::function<void()> show);     // KalkisKnapp
    void SetProgramUpdate(std::function<void()> start); // "Oppdater program direkte fra internett"

    // Controls of the list, under their given names.
    DBNavigator *DBNavigator1 = nullptr;
    QLineEdit *LetEdit = nullptr;
    QToolButton *SmalLet = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QComboBox *ValgBox = nullptr;
    // Narrows the status filter to one category of the complaints' classification.
    TKategoriFilter *KategoriBox = nullptr;
    // The filter entry after the status entries, and the ground of its rows in the list.
    static constexpr int OverdueEntry = 6;
    static QString OverdueEntryText() { return QStringLiteral("Over fristen"); }
    static QColor OverdueBackground() { return QColor(255, 214, 214); }
    QPushButton *StatusKnapp = nullptr;
    QToolButton *KalkisKnapp = nullptr;
    ::DBGrid *DBGrid = nullptr;
    QLabel *StatusPanel[2] = {nullptr, nullptr};
    // Beside the panels: "Fant ikke: …" after a search without a hit, until the next move.
    QLabel *SearchMessage = nullptr;

    // The complaint table the list shows; nullptr while there is no data module.
    Table *ComplaintTable() const;

signals:
    // The window has closed and saved its placement. Closing the main window ends the
    // program, whatever other windows are still open.
    void Closed();

public slots:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormResize();
    void FormClose();

    void ValgBoxChange(int index);
    void DBGridTitleClick(int column);
    // The colours of a cell by the status of its row.
    void DBGridDrawColumnCell(int row, int column, DBGridCellStyle &style);
    void DBGridDblClick();
    void DBNavigator1BeforeAction(DBNavigator::NavigateBtn button);
    void LetEtterPost();
    void SmalLetClick();
    void KalkisKnappClick();
    void ShowStatus();

    // Menu "&Fil"
    void Kobletildatabase1Click();
    void Eksportertabell1Click();
    void Avslutt1Click();
    // Menu "Muligheter"
    void Status1Click();
    void Oppsett1Click();
    // Menu "Hjelp"
    void Systeminformasjon1Click();
    void Oppdaterdirektefrainternett1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createListControls();
    TDataFiler *data() const;
    DataSource *complaintSource() const;
    void bindData();
    // Bound controls write what they hold into the complaint before a search looks at it.
    void writePendingInput();
    // Builds the text search's index when it is missing, under the progress window; false
    // when the user stopped it (the search then reads the table).
    void prepareTextIndex();
    // Builds the list's own indexes once on a register that predates them, under the
    // progress window.
    void prepareListIndexes();
    // What a search's outcome tells the user: nothing for a hit, the status bar's message
    // for no hit, the error window for a failure.
    void reportSearch(SearchOutcome outcome, const QString &text, const QString &why);

    TDataFiler *m_data = nullptr;
    bool m_bound = false;
    bool m_textIndexDeclined = false;
    const DbEngine *m_textIndexReadyOn = nullptr;   // the connection whose index is known ready
    bool m_numberIndexesTried = false;
    std::function<void()> m_showRecord;
    std::function<void()> m_showStatus;
    std::function<void()> m_showCalculator;
    std::function<void()> m_startUpdate;
};

// The one main window of the program, set by the start-up.
extern TReklamasjonform *Reklamasjonform;
