/*
 * Leads the user through importing complaints from a CSV file: open a file, match its columns to
 * fields, check the rows, then import. ComplaintImport does the reading, checking and storing,
 * while this window passes it the chosen mapping and shows its results. The import button is the
 * gate between the steps: it is enabled only after a check with at least one accepted row, and a
 * new file or a changed mapping closes it again. The database is asked for anew at each file and
 * compared once more before the import.
 */
#include "timportform.h"

#include "dialogs.h"
#include "settings.h"
#include "waitcursor.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int PreviewRows = 10;

} // namespace

// Takes a function instead of a database pointer, so the window can stay open while the program
// changes database. imported is called after a successful import and may be empty.
TImportForm::TImportForm(std::function<DbEngine *()> database, std::function<void()> imported, QWidget *parent)
    : QWidget(parent, Qt::Window), m_database(std::move(database)), m_imported(std::move(imported))
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Importer avvik fra regneark (CSV)"));
    VelgFilKnapp = new QPushButton(QStringLiteral("&Velg fil…"), this);
    VelgFilKnapp->setObjectName(QStringLiteral("VelgFilKnapp"));
    lFil = new QLabel(this);
    lFil->setObjectName(QStringLiteral("lFil"));
    lFormat = new QLabel(this);
    lFormat->setObjectName(QStringLiteral("lFormat"));
    Forhandsvisning = new QTableWidget(this);
    Forhandsvisning->setObjectName(QStringLiteral("Forhandsvisning"));
    Forhandsvisning->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KontrollerKnapp = new QPushButton(QStringLiteral("&Kontroller"), this);
    KontrollerKnapp->setObjectName(QStringLiteral("KontrollerKnapp"));
    lResultat = new QLabel(this);
    lResultat->setObjectName(QStringLiteral("lResultat"));
    lResultat->setWordWrap(true);
    Avviste = new QTableWidget(0, 2, this);
    Avviste->setObjectName(QStringLiteral("Avviste"));
    Avviste->setHorizontalHeaderLabels({QStringLiteral("Linje"), QStringLiteral("Avvist fordi")});
    Avviste->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Avviste->verticalHeader()->hide();
    Avviste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ImporterKnapp = new QPushButton(QStringLiteral("&Importer"), this);
    ImporterKnapp->setObjectName(QStringLiteral("ImporterKnapp"));
    LukkKnapp = new QPushButton(QStringLiteral("&Avbryt"), this);
    LukkKnapp->setObjectName(QStringLiteral("LukkKnapp"));

    auto *file = new QHBoxLayout;
    file->addWidget(VelgFilKnapp);
    file->addWidget(lFil, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(KontrollerKnapp);
    buttons->addStretch(1);
    buttons->addWidget(ImporterKnapp);
    buttons->addWidget(LukkKnapp);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(file);
    lay->addWidget(lFormat);
    lay->addWidget(Forhandsvisning, 2);
    lay->addWidget(lResultat);
    lay->addWidget(Avviste, 1);
    lay->addLayout(buttons);
    resize(900, 600);

    connect(VelgFilKnapp, &QPushButton::clicked, this, &TImportForm::VelgFilKnappClick);
    connect(KontrollerKnapp, &QPushButton::clicked, this, &TImportForm::KontrollerKnappClick);
    connect(ImporterKnapp, &QPushButton::clicked, this, &TImportForm::ImporterKnappClick);
    connect(LukkKnapp, &QPushButton::clicked, this, &QWidget::close);
    // Both steps start closed: checking needs an open file, and importing needs a check.
    KontrollerKnapp->setEnabled(false);
    setChecked(false);
}

TImportForm::~TImportForm() = default;

void TImportForm::VelgFilKnappClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Velg fil"), QString(),
                                                      QStringLiteral("CSV (*.csv *.txt);;Alle filer (*)"));
    if (!path.isEmpty())
        OpenFile(path);
}

