#pragma once
// Helpers shared by the bound controls: reporting a table operation that failed, finding a
// record by a field's value without a full scan, and reading one value of another record
// without moving the cursor (what a lookup list shows for a stored key).
#include <QString>
#include <QStringList>
#include <QVariant>

class Table;

// Shows the database error window for the table's last failure, with message as the
// heading; a handler's silent abort stays silent. Always false, so callers can return it.
bool ReportTableFailure(Table &table, const QString &message);

// Moves the table to the first record (in the current order, within the filter and master
// link) whose field equals value. False, with the cursor where it was, when there is none.
bool LocateRecord(Table &table, const QString &fieldName, const QVariant &value);

// The value of resultField in the first record whose keyField equals key, read in the
// database; the cursor does not move. Invalid when there is no such record.
QVariant LookupValue(Table &table, const QString &keyField, const QVariant &key, const QString &resultField);

// Moves the table to the first record, in its current order within the filter and master
// link, whose field's text starts with prefix, without regard to case. On an order that leads
// with the field the index finds it; otherwise the records are read from the first. False,
// with the cursor where it was, when there is none.
bool LocatePrefix(Table &table, const QString &fieldName, const QString &prefix);

// Every text a field holds in the whole table, each once: what a list of its values must be
// wide enough for.
QStringList DistinctTexts(Table &table, const QString &fieldName);

// The smallest and largest value of a field over the whole table, when an index leads with
// the field (the index answers at once; without one the table is not read). False otherwise.
bool IndexedRange(Table &table, const QString &fieldName, QVariant &lowest, QVariant &highest);
