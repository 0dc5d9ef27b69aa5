#include "treklamasjonform.h"

#include "complaintdeadline.h"

#include "boundcontrols.h"
#include "complaintsearch.h"
#include "complaintstatus.h"
#include "dataflags.h"
#include "datasource.h"
#include "dbengine.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "field.h"
#include "log.h"
#include "programname.h"
#include "settings.h"
#include "complaintanalysis.h"
#include "table.h"
#include "tkategorifilter.h"
#include "tablecsv.h"
#include "tableexport.h"
#include "tableops.h"
#include "taboutbox.h"
#include "tdatafiler.h"
#include "toppsettdialog.h"
#include "databaseerror.h"
#include "textindex.h"
#include "waitcursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

TReklamasjonform *Reklamasjonform = nullptr;

namespace {

// Today's date for colouring the rows: asking the clock for a local date reads the time
// zone's state each time, and a screen asks for every cell; looked at again each second.
QDate paintingToday()
{
    static QElapsedTimer asked;
    static QDate today;
    if (!asked.isValid() || asked.elapsed() >= 1000) {
        today = QDate::currentDate();
        asked.start();
    }
    return today;
}

QToolButton *flatButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(icon);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback, const QStyle *style)
{
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

} // namespace

TReklamasjonform::TReklamasjonform(QWidget *parent, TDataFiler *data)
    : QMainWindow(parent), m_data(data)
{
    setupUi(this);
    createListControls();

    connect(Kobletildatabase1, &QAction::triggered, this, &TReklamasjonform::Kobletildatabase1Click);
    connect(Eksportertabell1, &QAction::triggered, this, &TReklamasjonform::Eksportertabell1Click);
    connect(Avslutt1, &QAction::triggered, this, &TReklamasjonform::Avslutt1Click);
    connect(Status1, &QAction::triggered, this, &TReklamasjonform::Status1Click);
    connect(Oppsett1, &QAction::triggered, this, &TReklamasjonform::Oppsett1Click);
    connect(Systeminformasjon1, &QAction::triggered, this, &TReklamasjonform::Systeminformasjon1Click);
    connect(Oppdaterdirektefrainternett1, &QAction::triggered, this,
            &TReklamasjonform::Oppdaterdirektefrainternett1Click);

    FormCreate();
}

