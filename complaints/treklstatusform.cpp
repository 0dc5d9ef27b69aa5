/*
 * Shows how many complaints fall in each status for one year, as a fixed text grid beside a chart
 * and a Pareto view, and saves these as CSV, PNG or SVG. Showing the window opens the complaint
 * table if needed, refills the year list and then counts; a new year or a click on the filter box
 * counts again. SummerStatus is the one place that refreshes the views: it settles a pending edit,
 * counts into m_counts and hands the result on. The grid export reads the cell texts back, so it
 * holds what the last count put on screen.
 */
#include "treklstatusform.h"

#include "tparetoview.h"

#include "complaintstatus.h"
#include "datasource.h"
#include "log.h"
#include "statuschart.h"
#include "table.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "textfile.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TReklStatusForm *ReklStatusForm = nullptr;

namespace {
// Least widths in pixels, 748 in all; the constructor may widen a column but never narrows it.
constexpr int kColumnWidths[TReklStatusForm::GridColumns] = {80, 83, 131, 104, 158, 128, 64};
constexpr int kRowHeight = 19;
} // namespace

TReklStatusForm::TReklStatusForm(QWidget *parent, TDataFiler *data) : QMainWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("ReklStatusForm"));
    setWindowTitle(QStringLiteral("Avvik Status"));

    QMenu *fil = menuBar()->addMenu(QStringLiteral("&Fil"));
    Eksporter1 = fil->addAction(QStringLiteral("&Eksporter (CSV)"), this, &TReklStatusForm::Eksporter1Click);
    Eksporter1->setObjectName(QStringLiteral("Eksporter1"));
    EksporterPareto1 = fil->addAction(QStringLiteral("Eksporter &Pareto og kostnader (CSV)"), this,
                                      &TReklStatusForm::EksporterPareto1Click);
    EksporterPareto1->setObjectName(QStringLiteral("EksporterPareto1"));
    LagrePng1 = fil->addAction(QStringLiteral("Lagre diagram som &PNG"), this, &TReklStatusForm::LagrePng1Click);
    LagrePng1->setObjectName(QStringLiteral("LagrePng1"));
    LagreSvg1 = fil->addAction(QStringLiteral("Lagre diagram som &SVG"), this, &TReklStatusForm::LagreSvg1Click);
    LagreSvg1->setObjectName(QStringLiteral("LagreSvg1"));
    fil->addSeparator();
    Lukk1 = fil->addAction(QStringLiteral("&Lukk vindu"), this, &TReklStatusForm::Lukk1Click);
    Lukk1->setObjectName(QStringLiteral("Lukk1"));

    auto *client = new QWidget(this);
    auto *column = new QVBoxLayout(client);
    auto *bar = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("&Valgt år:"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    DatoCombo = new QComboBox(client);
    DatoCombo->setObjectName(QStringLiteral("DatoCombo"));
    DatoCombo->setEditable(false);
    Label1->setBuddy(DatoCombo);
    FilterValg = new QCheckBox(QStringLiteral("Bruk &filter fra listen"), client);
    FilterValg->setObjectName(QStringLiteral("FilterValg"));
    bar->addWidget(Label1);
    bar->addWidget(DatoCombo);
    bar->addSpacing(24);
    bar->addWidget(FilterValg);
    bar->addStretch(1);
    column->addLayout(bar);

    Grid = new QTableWidget(GridRows, GridColumns, client);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setFrameShape(QFrame::NoFrame);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setStyleSheet(QStringLiteral("QTableWidget { background: white; }"));
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setTextElideMode(Qt::ElideNone);
    // The designed widths fit the titles in the font they were made for; with a wider font a
    // column grows until its title shows whole.
    const QStringList titles = StatusSummaryColumns();
    int gridWidth = 0;
    for (int c = 0; c < GridColumns; ++c) {
        // Column 0 has no title, so column c takes titles[c - 1]. The 10 is added to the text
        // width: a title 125 wide asks for 135 and widens column 2 from 131, while one 100 wide
        // asks for 110 and leaves it at 131.
        const int title = c == 0 ? 0 : Grid->fontMetrics().horizontalAdvance(titles[c - 1]) + 10;
        Grid->setColumnWidth(c, qMax(kColumnWidths[c], title));
        gridWidth += Grid->columnWidth(c);
    }
    for (int r = 0; r < GridRows; ++r)
        Grid->setRowHeight(r, kRowHeight);
    // Every cell needs its item from the start, because GridRow and SummerStatus use item(r, c)
    // without a null check.
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            Grid->setItem(r, c, new QTableWidgetItem);
    // The scroll bars are off, so the grid must be large enough for all its rows and columns at
    // once.
    Grid->setFixedSize(gridWidth + 2, GridRows * kRowHeight + 2);

    // The grid and, beside it, the views of the same counts.
    Views = new QSplitter(Qt::Horizontal, client);
    Views->setObjectName(QStringLiteral("Views"));
    auto *gridPane = new QWidget(Views);
    auto *gridColumn = new QVBoxLayout(gridPane);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(Grid);
    gridColumn->addStretch(1);
    Views->addWidget(gridPane);
    ViewTabs = new QTabWidget(Views);
    ViewTabs->setObjectName(QStringLiteral("ViewTabs"));
    Chart = new StatusChart(ViewTabs);
    Chart->setMinimumSize(300, 300);
    ViewTabs->addTab(Chart, QStringLiteral("Status"));
    Pareto = new TParetoView(ViewTabs);
    ViewTabs->addTab(Pareto, QStringLiteral("Pareto og kostnader"));
    Views->addWidget(ViewTabs);
    // Extra width goes to the tabs; the grid has a fixed size and could not use it.
    Views->setStretchFactor(0, 0);
    Views->setStretchFactor(1, 1);
    Views->setChildrenCollapsible(false);
    column->addWidget(Views, 1);
    setCentralWidget(client);

    // This signal also fires when code changes the list, which is why the constructor and
    // fillYears block it while filling. The box uses clicked, which only a user's action sends.
    connect(DatoCombo, &QComboBox::currentIndexChanged, this, [this] { SummerStatus(); });
    connect(FilterValg, &QCheckBox::clicked, this, &TReklStatusForm::SummerStatus);

    // The current year is offered and chosen until the register tells its earliest.
    {
        // Without the blocker the first item would move the index from -1 to 0 and start a count
        // while the window is still being built.
        const QSignalBlocker quiet(DatoCombo);
        DatoCombo->addItem(QString::number(QDate::currentDate().year()));
    }
    // Room for the chart beside the grid, as far as the screen allows; centred on it.
    QSize want(gridWidth + 560, 400);
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        // Each dimension is limited by itself: with 1280 x 984 available, a wish of 1308 x 400
        // becomes 1264 x 400. The resize must come before the move, since centring uses the new
        // size.
        want = want.boundedTo(area.size() - QSize(16, 48));
        resize(want);
        move(area.center() - rect().center());
    } else {
        resize(want);
    }
    // The first window created becomes the program's one; a later one leaves the pointer alone,
    // and the destructor clears it only for the window it names.
    if (!ReklStatusForm)
        ReklStatusForm = this;
}

