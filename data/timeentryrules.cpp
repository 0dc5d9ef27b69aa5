// The data module's rules of the time table "TIMER": a new entry starts from the last saved
// one, a saved entry without hours gets them from its times, weekday and breaks.
#include "tdatafiler.h"

#include "errorseam.h"
#include "tableops.h"

#include <QDateTime>

void TDataFiler::TidTableNewRecord(Table &)
{
    const RememberedTimeEntry &h = TidHusk;
    if (OkDato)
        Arbeid.date = Arbeid.date.addDays(1);
    TidTableDATO->SetAsDateTime(QDateTime(Arbeid.date, QTime(0, 0)));
    TidTableINITIALER->SetAsString(h.initials);
    TidTablePROSJEKTNR->SetAsFloat(h.project);
    TidTableSYSTEMNR->SetAsFloat(h.order);
    TidTableUTSTYRNR->SetAsFloat(h.equipment);
    TidTableUTSTYRDEL->SetAsFloat(h.equipmentPart);
    TidTableJOBB->SetAsFloat(0);
    TidTableAVLEST->SetAsBoolean(h.read);
    TidTableRUTINE->SetAsBoolean(h.routine);
    TidTableTYPE->SetAsInteger(h.type);
    TidTableKunKalender->SetAsBoolean(h.calendarOnly);
    TidTableTIMETYPE2->SetAsInteger(h.department);
    TidTableFRA->SetAsString(h.from);
    TidTableTIL->SetAsString(h.to);
    TidTableUTFORT->SetAsBoolean(h.done);
    TidTablePRIORITERT->SetAsBoolean(h.priority);
    TidTableEKSTERN->SetAsBoolean(h.away);
    if (KundeTimerApen)
        TidTableREG_NR->SetAsFloat(double(FirmaTableNr->AsInteger()));
}

void TDataFiler::TidTableBeforePost(Table &)
{
    const bool byHand = TidTableTIMER->AsFloat() != 0 || TidTableOVERTID_50->AsFloat() != 0
                        || TidTableOVERTID_10->AsFloat() != 0;
    // A time that is no time of day would give hours out of nothing: the entry is refused,
    // with the field named, and nothing is stored or remembered.
    QString from, to;
    const QString why = TimeEntryRefusal(TidTableFRA->AsString(), TidTableTIL->AsString(), byHand, from, to);
    if (!why.isEmpty()) {
        ReportFailure({FailureKind::Notice, QStringLiteral("Ugyldig tid"), {why, QStringLiteral("Timene er ikke lagret.")}, 0});
        Abort();
    }
    TidTableFRA->SetAsString(from);
    TidTableTIL->SetAsString(to);

    const QDate date = TidTableDATO->AsDateTime().date();
    Arbeid.date = date;
    RememberedTimeEntry &h = TidHusk;
    h.initials = TidTableINITIALER->AsString().left(6);
    h.project = TidTablePROSJEKTNR->AsFloat();
    h.order = TidTableSYSTEMNR->AsFloat();
    h.equipment = TidTableUTSTYRNR->AsFloat();
    h.equipmentPart = TidTableUTSTYRDEL->AsFloat();
    h.read = TidTableAVLEST->AsBoolean();
    h.routine = TidTableRUTINE->AsBoolean();
    h.type = qint16(TidTableTYPE->AsInteger());
    h.department = qint16(TidTableTIMETYPE2->AsInteger());
    h.from = from.left(5);
    h.to = to.left(5);
    h.done = TidTableUTFORT->AsBoolean();
    h.priority = TidTablePRIORITERT->AsBoolean();
    h.away = TidTableEKSTERN->AsBoolean();
    h.calendarOnly = TidTableKunKalender->AsBoolean();

    // Hours typed by hand stay as they are.
    if (byHand || from.isEmpty() || to.isEmpty())
        return;
    const HourSplit split = SplitHours(from, to, date.isValid() ? date.dayOfWeek() : 0, Arbeid);
    TidTableTIMER->SetAsFloat(split.ordinary);
    TidTableOVERTID_50->SetAsFloat(split.at50);
    TidTableOVERTID_10->SetAsFloat(split.at100);
}

void TDataFiler::TidTableBeforeDelete(Table &)
{
    if (!ConfirmDelete())
        Abort();
}

void TDataFiler::TidTableCalcFields(Table &)
{
    TidTableKODE->SetAsString(TidTablePRIORITERT->AsBoolean() ? QStringLiteral("!") : QString());
}

double TDataFiler::TotalTimeSum() const
{
    return TidTableTIMER->AsFloat() + TidTableOVERTID_50->AsFloat() + TidTableOVERTID_10->AsFloat();
}