void TReklamasjonform::createListControls()
{
    const QStyle *st = style();

    DBNavigator1 = new DBNavigator(Panel1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetFlat(true);
    DBNavigator1->SetHints(DBNavigator::ProgramHints());
    DBNavigator1->SetShowHint(true);
    // The table rules ask before a delete; the navigator asks nothing itself.
    DBNavigator1->SetConfirmDelete(false);
    DBNavigator1->BeforeAction = [this](DBNavigator::NavigateBtn b) { DBNavigator1BeforeAction(b); };

    LetEdit = new QLineEdit(Panel1);
    LetEdit->setObjectName(QStringLiteral("LetEdit"));
    LetEdit->setToolTip(QStringLiteral("Skriv inn søketekst og trykk linjeskift for å søke i listen"));
    LetEdit->installEventFilter(this);

    SmalLet = flatButton(Panel1, QStringLiteral("SmalLet"),
                         themeIcon("edit-find-replace", QStyle::SP_FileDialogDetailedView, st),
                         QStringLiteral("Let etter nummer, ordrenummer, fakturanummer, kreditnotanummer, "
                                        "referansenummer etc."));
    SpeedButton1 = flatButton(Panel1, QStringLiteral("SpeedButton1"),
                              themeIcon("edit-find", QStyle::SP_FileDialogContentsView, st),
                              QStringLiteral("Søk i tekstfelt."));

    ValgBox = new QComboBox(Panel1);
    ValgBox->setObjectName(QStringLiteral("ValgBox"));
    ValgBox->setEditable(false);
    for (const StatusFilterEntry &e : StatusFilterEntries())
        ValgBox->addItem(e.text);
    // After the status entries: open complaints whose deadline has passed.
    ValgBox->addItem(OverdueEntryText());
    ValgBox->setCurrentIndex(-1);
    // 193 pixels in the design's small font; a larger screen font must not cut the entries.
    ValgBox->setFixedWidth(qMax(193, ValgBox->sizeHint().width()));

    KategoriBox = new TKategoriFilter([this]() -> DbEngine * {
        Table *t = ComplaintTable();
        return t && t->Active() ? t->Engine() : nullptr;
    }, Panel1);

    StatusKnapp = new QPushButton(QStringLiteral("Status"), Panel1);
    StatusKnapp->setObjectName(QStringLiteral("StatusKnapp"));
    KalkisKnapp = flatButton(Panel1, QStringLiteral("KalkisKnapp"),
                             themeIcon("accessories-calculator", QStyle::SP_ComputerIcon, st),
                             QStringLiteral("Kalkulator"));
    // Their windows come from other parts of the program; until then nothing may look as
    // if it worked.
    StatusKnapp->setEnabled(false);
    KalkisKnapp->setEnabled(false);

    for (QWidget *w : {static_cast<QWidget *>(DBNavigator1), static_cast<QWidget *>(LetEdit),
                       static_cast<QWidget *>(SmalLet), static_cast<QWidget *>(SpeedButton1),
                       static_cast<QWidget *>(ValgBox), static_cast<QWidget *>(KategoriBox),
                       static_cast<QWidget *>(StatusKnapp),
                       static_cast<QWidget *>(KalkisKnapp)})
        Panel1Layout->addWidget(w);
    Panel1Layout->addStretch(1);
    // The window may be narrowed as far as the user likes; the bar and the status bar are cut
    // off at the right then, as their fixed widths are kept.
    Panel1->setSizePolicy(QSizePolicy::Ignored, Panel1->sizePolicy().verticalPolicy());
    StatusBar1->setSizePolicy(QSizePolicy::Ignored, StatusBar1->sizePolicy().verticalPolicy());

    DBGrid = new ::DBGrid(ClientArea);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetOptions(::DBGrid::Editing | ::DBGrid::Titles | ::DBGrid::ColumnResize | ::DBGrid::ColLines
                       | ::DBGrid::RowLines | ::DBGrid::Tabs | ::DBGrid::CancelOnExit);
    DBGrid->SetCellStyleHook([this](int row, int column, DBGridCellStyle &s) { DBGridDrawColumnCell(row, column, s); });
    ListLayout->addWidget(DBGrid);
    connect(DBGrid, &::DBGrid::TitleClick, this, [this](int column, const QString &) { DBGridTitleClick(column); });
    connect(DBGrid, &::DBGrid::DblClick, this, &TReklamasjonform::DBGridDblClick);

    for (int i = 0; i < 2; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setFixedWidth(i == 0 ? 300 : 50);
        StatusBar1->addWidget(StatusPanel[i]);
    }
    SearchMessage = new QLabel(StatusBar1);
    SearchMessage->setObjectName(QStringLiteral("SearchMessage"));
    StatusBar1->addWidget(SearchMessage, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TReklamasjonform::LetEtterPost);
    connect(SmalLet, &QToolButton::clicked, this, &TReklamasjonform::SmalLetClick);
    // A choice by the user; the show step runs the handler itself.
    connect(ValgBox, &QComboBox::activated, this, &TReklamasjonform::ValgBoxChange);
    connect(KategoriBox, &QComboBox::activated, this, [this] { ValgBoxChange(ValgBox->currentIndex()); });
    connect(StatusKnapp, &QPushButton::clicked, this, &TReklamasjonform::Status1Click);
    connect(KalkisKnapp, &QToolButton::clicked, this, &TReklamasjonform::KalkisKnappClick);

    setTabOrder(LetEdit, ValgBox);
    setTabOrder(ValgBox, DBGrid);
    LetEdit->setFocus();
}

TDataFiler *TReklamasjonform::data() const
{
    return m_data ? m_data : DataFiler;
}

Table *TReklamasjonform::ComplaintTable() const
{
    TDataFiler *d = data();
    return d ? d->ReklamasjonTable : nullptr;
}

DataSource *TReklamasjonform::complaintSource() const
{
    TDataFiler *d = data();
    return d ? d->ReklamasjonSource : nullptr;
}

void TReklamasjonform::bindData()
{
    if (m_bound || !complaintSource())
        return;
    m_bound = true;
    // A search that found nothing says so until the cursor next moves.
    connect(complaintSource(), &DataSource::RecordMoved, SearchMessage, &QLabel::clear);
    connect(complaintSource(), &DataSource::LayoutChange, SearchMessage, &QLabel::clear);
    DBNavigator1->SetDataSource(complaintSource());
    DBGrid->SetDataSource(complaintSource());
    auto column = [](const char *field, const QString &title, int width, Qt::Alignment alignment = {}) {
        DBGridColumn c;
        c.FieldName = QString::fromLatin1(field);
        c.Title = title;
        c.Width = width;
        c.Alignment = alignment;
        return c;
    };
    // 68 pixels hold a date in the design's small font; in a larger one the date must still
    // be read whole, not cut off with an ellipsis.
    // The cell's text has a margin on each side, and the column line takes a pixel.
    const int cellMargins = 2 * (DBGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGrid) + 1) + 1;
    const int dateWidth = qMax(68, DBGrid->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + cellMargins);
    DBGrid->SetColumns({column("id", QStringLiteral("id"), 56), column("varseldato", QStringLiteral("varseldato"), dateWidth),
                        column("kunde", QStringLiteral("kunde"), 218),
                        column("ordrenr", QStringLiteral("ordrenr"), 80, Qt::AlignLeft | Qt::AlignVCenter),
                        column("leverandor", QStringLiteral("leverandør"), 227),
                        column("saksbehandler", QStringLiteral("saksbehandler"), -1),
                        // Read beside the record from the program's own table of deadlines.
                        column("frist", QStringLiteral("Frist"), -1)});
}

