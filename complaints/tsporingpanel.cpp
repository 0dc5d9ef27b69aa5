/*
 * Shows the deadline, files and change history of the complaint current in ReklamasjonTable, and
 * lets the user change the first two. Signals from its data source go to scheduleRefresh, which
 * defers a single Refresh to the event loop; Refresh sets m_complaint and fills both lists from
 * the database. m_complaint is the number that adding files and setting the deadline work on, 0
 * when no stored complaint is current. Opening, saving and deleting take the attachment's number
 * from the selected row instead. Until SetData has supplied a data module, engine() is null and
 * the controls stay disabled.
 */
#include "tsporingpanel.h"

#include "attachmentcopies.h"
#include "attachmentstore.h"
#include "complaintdeadline.h"
#include "complainthistory.h"
#include "complaintstatus.h"
#include "datasource.h"
#include "dbengine.h"
#include "dialogs.h"
#include "errorseam.h"
#include "log.h"
#include "safefile.h"
#include "settings.h"
#include "systemqueries.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "waitcursor.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kArrow = QStringLiteral(" → ");

QString dayText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// A status code as the history shows it: the code and its text.
QString statusText(const QString &code)
{
    // Two fallbacks keep a history line readable: a value that is not a number is returned as it
    // is, and a number StatusText has no text for is shown as the bare code.
    bool ok = false;
    const int v = code.toInt(&ok);
    if (!ok)
        return code;
    const QString text = StatusText(v);
    return text.isEmpty() ? code : text;
}

} // namespace