TReklStatusForm::~TReklStatusForm()
{
    if (ReklStatusForm == this)
        ReklStatusForm = nullptr;
}

bool ShowReklStatusForm()
{
    if (!ReklStatusForm)
        return false;
    // A window already visible gets no new show event from show(), so the recount is called
    // directly; otherwise showEvent runs it.
    if (ReklStatusForm->isVisible())
        ReklStatusForm->FormShow();
    else
        ReklStatusForm->show();
    ReklStatusForm->raise();
    ReklStatusForm->activateWindow();
    return true;
}

// Looked up anew on each call, the given data module before the program's own. Null when there is
// neither, which callers must check.
Table *TReklStatusForm::complaints() const
{
    TDataFiler *d = m_data ? m_data.data() : DataFiler;
    return d ? d->ReklamasjonTable : nullptr;
}

QStringList TReklStatusForm::GridRow(int row) const
{
    QStringList texts;
    for (int c = 0; c < GridColumns; ++c)
        texts << Grid->item(row, c)->text();
    return texts;
}

void TReklStatusForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimizing, and
    // start no recount.
    if (!event->spontaneous())
        FormShow();
}

void TReklStatusForm::FormShow()
{
    // Closed by the idle timer or never opened by its group: opened here as the list does.
    if (Table *t = complaints(); t && !t->Active())
        TableOpen(*t);
    // The years come first because the count reads its year from the box. Filling it sends no
    // signal, so the count runs once.
    fillYears();
    SummerStatus();
}

