#pragma once
// The complaint list's two searches, answered by the database instead of reading record by
// record: from the record after the current one, in the list's order and within its filter,
// to the first record that matches. The cursor moves there; without a match it moves to the
// last record. Neither search wraps around to the start, and neither shows a window: a
// failure is returned with its reason and the cursor stays where it was.
#include <QString>
#include <QStringList>

class Table;

enum class SearchOutcome { Found, NotFound, Failed };

// The text a search looks for: upper-cased by the program's rule (so æ, ø and å meet Æ, Ø
// and Å) and cut to 255 characters.
QString SearchTextOf(const QString &typed);

// Text search: the first record whose upper-cased avtale, lverandreklamasjon, beskrivelse,
// tiltak or dokumentasjon holds the search text anywhere. An empty text matches nothing.
// Uses the substring index when it is ready (see textindex.h), otherwise reads the table;
// indexKnownReady spares asking the database when the caller has seen it ready on this
// connection (nothing takes it away while the program runs).
SearchOutcome FindNextText(Table &table, const QString &typed, QString *why = nullptr, bool indexKnownReady = false);

// Number search: the first record in which the search text equals, character for character,
// the edit text of id, ordrenr, kreditnotanr, innkreditnr, refbilag, partinummer or
// fakturanr. An empty text meets an empty field.
SearchOutcome FindNextNumber(Table &table, const QString &typed, QString *why = nullptr);

// The fields of the number search, in the order they are tested.
const QStringList &NumberSearchFields();

// Gives every field of the number search its index (named after the field, as a sort by
// the field's title would). False, with why, when one cannot be made; the search is then
// still right, only slower.
bool EnsureNumberSearchIndexes(Table &table, QString *why = nullptr);