// Builds the controls in code and leaves them disabled, since no data module is set yet. The
// object names are fixed strings by which the controls can be found, so renaming one affects
// whoever looks it up.
TSporingPanel::TSporingPanel(QWidget *parent) : QWidget(parent), m_copies(std::make_unique<AttachmentCopies>())
{
    setObjectName(QStringLiteral("SporingPanel"));
    setFixedWidth(PanelWidth);
    // The default way to open a copy. OpenWith is a public member, so a caller can replace it
    // after construction without touching AapneKnappClick.
    OpenWith = [](const QString &path) { return OpenDocument(path); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *fristRow = new QHBoxLayout;
    auto *fristLabel = new QLabel(QStringLiteral("Frist:"), this);
    eFrist = new QLineEdit(this);
    eFrist->setObjectName(QStringLiteral("eFrist"));
    eFrist->setPlaceholderText(QStringLiteral("dd.mm.åååå"));
    eFrist->setToolTip(QStringLiteral("Fristen for å lukke avviket. Trykk linjeskift for å lagre den."));
    eFrist->setMaximumWidth(110);
    fristLabel->setBuddy(eFrist);
    fristRow->addWidget(fristLabel);
    fristRow->addWidget(eFrist);
    fristRow->addStretch(1);
    layout->addLayout(fristRow);

    SporFaner = new QTabWidget(this);
    SporFaner->setObjectName(QStringLiteral("SporFaner"));
    layout->addWidget(SporFaner, 1);

    auto *vedlegg = new QWidget(SporFaner);
    auto *vl = new QVBoxLayout(vedlegg);
    vl->setContentsMargins(2, 2, 2, 2);
    VedleggListe = new QTreeWidget(vedlegg);
    VedleggListe->setObjectName(QStringLiteral("VedleggListe"));
    VedleggListe->setHeaderLabels({QStringLiteral("Fil"), QStringLiteral("Størrelse"), QStringLiteral("Lagt inn")});
    VedleggListe->setRootIsDecorated(false);
    VedleggListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Large enough for the stored thumbnails; fillAttachments puts either a thumbnail or a file
    // type icon in the first column.
    VedleggListe->setIconSize(QSize(40, 40));
    // The file name takes the width that is left over. Stretching of the last section is turned
    // off so that the size and date columns keep the widths set further down.
    VedleggListe->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    VedleggListe->header()->setStretchLastSection(false);
    VedleggListe->setToolTip(QStringLiteral("Dra filer hit, eller til avviksvinduet, for å legge dem ved."));
    vl->addWidget(VedleggListe, 1);
    auto *buttons = new QHBoxLayout;
    LeggTilKnapp = new QPushButton(QStringLiteral("Legg til..."), vedlegg);
    LeggTilKnapp->setObjectName(QStringLiteral("LeggTilKnapp"));
    AapneKnapp = new QPushButton(QStringLiteral("Åpne"), vedlegg);
    AapneKnapp->setObjectName(QStringLiteral("AapneKnapp"));
    LagreKnapp = new QPushButton(QStringLiteral("Lagre som..."), vedlegg);
    LagreKnapp->setObjectName(QStringLiteral("LagreKnapp"));
    SlettKnapp = new QPushButton(QStringLiteral("Slett"), vedlegg);
    SlettKnapp->setObjectName(QStringLiteral("SlettKnapp"));
    // The order of this list is the order of the buttons from left to right.
    for (QPushButton *b : {LeggTilKnapp, AapneKnapp, LagreKnapp, SlettKnapp})
        buttons->addWidget(b);
    vl->addLayout(buttons);
    SporFaner->addTab(vedlegg, QStringLiteral("Vedlegg"));

    HistorikkListe = new QTreeWidget(SporFaner);
    HistorikkListe->setObjectName(QStringLiteral("HistorikkListe"));
    HistorikkListe->setHeaderLabels(
        {QStringLiteral("Tidspunkt"), QStringLiteral("Bruker"), QStringLiteral("Felt"), QStringLiteral("Fra → til")});
    HistorikkListe->setRootIsDecorated(false);
    HistorikkListe->setWordWrap(false);
    HistorikkListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HistorikkListe->setToolTip(QStringLiteral("Hver endring av avviket, nyeste først. Historikken kan ikke endres."));
    SporFaner->addTab(HistorikkListe, QStringLiteral("Historikk"));
    // Widths from the font once, not measured from the rows on every move.
    const QFontMetrics fm(font());
    // Each width is that of a sample text in the panel's font plus 12 pixels of margin. The
    // samples follow the formats used when the rows are filled, such as dd.MM.yy hh:mm for the
    // time of a history line, so a longer format there needs a longer sample here.
    VedleggListe->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("000.0 MB")) + 12);
    VedleggListe->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("WWWW 00.00.00")) + 12);
    HistorikkListe->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("00.00.00 00:00")) + 12);
    HistorikkListe->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("WWWW")) + 12);
    HistorikkListe->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("saksbehandler")) + 12);

    connect(LeggTilKnapp, &QPushButton::clicked, this, &TSporingPanel::LeggTilKnappClick);
    connect(AapneKnapp, &QPushButton::clicked, this, &TSporingPanel::AapneKnappClick);
    connect(LagreKnapp, &QPushButton::clicked, this, &TSporingPanel::LagreKnappClick);
    connect(SlettKnapp, &QPushButton::clicked, this, &TSporingPanel::SlettKnappClick);
    // A double click opens the file just as the button does. It does not pass through the button's
    // enabled state, so AapneKnappClick tests the selection and the database itself.
    connect(VedleggListe, &QTreeWidget::itemDoubleClicked, this, &TSporingPanel::AapneKnappClick);
    connect(VedleggListe, &QTreeWidget::itemSelectionChanged, this, &TSporingPanel::updateButtons);
    // Enter emits both returnPressed and editingFinished, and leaving the field emits the latter
    // alone, so a date is also saved when the user just moves on. eFristChange may therefore run
    // twice for one entry; its test for an unchanged date ends a run that has nothing to save.
    connect(eFrist, &QLineEdit::returnPressed, this, &TSporingPanel::eFristChange);
    connect(eFrist, &QLineEdit::editingFinished, this, &TSporingPanel::eFristChange);
    updateButtons();
}

// Defined here and not in the header, because the unique_ptr member needs the full
// AttachmentCopies type to delete it and the header only declares the name.
TSporingPanel::~TSporingPanel() = default;

// Ties the panel to a data module. Setting the same one again returns early, which keeps the
// signals from being connected twice. m_data is a QPointer and turns null when the module is
// destroyed, which is why the other methods test it before use.
void TSporingPanel::SetData(TDataFiler *data)
{
    if (m_data == data)
        return;
    m_data = data;
    if (!data)
        return;
    DataSource *s = data->ReklamasjonSource;
    connect(s, &DataSource::RecordMoved, this, &TSporingPanel::scheduleRefresh);
    connect(s, &DataSource::StateChange, this, &TSporingPanel::scheduleRefresh);
    connect(s, &DataSource::LayoutChange, this, &TSporingPanel::scheduleRefresh);
    // Only a change without a field, one that concerns the record as a whole, causes a new read. A
    // change to a single field is passed over, so typing in the record window does not reload
    // files and history from the database.
    connect(s, &DataSource::DataChange, this, [this](Field *f) {
        if (!f)
            scheduleRefresh();
    });
    scheduleRefresh();
}