// Row 0 of the preview holds the field choices. The result is null where a column has no box
// there.
QComboBox *TImportForm::MappingBox(int column) const
{
    return qobject_cast<QComboBox *>(Forhandsvisning->cellWidget(0, column));
}

// Everything from the previous file is cleared before the first step that can fail. A file that
// cannot be opened therefore leaves neither old rows on the screen nor an old import behind the
// buttons.
bool TImportForm::OpenFile(const QString &path)
{
    setChecked(false);
    Avviste->setRowCount(0);
    lResultat->clear();
    Forhandsvisning->clear();
    Forhandsvisning->setRowCount(0);
    Forhandsvisning->setColumnCount(0);
    KontrollerKnapp->setEnabled(false);
    m_import.reset();
    DbEngine *db = m_database ? m_database() : nullptr;
    if (!db) {
        lResultat->setText(QStringLiteral("Ingen database er åpen."));
        return false;
    }
    m_import = std::make_unique<ComplaintImport>(*db);
    // Remembers which database the import was made for; ImporterKnappClick compares it with the
    // one open by then.
    m_importOn = db;
    QString why;
    lFil->setText(path);
    if (!m_import->Open(path, &why)) {
        lResultat->setText(why);
        m_import.reset();
        return false;
    }
    // The guess starts from the mapping text saved by an earlier check or import. It has to be set
    // before Mapping() is read below, since the boxes are filled from there.
    m_import->SetMapping(m_import->GuessMapping(ReadSetting(MappingKey())));
    const QList<QStringList> rows = m_import->Preview(PreviewRows);
    const QStringList &header = m_import->Header();
    lFormat->setText(QStringLiteral("Skilletegn: %1    Tegnsett: %2    Kolonner: %3")
                         .arg(m_import->Reader().Separator() == ';' ? QStringLiteral("semikolon") : QStringLiteral("komma"),
                              CsvReader::EncodingName(m_import->Reader().FileEncoding()))
                         .arg(header.size()));
    Forhandsvisning->setColumnCount(int(header.size()));
    Forhandsvisning->setHorizontalHeaderLabels(header);
    // One row more than the preview, for the boxes in row 0. Preview row r is therefore shown in
    // table row r + 1.
    Forhandsvisning->setRowCount(int(rows.size()) + 1);
    const QStringList mapping = m_import->Mapping();
    for (int c = 0; c < header.size(); ++c) {
        auto *box = new QComboBox(Forhandsvisning);
        box->setObjectName(QStringLiteral("Felt%1").arg(c));
        // The first choice carries an empty field name, which is how an ignored column is written
        // in the mapping.
        box->addItem(QStringLiteral("(ikke importer)"), QString());
        for (const ComplaintImport::Target &t : ComplaintImport::Targets())
            box->addItem(t.title == t.name ? t.name : QStringLiteral("%1 (%2)").arg(t.title, t.name), t.name);
        // findData gives -1 for a field name that is not among the targets, and qMax turns that
        // into 0, the choice not to import. value(c) gives an empty text when the mapping is
        // shorter than the header.
        box->setCurrentIndex(qMax(0, box->findData(mapping.value(c))));
        // activated is sent only when the user picks something, so setting the index in code does
        // not trigger mappingChanged while the boxes are still being made.
        connect(box, &QComboBox::activated, this, &TImportForm::mappingChanged);
        Forhandsvisning->setCellWidget(0, c, box);
    }
    // Data rows may have fewer or more cells than the header. Short rows leave empty cells, and
    // surplus cells are not shown.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < header.size(); ++c)
            Forhandsvisning->setItem(r + 1, c, new QTableWidgetItem(rows[r][c]));
    Forhandsvisning->resizeColumnsToContents();
    KontrollerKnapp->setEnabled(true);
    lResultat->setText(QStringLiteral("Velg felt for kolonnene og trykk Kontroller."));
    return true;
}