void TReklamasjonform::SetRecordWindow(std::function<void()> show)
{
    m_showRecord = std::move(show);
}

void TReklamasjonform::SetStatusWindow(std::function<void()> show)
{
    m_showStatus = std::move(show);
    StatusKnapp->setEnabled(bool(m_showStatus));
    Status1->setEnabled(bool(m_showStatus));
}

void TReklamasjonform::SetCalculator(std::function<void()> show)
{
    m_showCalculator = std::move(show);
    KalkisKnapp->setEnabled(bool(m_showCalculator));
}

void TReklamasjonform::SetProgramUpdate(std::function<void()> start)
{
    m_startUpdate = std::move(start);
    Oppdaterdirektefrainternett1->setEnabled(bool(m_startUpdate));
}

void TReklamasjonform::FormCreate()
{
    ProgramName = QStringLiteral("Reklamasjon og Avvik");
    setWindowTitle(ProgramName);
    // Tell the window manager about the width limit as well, so that a drag stops at the
    // limit instead of the window jumping back when it is let go.
    setMaximumWidth(MaxClientWidth);
}

void TReklamasjonform::FormShow()
{
    // A stored position beyond the current screen is pulled back onto it.
    RestoreWindowPlacement(this, PlacementName());
    // The table's group may be switched off in the settings; the list opens it itself then.
    if (Table *t = ComplaintTable(); t && !t->Active())
        TableOpen(*t);
    prepareListIndexes();
    ValgBox->setCurrentIndex(DefaultStatusFilterEntry);
    ValgBoxChange(DefaultStatusFilterEntry);
    // Bound once the filter it shows is in force: bound before, the grid would count the
    // records under the standing filter that this one replaces at once.
    bindData();
    Eksportertabell1->setEnabled(ComplaintTable() != nullptr);
    LetEdit->setFocus();
}

