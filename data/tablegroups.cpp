// The data module's opening and closing of the table groups, and the auto-close timer.
#include "tablegroups.h"

#include "catalogue.h"
#include "dataflags.h"
#include "dialogs.h"
#include "log.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "waitcursor.h"

#include <QTimer>

#include <limits>

namespace {

QString groupKey(const QString &group, const char *what)
{
    return QStringLiteral("Database_") + group + QLatin1Char('_') + QString::fromUtf8(what);
}

bool keyOn(const QString &group, const char *what)
{
    return ReadSettingInt(groupKey(group, what)) == 1;
}

void setModes(Table &t, const QString &group, GroupModes modes)
{
    switch (modes) {
    case GroupModes::None:
        return;
    case GroupModes::Set:
        t.SetReadOnly(keyOn(group, "Skrivebeskyttet"));
        t.SetExclusive(keyOn(group, "Eksklusiv"));
        return;
    case GroupModes::SwitchOn:
        if (keyOn(group, "Skrivebeskyttet"))
            t.SetReadOnly(true);
        if (keyOn(group, "Eksklusiv"))
            t.SetExclusive(true);
        return;
    case GroupModes::ReadOnlyAlways:
        t.SetReadOnly(true);
        t.SetExclusive(keyOn(group, "Eksklusiv"));
        return;
    }
}

// The alias a table of the group opens on: the group's own, another group's where the
// catalogue says so, or the one the catalogue fixes for it.
QString aliasOf(const TableOpening &opening, const QString &group)
{
    const TableDef *def = FindTableDefByName(opening.table);
    if (def && (opening.flags & KeepFixedAlias))
        return def->fixedAlias;
    if (def && !def->aliasGroup.isEmpty())
        return ReadSetting(groupKey(def->aliasGroup, "Mappe"));
    return ReadSetting(groupKey(group, "Mappe"));
}

const char *const kCloseOrder[] = {
    "ov99",   "o99",    "reklamasjon", "fv99",    "f99",      "tv99",    "t99",     "VAREUTAK",
    "Varer",  "element", "elemvare",   "Varer2",  "TIMER",    "REISER",  "UTLEGG",  "Utstyr",
    "PROSJEKT", "Ansatt", "POSTER",    "Kontakt", "Lever",    "KM",      "DOKUMENT", "bilder",
    "KABEL",  "STDJOBB", "KONTOER",    "SYSTEMER", "butikk",  "i99",     "iv99"};

} // namespace

const QList<GroupOpening> &TableGroupOpenings()
{
    static const QList<GroupOpening> steps = {
        {QStringLiteral("Personal"), GroupModes::ReadOnlyAlways, 0, {{QStringLiteral("Ansatt")}}, 8, true},
        // The cable table belongs to Utstyr too, but opens after the companies.
        {QStringLiteral("Utstyr"), GroupModes::Set, 0,
         {{QStringLiteral("STDJOBB"), 12}, {QStringLiteral("Utstyr"), 16}}, 0},
        {QStringLiteral("Timer"), GroupModes::Set, 0, {{QStringLiteral("TIMER"), 20}}, 0},
        // The modes are the documents' own; the pictures open quietly beside them.
        {QStringLiteral("Dokument"), GroupModes::SwitchOn, 0,
         {{QStringLiteral("DOKUMENT")}, {QStringLiteral("bilder"), 0, NoModes | NoLabel}}, 24},
        // The goods register has an alias of its own; the shop table stays on Verkstua.
        {QStringLiteral("Varer"), GroupModes::None, 0,
         {{QStringLiteral("VAREUTAK"), 28},
          {QStringLiteral("Varer"), 32},
          {QStringLiteral("Varer2"), 36},
          {QStringLiteral("butikk"), 0, KeepFixedAlias},
          {QStringLiteral("i99")},
          {QStringLiteral("iv99")},
          {QStringLiteral("element")},
          {QStringLiteral("elemvare")}},
         0},
        {QStringLiteral("Firma"), GroupModes::SwitchOn, 0,
         {{QStringLiteral("Lever"), 40}, {QStringLiteral("Kontakt")}}, 48, true},
        {QStringLiteral("Utstyr"), GroupModes::None, 0, {{QStringLiteral("KABEL")}}, 52},
        {QStringLiteral("Regnskap"), GroupModes::Set, 0,
         {{QStringLiteral("KONTOER"), 56}, {QStringLiteral("POSTER")}}, 60},
        // The trips and outlays get the group's alias only when the group opens.
        {QStringLiteral("Reise"), GroupModes::None, 0,
         {{QStringLiteral("KM"), 64},
          {QStringLiteral("REISER"), 68, AliasWhenOpened},
          {QStringLiteral("UTLEGG"), 0, AliasWhenOpened}},
         72},
        {QStringLiteral("Prosjekt"), GroupModes::SwitchOn, 0,
         {{QStringLiteral("PROSJEKT"), 76}, {QStringLiteral("SYSTEMER")}}, 80},
        // The complaints open among the sales documents.
        {QStringLiteral("Salg"), GroupModes::SwitchOn, 84,
         {{QStringLiteral("o99"), 86},
          {QStringLiteral("ov99"), 88},
          {QStringLiteral("reklamasjon"), 90},
          {QStringLiteral("f99"), 92},
          {QStringLiteral("fv99"), 96},
          {QStringLiteral("t99"), 98},
          {QStringLiteral("tv99")}},
         100},
    };
    return steps;
}