void TSporingPanel::scheduleRefresh()
{
    // One read after a burst of changes (a post moves, reloads and changes state at once).
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // With a delay of 0 the lambda runs when control is back in the event loop, after the burst is
    // over. Passing this as context drops the call if the panel is destroyed first. The flag is
    // cleared before Refresh, so a change signalled during the read schedules another one instead
    // of being lost.
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        Refresh();
    });
}

// The gate to the database: null unless a data module is set, the complaint table is active and
// its engine is open. Callers test the result before they dereference it.
DbEngine *TSporingPanel::engine() const
{
    if (!m_data || !m_data->ReklamasjonTable->Active())
        return nullptr;
    DbEngine *db = m_data->ReklamasjonTable->Engine();
    return db && db->isOpen() ? db : nullptr;
}

// Works out m_complaint from scratch, then updates the deadline, lists and buttons in that order.
// The number comes first because the steps after it depend on it, and the buttons come last
// because clearing the file list also clears the selection they are enabled by.
void TSporingPanel::Refresh()
{
    m_complaint = 0;
    if (engine()) {
        Table &t = *m_data->ReklamasjonTable;
        // A new complaint not yet stored has no files or history of its own.
        if (!t.IsEmpty() && t.State() != TableState::Insert)
            m_complaint = int(m_data->ReklamasjonTableid->AsInteger());
    }
    // While the user is typing a deadline the text is left alone, or a refresh in the background
    // would wipe it out. Without a stored complaint the field is emptied even when it has the
    // focus, since the text then belongs to nothing.
    if (!eFrist->hasFocus() || !m_complaint)
        eFrist->setText(m_complaint ? dayText(m_data->ReklamasjonTablefrist->Value().toDate()) : QString());
    fillAttachments();
    fillHistory();
    updateButtons();
}