void TReklamasjonform::FormActivate()
{
    ShowStatus();
}

void TReklamasjonform::FormResize()
{
    // A maximized or full-screen window has its size from the window manager; asking it for
    // another would only start a tug of war with it.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (width() > MaxClientWidth)
        resize(MaxClientWidth, height());
}

void TReklamasjonform::FormClose()
{
    SaveWindowPlacement(this, PlacementName(), QString());
}

void TReklamasjonform::ValgBoxChange(int index)
{
    const QList<StatusFilterEntry> &entries = StatusFilterEntries();
    if (Table *t = ComplaintTable(); t && index == OverdueEntry) {
        // Past the deadline as of today: the text is made anew each time it is chosen; a
        // chosen category narrows it too.
        TableFilter(*t, ClassificationFilterText(ComplaintDeadline::OverdueFilter(QDate::currentDate()),
                                                 CodeList::Kategori, KategoriBox->Code()));
    } else if (Table *t = ComplaintTable(); t && index >= 0 && index < entries.size()) {
        // A chosen category narrows the entry's filter, through the same filter path.
        const QString filter = ClassificationFilterText(entries[index].filter, CodeList::Kategori, KategoriBox->Code());
        if (filter != entries[index].filter) {
            TableFilter(*t, filter);
        } else if (entries[index].filter.isEmpty()) {
            // The text stays, without effect. A pending edit that cannot be stored keeps the
            // filter in force, and the user must be told so.
            if (!t->SetFiltered(false))
                ReportTableFailure(*t, QString());
        } else
            TableFilter(*t, entries[index].filter);
    }
    ShowStatus();
}

void TReklamasjonform::DBGridDrawColumnCell(int row, int column, DBGridCellStyle &style)
{
    Q_UNUSED(column);
    const QVariant aktiv = DBGrid->RowValue(row, QStringLiteral("aktiv"));
    // An open complaint past its deadline gets a light red ground under its status colour.
    if (!aktiv.isNull()
        && ComplaintDeadline::Overdue(aktiv.toInt(), DBGrid->RowValue(row, QStringLiteral("frist")).toDate(),
                                      paintingToday()))
        style.Background = OverdueBackground();
    QColor font;
    if (aktiv.isNull() || !StatusRowColour(aktiv.toInt(), &font))
        return;   // default colours, and the system highlight when selected
    style.Font = font;
    style.SelectedBackground = StatusSelectedBackground();
}

void TReklamasjonform::DBGridTitleClick(int column)
{
    Table *t = ComplaintTable();
    Field *f = DBGrid->ColumnField(column);
    // The deadline lives in a table of its own and has no index of the complaint table.
    if (!t || !t->Active() || !f || f->Calculated())
        return;
    // Ascending always; the first click on a column without an index creates it, which
    // takes seconds on a large register: under the progress window then.
    const QString name = f->FieldName();
    // A database that may only be read gets no index: the operation says so at once.
    if (t->DatabaseReadOnly() || t->HasIndex(name)) {
        TableSetIndex(*t, name);
        return;
    }
    ShowProgress(QStringLiteral("Bygger sorteringsindeks, vent ......"));
    SetProgressText(QStringLiteral("Sorterer etter %1").arg(DBGrid->GridModel()->Columns().value(column).Title));
    WaitCursor wait;
    // One statement builds the index, so the bar cannot move; the window says what runs.
    TableSetIndex(*t, name);
    CloseProgress();
}

void TReklamasjonform::DBGridDblClick()
{
    if (m_showRecord)
        m_showRecord();
}

void TReklamasjonform::DBNavigator1BeforeAction(DBNavigator::NavigateBtn button)
{
    // The record window comes first, so that the new complaint appears in it.
    if (button == DBNavigator::nbInsert && m_showRecord)
        m_showRecord();
    ShowStatus();
}