void TReklStatusForm::fillYears()
{
    Table *t = complaints();
    int earliest = 0;
    QString why;
    // A failed lookup is only logged, and the list is still built. A closed table skips the lookup
    // and leaves earliest at 0.
    if (t && t->Active() && !EarliestComplaintYear(*t, earliest, &why))
        WriteLog(QStringLiteral("FEIL: reklamasjonstatus: ") + why);
    const int current = QDate::currentDate().year();
    // Read before the box is cleared, so the user's year survives the refill. If it is no longer
    // offered, the last entry is chosen.
    const QString chosen = DatoCombo->currentText();
    QStringList years;
    for (int y : StatusSummaryYears(earliest, current))
        years << QString::number(y);
    const QSignalBlocker quiet(DatoCombo);
    DatoCombo->clear();
    DatoCombo->addItems(years);
    const int keep = years.indexOf(chosen);
    DatoCombo->setCurrentIndex(keep >= 0 ? keep : int(years.size()) - 1);
}

// Brings the table out of edit or insert state before counting. False means the post or cancel
// failed, and SummerStatus then does not count.
bool TReklStatusForm::settlePendingEdit(Table &table)
{
    TDataFiler *d = m_data ? m_data.data() : DataFiler;
    // Emitted before State and Modified are read, as whatever listens to the source may change
    // both.
    if (d && d->ReklamasjonSource)
        emit d->ReklamasjonSource->UpdateData();
    if (table.State() != TableState::Edit && table.State() != TableState::Insert)
        return true;
    // A changed record is stored so that the count can include it; an untouched edit or insert is
    // dropped.
    return table.Modified() ? table.Post() : table.Cancel();
}

void TReklStatusForm::SummerStatus()
{
    // Reset first, so that with no open table, or an edit that cannot be settled, the views don't
    // keep the previous year's figures.
    m_counts = StatusCounts();
    const bool filtered = FilterValg->isChecked();
    const int year = DatoCombo->currentText().toInt();
    Table *t = complaints();
    if (t && t->Active() && settlePendingEdit(*t)) {
        WaitCursor wait;
        QString why;
        if (!CountStatusYear(*t, year, filtered, m_counts, &why))
            WriteLog(QStringLiteral("FEIL: reklamasjonstatus: ") + why);
    }
    const QList<QStringList> rows = StatusSummaryGrid(m_counts);
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            Grid->item(r, c)->setText(rows[r][c]);
    Chart->Show(m_counts, year, filtered);
    // Gets only the engine and the year, not the filter choice; null stands for a table that is
    // not open.
    Pareto->Show(t && t->Active() ? t->Engine() : nullptr, year);
    if (!filtered)
        setWindowTitle(QStringLiteral("Reklamasjon status"));
}

// Returns an empty string when the user cancels. The suffix is added to a name typed without one:
// "status" becomes "status.csv".
QString TReklStatusForm::askFileName(const QString &suffix, const QString &filter, bool confirmOverwrite)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (!confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void TReklStatusForm::EksporterPareto1Click()
{
    const QString path = askFileName(QStringLiteral("csv"), QString(), false);
    if (path.isEmpty())
        return;
    QString why;
    if (!Pareto->ExportCsv(path, &why)) {
        WriteLog(QStringLiteral("FEIL: ") + why);
        ShowTextFileFailure(why);
    }
}

void TReklStatusForm::Eksporter1Click()
{
    const QString path = askFileName(QStringLiteral("csv"), QString(), false);
    if (path.isEmpty())
        return;
    TextFile file;
    if (CreateTextFile(file, path) != 0)
        return;
    // Writes the texts as the grid shows them, without a new count.
    for (int r = 0; r < GridRows; ++r)
        WriteTextLine(file, CsvLine(GridRow(r)));
    CloseTextFile(file);
}

void TReklStatusForm::LagrePng1Click()
{
    const QString path = askFileName(QStringLiteral("png"), QStringLiteral("PNG-bilde (*.png)"), true);
    QString why;
    // Cancelling leaves the path empty, so nothing is saved and no failure is shown.
    if (!path.isEmpty() && !Chart->SavePng(path, &why))
        ShowTextFileFailure(why);
}

void TReklStatusForm::LagreSvg1Click()
{
    const QString path = askFileName(QStringLiteral("svg"), QStringLiteral("SVG-tegning (*.svg)"), true);
    QString why;
    if (!path.isEmpty() && !Chart->SaveSvg(path, &why))
        ShowTextFileFailure(why);
}

void TReklStatusForm::Lukk1Click()
{
    close();
}