// Collects the whole mapping from the boxes in column order, with an empty name where there is no
// box. The earlier check is dropped because its accepted rows belonged to the old mapping.
void TImportForm::mappingChanged()
{
    if (!m_import)
        return;
    QStringList mapping;
    for (int c = 0; c < Forhandsvisning->columnCount(); ++c)
        mapping << (MappingBox(c) ? MappingBox(c)->currentData().toString() : QString());
    m_import->SetMapping(mapping);
    setChecked(false);
}

// True alone does not open the import: a check that refused every row keeps the button disabled.
// False also empties the list of refusals but leaves the result text, so a message set just before
// stays readable.
void TImportForm::setChecked(bool checked)
{
    ImporterKnapp->setEnabled(checked && m_import && m_import->Accepted() > 0);
    if (!checked)
        Avviste->setRowCount(0);
}

void TImportForm::KontrollerKnappClick()
{
    if (!m_import)
        return;
    // Sends the boxes' present state to the import, so the check runs on what the user sees. It
    // also clears the results of the last check.
    mappingChanged();
    QString why;
    bool ok = false;
    {
        // The block ends the wait cursor before the outcome is shown.
        WaitCursor wait;
        ok = m_import->Check(&why);
    }
    if (!ok) {
        lResultat->setText(why);
        setChecked(false);
        return;
    }
    // Saved only after a check that went through, so a mapping that could not be checked does not
    // become the next file's guess.
    WriteSetting(MappingKey(), m_import->MappingText());
    const QList<ComplaintImport::Refusal> &refused = m_import->Refusals();
    Avviste->setRowCount(int(refused.size()));
    for (int r = 0; r < refused.size(); ++r) {
        Avviste->setItem(r, 0, new QTableWidgetItem(QString::number(refused[r].line)));
        Avviste->setItem(r, 1, new QTableWidgetItem(refused[r].reason));
    }
    QString text = QStringLiteral("%1 rader kan importeres, %2 avvises.")
                       .arg(m_import->Accepted())
                       .arg(m_import->RefusalCount());
    // The import may list fewer refusals than it counted. With 250 counted and 100 listed, the
    // text gives 250 as the number and adds that the first 100 are shown.
    if (m_import->RefusalCount() > refused.size())
        text += QStringLiteral(" De første %1 avviste vises.").arg(refused.size());
    if (m_import->RefusalCount() > 0 && m_import->Accepted() > 0)
        text += QStringLiteral(" Importer lagrer bare de godkjente radene; Avbryt lagrer ingenting.");
    lResultat->setText(text);
    ImporterKnapp->setText(QStringLiteral("&Importer %1 rader").arg(m_import->Accepted()));
    // Comes last, because mappingChanged closed the gate at the start of this method.
    setChecked(true);
}

void TImportForm::ImporterKnappClick()
{
    // If another database has been opened since the file was chosen, nothing is done: m_import
    // still works on the one it was made with, and the complaints would end up there. Opening the
    // file again ties the import to the present database.
    if (!m_import || (m_database && m_database() != m_importOn))
        return;
    QString why;
    qint64 first = 0, last = 0;
    bool ok = false;
    {
        WaitCursor wait;
        ok = m_import->Run(&why, &first, &last);
    }
    // A failed import also ends the check, so the user has to run Kontroller again before another
    // try.
    if (!ok) {
        lResultat->setText(why);
        setChecked(false);
        return;
    }
    WriteSetting(MappingKey(), m_import->MappingText());
    // Both ends are included in the count: numbers 101 to 140 make 40 complaints.
    lResultat->setText(QStringLiteral("%1 avvik er importert, nr. %2–%3.").arg(last - first + 1).arg(first).arg(last));
    // Closes the gate after success, so that a second click cannot store the same rows again.
    setChecked(false);
    ImporterKnapp->setEnabled(false);
    if (m_imported)
        m_imported();
}