void TReklamasjonform::prepareTextIndex()
{
    Table *t = ComplaintTable();
    DbEngine *e = t ? t->Engine() : nullptr;
    if (!e || m_textIndexDeclined || m_textIndexReadyOn == e)
        return;
    // A database that may only be read gets no index; it is searched by reading the table.
    if (e->isReadOnly() && ComplaintTextIndexState(*e) != TextIndexState::Ready) {
        m_textIndexDeclined = true;
        return;
    }
    bool ok = false;
    const TextIndexState state = ComplaintTextIndexState(*e, &ok);
    if (!ok)
        return;
    if (state == TextIndexState::Ready) {
        // Nothing takes it away again while the program runs.
        m_textIndexReadyOn = e;
        return;
    }
    // A one-off step of minutes on a large register: under the progress window, and Esc
    // stops it without harm; the next run goes on from there.
    bool shown = false;
    QString why;
    const bool ready = BuildComplaintTextIndex(*e, [&](qint64 done, qint64 total) {
        if (!shown && total - done > TextIndexStepRows) {
            ShowProgress(QStringLiteral("Bygger søkeindeks, vent ......"));
            shown = true;
        }
        if (!shown)
            return true;
        SetProgressText(QStringLiteral("%1 av %2 reklamasjoner").arg(done).arg(total));
        SetProgressPosition(total > 0 ? int(done * 100 / total) : 100);
        return !ProgressAborted();
    }, &why);
    if (shown)
        CloseProgress();
    if (ready)
        m_textIndexReadyOn = e;
    if (!ready) {
        // Stopped or failed: this run searches by reading the table.
        m_textIndexDeclined = true;
        if (why != QStringLiteral("Avbrutt"))
            WriteLog(QStringLiteral("FEIL: søkeindeksen for reklamasjon: ") + why);
    }
}

void TReklamasjonform::prepareListIndexes()
{
    Table *t = ComplaintTable();
    DbEngine *e = t && t->Active() ? t->Engine() : nullptr;
    QList<IndexDef> missing;
    // A register that may only be read is read as it is.
    if (!e || e->isReadOnly() || !e->missingLaterIndexes(t->Def(), missing) || missing.isEmpty())
        return;
    // Once on a register that predates them, seconds at a million complaints: under the
    // progress window, Esc stops after the index being built and the next start goes on.
    // Without them the list is as right, only slower.
    ShowProgress(QStringLiteral("Bygger indekser, vent ......"));
    const bool built = e->buildLaterIndexes(t->Def(), [](int done, int total) {
        SetProgressText(QStringLiteral("Indeks %1 av %2").arg(qMin(done + 1, total)).arg(total));
        SetProgressPosition(total > 0 ? done * 100 / total : 100);
        return !ProgressAborted();
    });
    CloseProgress();
    if (!built && e->lastError().message != QStringLiteral("Avbrutt"))
        WriteLog(QStringLiteral("FEIL: indekser for reklamasjon: ") + e->lastError().message + QLatin1Char(' ')
                 + e->lastError().detail);
}

void TReklamasjonform::writePendingInput()
{
    // Text typed into a bound control of another window is still in the control when the user
    // comes here; the searches decide from the record whether a new one was touched, so the
    // controls write it first, as they do before a move.
    if (DataSource *s = complaintSource())
        emit s->UpdateData();
}

void TReklamasjonform::LetEtterPost()
{
    Table *t = ComplaintTable();
    if (t && t->Active()) {
        writePendingInput();
        const QString text = LetEdit->text();
        if (SearchTextOf(text).size() >= TextIndexMinLength)
            prepareTextIndex();
        WaitCursor wait;
        QString why;
        reportSearch(FindNextText(*t, text, &why, m_textIndexReadyOn == t->Engine()), text, why);
    }
    // Ready for another Enter, which searches on from the record found.
    LetEdit->selectAll();
}

