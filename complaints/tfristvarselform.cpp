/*
 * Fills a non-modal dialog with a user's deadline reminders and leads from a double-clicked row to
 * the complaint's record. ShowFristVarsel is the way in at start: it checks the user's setting,
 * lets Load read the reminders and shows the window only if there are some. A double-click moves
 * the current record of the shared complaint table and then calls ShowRecord, which the owner of
 * the form has to set. The check box writes the same setting that ShowFristVarsel reads.
 */
#include "tfristvarselform.h"

#include "complaintsidetables.h"
#include "complaintstatus.h"
#include "dbengine.h"
#include "errorseam.h"
#include "log.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFristVarselForm::TFristVarselForm(QWidget *parent, TDataFiler *data) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("FristVarselForm"));
    setWindowTitle(QStringLiteral("Frister"));
    setModal(false);
    resize(560, 320);
    auto *layout = new QVBoxLayout(this);
    Overskrift = new QLabel(this);
    Overskrift->setObjectName(QStringLiteral("Overskrift"));
    Overskrift->setWordWrap(true);
    layout->addWidget(Overskrift);
    FristListe = new QTreeWidget(this);
    FristListe->setObjectName(QStringLiteral("FristListe"));
    FristListe->setRootIsDecorated(false);
    FristListe->setHeaderLabels({QStringLiteral("Avvik nr."), QStringLiteral("Dato"), QStringLiteral("Frist"),
                                 QStringLiteral("Kunde"), QStringLiteral("Status")});
    FristListe->setToolTip(QStringLiteral("Dobbeltklikk for å åpne avviket"));
    layout->addWidget(FristListe, 1);
    auto *bottom = new QHBoxLayout;
    VisVedOppstart = new QCheckBox(QStringLiteral("Vis fristene ved oppstart"), this);
    VisVedOppstart->setObjectName(QStringLiteral("VisVedOppstart"));
    bottom->addWidget(VisVedOppstart);
    bottom->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Lukk"), this);
    close->setObjectName(QStringLiteral("LukkKnapp"));
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(FristListe, &QTreeWidget::itemDoubleClicked, this, &TFristVarselForm::FristListeDblClick);
    // clicked comes only from the user, unlike toggled, so the setChecked in Load does not write
    // the setting back.
    connect(VisVedOppstart, &QCheckBox::clicked, this, &TFristVarselForm::VisVedOppstartClick);
}

// Reading and writing settings goes to whichever file is open, so the user's file is opened first
// and the main one again afterwards. The value is kept in a variable because the switch back must
// come before the return; without it, later reads would go to the user's file.
bool TFristVarselForm::WantedByUser()
{
    OpenUserSettings();
    const bool wanted = ReadSettingJaNei(FristVarselKey, true);
    OpenMainSettings();
    return wanted;
}

void TFristVarselForm::SetWantedByUser(bool wanted)
{
    OpenUserSettings();
    WriteSettingJaNei(FristVarselKey, wanted);
    OpenMainSettings();
}

// Clears the old reminders before anything can fail, so a failed call leaves an empty list and not
// the previous user's. The false result does not tell a failure from an empty list; only a failed
// read is logged.
bool TFristVarselForm::Load(const QString &user, const QDate &today)
{
    m_reminders.clear();
    FristListe->clear();
    // Falls back on the program's shared data module when none was given. m_data is a QPointer and
    // turns null if the module is destroyed, so it is tested again here and on a double-click.
    if (!m_data)
        m_data = DataFiler;
    if (!m_data)
        return false;
    DbEngine *db = m_data->ReklamasjonTable->Engine();
    if (!db || !db->isOpen())
        return false;
    if (!ComplaintDeadline::Reminders(*db, user, today, m_reminders)) {
        WriteLog(QStringLiteral("FEIL: kan ikke lese fristene: ") + db->lastError().message);
        return false;
    }
    Overskrift->setText(QStringLiteral("Åpne avvik med %1 som saksbehandler der fristen er passert eller går ut "
                                       "innen %2 dager:")
                            .arg(user)
                            .arg(ComplaintDeadline::ReminderDays));
    for (const DeadlineReminder &m : m_reminders) {
        auto *item = new QTreeWidgetItem(FristListe);
        item->setText(0, QString::number(m.complaint));
        item->setText(1, m.reported.toString(QStringLiteral("dd.MM.yyyy")));
        item->setText(2, m.deadline.toString(QStringLiteral("dd.MM.yyyy")));
        item->setText(3, m.customer);
        item->setText(4, StatusText(m.status));
        // The number is kept as data beside the shown text, and FristListeDblClick looks the
        // complaint up by it.
        item->setData(0, Qt::UserRole, m.complaint);
        QColor colour;
        if (StatusRowColour(m.status, &colour))
            for (int c = 0; c < FristListe->columnCount(); ++c)
                item->setForeground(c, colour);
        // Passed: bold; still to come: plain.
        if (m.deadline < today) {
            // The comparison is strict: yesterday's deadline is bold, while today's still counts
            // as to come.
            QFont bold = item->font(2);
            bold.setBold(true);
            item->setFont(2, bold);
        }
    }
    for (int c = 0; c < FristListe->columnCount(); ++c)
        FristListe->resizeColumnToContents(c);
    VisVedOppstart->setChecked(WantedByUser());
    return !m_reminders.isEmpty();
}

// Works on the shared table, so a successful search changes the current record for everything else
// that shows that table.
void TFristVarselForm::FristListeDblClick()
{
    QTreeWidgetItem *item = FristListe->currentItem();
    if (!item || !m_data)
        return;
    const int complaint = item->data(0, Qt::UserRole).toInt();
    Table &t = *m_data->ReklamasjonTable;
    if (!t.Active() && !TableOpen(t))
        return;
    // Found by its number; the order and the filter the user chose stay.
    const QString indexName = t.IndexName();
    const QStringList indexFields = t.IndexFieldNames();
    // The key is looked up in the active index, so the switch to id has to succeed before FindKey
    // is tried.
    const bool found = t.SetIndexName(QStringLiteral("id")) && t.FindKey({complaint});
    // The order was set either by an index name or by a field list, and only that one is put back.
    // If neither was set, the empty name is restored. This happens before found is examined, so
    // the order returns also when the search fails.
    if (!indexName.isEmpty() || indexFields.isEmpty())
        t.SetIndexName(indexName);
    else
        t.SetIndexFieldNames(indexFields);
    if (!found) {
        // The list's filter hides it; the user's choice there is not changed behind his back.
        ReportFailure({FailureKind::Notice, QStringLiteral("Avvik nr. %1").arg(complaint),
                       {QStringLiteral("Avviket vises ikke med filteret som er valgt i listen."),
                        QStringLiteral("Velg \"Registrerte og under behandling\" eller \"Over fristen\".")},
                       0});
        return;
    }
    // Without a handler the complaint is still made current, but no window opens.
    if (ShowRecord)
        ShowRecord();
}

void TFristVarselForm::VisVedOppstartClick(bool checked)
{
    SetWantedByUser(checked);
}

// The setting is tested first, so a user who has switched the reminder off costs no database
// query. False covers a switched-off reminder, an empty list and a failed read alike.
bool ShowFristVarsel(TFristVarselForm &form)
{
    if (!TFristVarselForm::WantedByUser() || !form.Load(CurrentUserName(), QDate::currentDate()))
        return false;
    form.show();
    form.raise();
    return true;
}