void TSporingPanel::fillAttachments()
{
    VedleggListe->clear();
    if (!m_complaint)
        return;
    QList<AttachmentInfo> list;
    AttachmentStore store(*engine());
    // A failed read is only logged, not shown, because this runs on each move between complaints
    // and a message every time would block the user.
    if (!store.List(m_complaint, list))
        WriteLog(QStringLiteral("FEIL: ") + store.LastError());
    // Looked up once: the provider reads the desktop's icon theme.
    static const QFileIconProvider icons;
    for (const AttachmentInfo &a : list) {
        auto *item = new QTreeWidgetItem(VedleggListe);
        item->setText(0, a.fileName);
        item->setText(1, AttachmentStore::SizeText(a.size));
        item->setText(2, a.addedBy + QLatin1Char(' ') + a.addedAt.toString(QStringLiteral("dd.MM.yy")));
        item->setToolTip(2, a.addedBy + QLatin1Char(' ') + a.addedAt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        // The attachment's number travels with the row, in the user data of column 0.
        // selectedAttachment reads it back from there, so both must use the same column and role.
        item->setData(0, Qt::UserRole, a.number);
        item->setToolTip(0, QStringLiteral("%1\n%2\nSHA-256: %3").arg(a.fileName, a.type, a.sha256));
        QPixmap thumb;
        // An empty thumbnail, or one that does not decode as PNG, falls back to the desktop's icon
        // for the file name.
        if (!a.thumbnail.isEmpty() && thumb.loadFromData(a.thumbnail, "PNG"))
            item->setIcon(0, QIcon(thumb));
        else
            item->setIcon(0, icons.icon(QFileInfo(a.fileName)));
    }
}

void TSporingPanel::fillHistory()
{
    HistorikkListe->clear();
    if (!m_data || !engine())
        return;
    Table &t = *m_data->ReklamasjonTable;
    const int number = t.IsEmpty() ? 0 : int(m_data->ReklamasjonTableid->AsInteger());
    if (!number)
        return;
    QList<HistoryEntry> h;
    // On failure the list stays empty, as it was cleared above, and the cause goes to the log.
    if (!ComplaintHistory::Read(*engine(), number, h)) {
        WriteLog(QStringLiteral("FEIL: kan ikke lese historikken: ") + engine()->lastError().message);
        return;
    }
    for (const HistoryEntry &e : h) {
        auto *item = new QTreeWidgetItem(HistorikkListe);
        item->setText(0, e.time.toString(QStringLiteral("dd.MM.yy hh:mm")));
        item->setToolTip(0, e.time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        item->setText(1, e.user);
        // The creation and the deletion of a complaint concern no single field, so these lines
        // carry a fixed text in the field column and leave the from-to column blank.
        if (e.event == HistoryEvent::New) {
            item->setText(2, QStringLiteral("Nytt avvik"));
        } else if (e.event == HistoryEvent::Deleted) {
            item->setText(2, QStringLiteral("Slettet"));
        } else if (e.field.compare(QLatin1String("aktiv"), Qt::CaseInsensitive) == 0) {
            // Status changes stand out: bold, in the new status's colour.
            item->setText(2, QStringLiteral("Status"));
            item->setText(3, statusText(e.oldValue) + kArrow + statusText(e.newValue));
            QFont bold = item->font(0);
            bold.setBold(true);
            QColor colour;
            for (int c = 0; c < HistorikkListe->columnCount(); ++c) {
                item->setFont(c, bold);
                // The colour is set only when StatusRowColour reports one for the new status;
                // otherwise the line is bold in the list's ordinary colour.
                if (StatusRowColour(e.newValue.toInt(), &colour))
                    item->setForeground(c, colour);
            }
        } else {
            item->setText(2, e.field);
            // Long texts on one line; the whole of both in the tip.
            item->setText(3, QString(e.oldValue).replace(QLatin1Char('\n'), QLatin1Char(' ')) + kArrow
                                 + QString(e.newValue).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            item->setToolTip(3, QStringLiteral("Fra: %1\nTil: %2").arg(e.oldValue, e.newValue));
        }
    }
}

// Adding is also allowed for a new complaint still in Insert, as AddFiles stores it first. The
// deadline needs a stored complaint, since eFristChange writes by number. Opening and saving a
// copy stay possible on a read-only table because they do not change the complaint.
void TSporingPanel::updateButtons()
{
    const bool complaint = m_complaint != 0 || (m_data && engine() && m_data->ReklamasjonTable->State() == TableState::Insert);
    const bool selected = m_complaint && !VedleggListe->selectedItems().isEmpty();
    const bool readOnly = !m_data || m_data->ReklamasjonTable->ReadOnly();
    LeggTilKnapp->setEnabled(complaint && !readOnly);
    AapneKnapp->setEnabled(selected);
    LagreKnapp->setEnabled(selected);
    SlettKnapp->setEnabled(selected && !readOnly);
    eFrist->setEnabled(m_complaint != 0 && !readOnly);
}

void TSporingPanel::tell(const QString &heading, const QString &line)
{
    ReportFailure({FailureKind::Notice, heading, {line, QString()}, 0});
}

// Makes sure there is a stored complaint to attach to: a record in Insert is posted first, and a
// refused post returns false so that no file is added.
bool TSporingPanel::ensureStoredComplaint()
{
    if (!m_data || !engine())
        return false;
    Table &t = *m_data->ReklamasjonTable;
    if (t.State() == TableState::Insert && !TablePost(t))
        return false;
    if (t.IsEmpty())
        return false;
    // Read directly and not left to Refresh, because the refresh that the post may set off waits
    // for the event loop, while AddFiles needs the new number at once.
    m_complaint = int(m_data->ReklamasjonTableid->AsInteger());
    return m_complaint != 0;
}

QStringList TSporingPanel::DroppedFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    // A drag can also carry web addresses; these are left out, as AddFiles works on paths.
    for (const QUrl &u : mime->urls())
        if (u.isLocalFile())
            files << u.toLocalFile();
    return files;
}

void TSporingPanel::AddFiles(const QStringList &paths)
{
    // The test for an empty list comes first, so a drop without usable files does not store a
    // half-written new complaint.
    if (paths.isEmpty() || !ensureStoredComplaint())
        return;
    AttachmentStore store(*engine());
    QStringList refused;
    {
        WaitCursor wait;
        // One refused file does not stop the rest. LastError is collected right after the failing
        // call, before a later file can replace it, and the messages wait until the wait cursor is
        // gone and the list shows what was taken.
        for (const QString &p : paths)
            if (!store.AddFile(m_complaint, p, CurrentUserName()))
                refused << store.LastError();
    }
    Refresh();
    SporFaner->setCurrentIndex(0);
    for (const QString &why : refused) {
        WriteLog(QStringLiteral("ADVARSEL: ") + why);
        tell(QStringLiteral("Vedlegget ble ikke lagt til"), why);
    }
}

void TSporingPanel::LeggTilKnappClick()
{
    QFileDialog dialog(this, QStringLiteral("Legg til vedlegg"));
    dialog.setObjectName(QStringLiteral("VedleggDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    AddFiles(dialog.selectedFiles());
}

// Returns 0 for no selection, which callers treat as nothing to do. The name is written only when
// a row is selected and a pointer was given.
qint64 TSporingPanel::selectedAttachment(QString *name) const
{
    const QList<QTreeWidgetItem *> items = VedleggListe->selectedItems();
    if (items.isEmpty())
        return 0;
    if (name)
        *name = items.first()->text(0);
    return items.first()->data(0, Qt::UserRole).toLongLong();
}

QString TSporingPanel::CopyFolder() const
{
    return m_copies->Folder();
}

void TSporingPanel::AapneKnappClick()
{
    QString name;
    const qint64 number = selectedAttachment(&name);
    if (!number || !engine())
        return;
    AttachmentStore store(*engine());
    QString why, path;
    {
        WaitCursor wait;
        // The desktop is handed a copy written by m_copies, not the stored data, so what another
        // program does to the file leaves the attachment as it was. An empty path means the copy
        // failed, with the reason in why.
        path = m_copies->Write(store, number, name, &why);
    }
    if (path.isEmpty()) {
        tell(QStringLiteral("Kan ikke åpne vedlegget"), why);
        return;
    }
    // With OpenWith unset the copy is written but not opened, and no message is given.
    if (OpenWith && !OpenWith(path))
        tell(QStringLiteral("Kan ikke åpne vedlegget"), QStringLiteral("Ingen program åpner filen ") + name);
}

void TSporingPanel::LagreKnappClick()
{
    QString name;
    const qint64 number = selectedAttachment(&name);
    if (!number || !engine())
        return;
    QFileDialog dialog(this, QStringLiteral("Lagre vedlegget som"));
    dialog.setObjectName(QStringLiteral("LagreVedleggDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    AttachmentStore store(*engine());
    WaitCursor wait;
    if (!store.SaveTo(number, dialog.selectedFiles().first()))
        tell(QStringLiteral("Kan ikke lagre vedlegget"), store.LastError());
}

void TSporingPanel::SlettKnappClick()
{
    QString name;
    const qint64 number = selectedAttachment(&name);
    // The question comes last in the test, so the user is asked only when a row is selected and
    // the database is open.
    if (!number || !engine() || !ConfirmDelete())
        return;
    AttachmentStore store(*engine());
    if (!store.Remove(number))
        tell(QStringLiteral("Kan ikke slette vedlegget"), store.LastError());
    Refresh();
}

// Checks and stores the typed deadline. Empty text leaves the date invalid, which removes the
// deadline. Every way out after the date is read puts a date in dd.MM.yyyy form, or nothing, back
// in the field, so half-typed text does not remain.
void TSporingPanel::eFristChange()
{
    if (!m_complaint || !engine())
        return;
    const QDate shown = m_data->ReklamasjonTablefrist->Value().toDate();
    const QString text = eFrist->text().trimmed();
    QDate deadline;
    if (!text.isEmpty()) {
        // Four-digit years are tried before two-digit ones, and the first format that gives a
        // valid date wins.
        for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy"}) {
            deadline = QDate::fromString(text, QString::fromLatin1(format));
            if (deadline.isValid())
                break;
        }
        // Qt reads a two-digit year as 19xx. Years before 1950 are moved a century on: 05.03.26 is
        // read as 1926 and becomes 2026, while 05.03.60 stays 1960. The rule looks only at the
        // year, so 1926 typed in full becomes 2026 as well.
        if (deadline.isValid() && deadline.year() < 1950)
            deadline = deadline.addYears(100);
        if (!deadline.isValid()) {
            // The stored date is put back before the message, so that a further editingFinished
            // finds an unchanged date and does not complain a second time.
            eFrist->setText(dayText(shown));
            tell(QStringLiteral("Ugyldig frist"), QStringLiteral("%1 er ikke en dato (dd.mm.åååå)").arg(text));
            return;
        }
    }
    // Two invalid dates are equal too, so an empty field on a complaint without a deadline ends
    // here without a write.
    if (deadline == shown) {
        eFrist->setText(dayText(shown));
        return;
    }
    QString why;
    const QDate reported = m_data->ReklamasjonTablevarseldato->Value().toDateTime().date();
    if (!ComplaintDeadline::Set(*engine(), m_complaint, deadline, reported, CurrentUserName(), &why)) {
        eFrist->setText(dayText(shown));
        tell(QStringLiteral("Fristen ble ikke endret"), why);
        return;
    }
    // The list and this window read the deadline with the record.
    Table &t = *m_data->ReklamasjonTable;
    // Only a table in Browse is read again; a record being edited keeps its unposted values. The
    // field may then still hold the old date, so the text below is set from deadline and not from
    // the table.
    if (t.State() == TableState::Browse)
        t.Refresh();
    eFrist->setText(dayText(deadline));
    fillHistory();
}