void TReklamasjonform::SmalLetClick()
{
    Table *t = ComplaintTable();
    if (t && t->Active()) {
        writePendingInput();
        WaitCursor wait;
        if (!m_numberIndexesTried) {
            // Once per run: without them the search is as right, only slower. A database that
            // may only be read is searched as it is.
            m_numberIndexesTried = true;
            QString why;
            if (!t->DatabaseReadOnly() && !EnsureNumberSearchIndexes(*t, &why))
                WriteLog(QStringLiteral("ADVARSEL: indeks for nummersøk: ") + why);
        }
        QString why;
        reportSearch(FindNextNumber(*t, LetEdit->text(), &why), LetEdit->text(), why);
    }
    LetEdit->selectAll();
}

void TReklamasjonform::reportSearch(SearchOutcome outcome, const QString &text, const QString &why)
{
    // Without a hit the cursor rests on the last record, which alone would read as one.
    if (outcome == SearchOutcome::NotFound)
        SearchMessage->setText(QStringLiteral("Fant ikke: ") + text);
    else if (outcome == SearchOutcome::Failed)
        DatabaseErrorText(ComplaintTable()->LastError().code,
                          QStringLiteral("Feil under søk i ") + ComplaintTable()->TableName(), why);
}

void TReklamasjonform::KalkisKnappClick()
{
    if (m_showCalculator)
        m_showCalculator();
}

void TReklamasjonform::ShowStatus()
{
    Table *t = ComplaintTable();
    const qint64 n = t && t->Active() ? t->RecordCount() : 0;
    StatusPanel[0]->setText(QString::number(n) + QStringLiteral(" poster"));
}

void TReklamasjonform::Kobletildatabase1Click()
{
    // Moves the company table to the database chosen in the alias dialog; the complaint list
    // keeps its table.
    if (TDataFiler *d = data())
        TableChangeAlias(*d->FirmaTable);
}

void TReklamasjonform::Eksportertabell1Click()
{
    Table *t = ComplaintTable();
    if (!t)
        return;
    // The text format first and as it always was: no default extension, no question before
    // an existing file is replaced. The spreadsheet format proposes its own name and extension.
    const QString textFilter = QStringLiteral("Tekst (tabulatorseparert) (*)");
    const QString csvFilter = QStringLiteral("CSV (UTF-8) (*.csv)");
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({textFilter, csvFilter});
    dialog.selectNameFilter(textFilter);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, csvFilter, t](const QString &filter) {
        const bool csv = filter == csvFilter;
        dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QString());
        if (csv)
            dialog.selectFile(t->TableName() + QStringLiteral(".csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().first();
    if (name.isEmpty())
        return;
    if (dialog.selectedNameFilter() == csvFilter)
        TableExportCsv(*t, name);
    else
        TableExportText(*t, name.left(255));
}

void TReklamasjonform::Avslutt1Click()
{
    close();
}

void TReklamasjonform::Status1Click()
{
    if (m_showStatus)
        m_showStatus();
}

void TReklamasjonform::Oppsett1Click()
{
    ShowSetupDialog(this);
}

void TReklamasjonform::Systeminformasjon1Click()
{
    ShowAbout(this);
}

void TReklamasjonform::Oppdaterdirektefrainternett1Click()
{
    // Starts the updater and stops the program.
    if (m_startUpdate)
        m_startUpdate();
}

void TReklamasjonform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system (e.g. after a minimize); the
    // window is only "shown" when the program shows it.
    if (!event->spontaneous())
        FormShow();
}

void TReklamasjonform::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TReklamasjonform::closeEvent(QCloseEvent *event)
{
    // A program told to stop (login cancelled, the error window's commands) closes its
    // windows without their own close steps, so the placement is not saved then.
    if (!ProgramEnding())
        FormClose();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

void TReklamasjonform::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

bool TReklamasjonform::eventFilter(QObject *watched, QEvent *event)
{
    // LetEditKeyDown: Enter searches; every other key is the field's.
    if (watched == LetEdit && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            LetEtterPost();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
