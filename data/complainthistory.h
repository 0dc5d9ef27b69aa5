#pragma once
// The change history of the complaints (table "rk_historikk"): one row per changed field of
// every stored post, a row for a new complaint and one for a delete, written in the post's own
// unit of work so that the history never disagrees with the data. Rows are only ever added.
#include "table.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DbEngine;
struct TableDef;

struct HistoryEntry {
    qint64 number = 0;     // the row's identity: later rows have higher numbers
    int complaint = 0;     // the complaint's "id"
    QString event;         // HistoryEvent::...
    QString field;         // the field's name; empty for a new complaint and a delete
    QString oldValue;
    QString newValue;
    QString user;
    QDateTime time;
};

namespace HistoryEvent {
inline const QString New = QStringLiteral("Ny");
inline const QString Changed = QStringLiteral("Endret");
inline const QString Deleted = QStringLiteral("Slettet");
} // namespace HistoryEvent

class ComplaintHistory {
public:
    // Writes the rows of one stored write of a complaint table with this layout, on db inside
    // the caller's unit of work. False when a row was refused (db's error says why).
    static bool Record(DbEngine &db, const TableDef &complaints, const RecordWrite &write, const QString &user,
                       const QDateTime &when);
    // Adds one change of a field kept outside the complaint table (the deadline), in a unit
    // of work of its own unless the caller has one.
    static bool RecordChange(DbEngine &db, int complaint, const QString &field, const QString &oldValue,
                             const QString &newValue, const QString &user, const QDateTime &when);
    // The history of the complaint that now holds this number, newest first. A number given
    // again after a delete shows only the rows from its new complaint on; the older rows stay.
    static bool Read(DbEngine &db, int complaint, QList<HistoryEntry> &out);
    // A value as the history shows it: dates as dd.mm.yyyy (with the time when it has one),
    // numbers without a needless fraction.
    static QString ValueText(const QVariant &value);
};