void TDataFiler::OpenAllFiles()
{
    // 1.-2.
    if (ProgramEnding())
        return;
    CloseAllFiles();
    WaitCursor waitCursor;
    const QString user = CurrentUserName();
    WriteLog(QStringLiteral("DB: Datafiler åpnes av ") + user);
    SetOpeningAllTables(true);

    // 3.
    ShowProgress(QStringLiteral("database: ") + ReadNetAlias() + QStringLiteral(", bruker: ") + user);
    SetProgressText(QStringLiteral("Åpner datafiler....."));
    SetProgressPosition(4);

    for (const GroupOpening &step : TableGroupOpenings()) {
        for (const TableOpening &o : step.tables) {
            Table *t = TableNamed(o.table);
            if (t && !(o.flags & AliasWhenOpened))
                t->SetDatabaseName(aliasOf(o, step.group));
        }
        const QString opensKey = groupKey(step.group, "Åpnes");
        if ((step.opensWithoutKey && !SettingExists(opensKey)) || ReadSettingInt(opensKey) == 1) {
            if (step.barBefore)
                SetProgressPosition(step.barBefore);
            for (const TableOpening &o : step.tables) {
                Table *table = TableNamed(o.table);
                if (!table)
                    continue;
                Table &t = *table;
                if (o.flags & AliasWhenOpened)
                    t.SetDatabaseName(aliasOf(o, step.group));
                if (!(o.flags & NoModes))
                    setModes(t, step.group, step.modes);
                if (!(o.flags & NoLabel))
                    SetProgressText(t.TableName());
                TableOpen(t);
                if (o.barAfter)
                    SetProgressPosition(o.barAfter);
            }
        }
        if (step.barEnd)
            SetProgressPosition(step.barEnd);
    }

    // 5.-6.
    waitCursor.restore();
    SetProgressText(QStringLiteral("Ferdig."));
    SetProgressPosition(0);
    CloseProgress();
    SetOpeningAllTables(false);
    SjekkAutoTimer();
}

void TDataFiler::CloseAllFiles()
{
    WaitCursor waitCursor;
    for (const char *name : kCloseOrder)
        if (Table *t = TableNamed(QLatin1String(name)))
            TableClose(*t);
}

void TDataFiler::SjekkAutoTimer()
{
    FileTimer->stop();
    if (ReadSettingInt(QStringLiteral("DataBase_AutoLukk")) != 1)
        return;
    const qint64 interval = qint64(ReadSettingInt(QStringLiteral("DataBase_AutoTimerSekund"))) * 1000;
    // An interval of 0 leaves the timer stopped; the timer takes at most about 24 days.
    if (interval > 0)
        FileTimer->start(int(qMin<qint64>(interval, std::numeric_limits<int>::max())));
}

void TDataFiler::FileTimerTimer()
{
    // Closing a table throws away a record being edited or inserted; a desk left idle in the
    // middle of a change keeps it: that table stays open, and a later tick closes it once the
    // change is posted or cancelled.
    WaitCursor waitCursor;
    for (const char *name : kCloseOrder) {
        Table *t = TableNamed(QLatin1String(name));
        if (t && t->State() != TableState::Edit && t->State() != TableState::Insert)
            TableClose(*t);
    }
}
