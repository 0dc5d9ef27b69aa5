#pragma once
// The complaint status codes (field "aktiv" of "reklamasjon") and everything the windows show
// for them: the record window's status box, the list's filter entries and row colours, and the
// status summary's columns. The one vocabulary the complaint windows share.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace ComplaintStatus {
constexpr int Registrert = 1;
constexpr int UnderBehandling = 3;
constexpr int Ferdigstilt = 5;
constexpr int Avvist = 10;
constexpr int UtenTekst = 100; // a code without a text of its own
} // namespace ComplaintStatus

// The status box's four entries, in box order.
const QStringList &StatusBoxTexts();

// Entry of the status box for a code: 1 -> 0, 3 -> 1, 5 -> 2, 10 -> 3, 100 -> 4 (one past the
// entries, so the box shows none). -1 for any other code: the box is left as it was.
int StatusBoxIndexOf(int aktiv);

// The code an entry of the status box stands for (0 -> 1 ... 3 -> 10, 4 -> 100); -1 otherwise.
int StatusOfBoxIndex(int index);

// The status box's text for a code; empty for 100 and for codes outside the table.
QString StatusText(int aktiv);

// One entry of the list's status filter. An empty filter means filtering switched off.
struct StatusFilterEntry {
    QString text;
    QString filter;
};

// The list's six filter entries, in order; entry 3 is the one chosen when the list is shown.
const QList<StatusFilterEntry> &StatusFilterEntries();
constexpr int DefaultStatusFilterEntry = 3;

// Text colour of a list row with this code; false for default grid colours.
bool StatusRowColour(int aktiv, QColor *colour);

// Background of a selected or focused cell in a coloured row.
QColor StatusSelectedBackground();

// The status summary's six count columns, in order.
const QStringList &StatusSummaryColumns();

// The summary columns that count a complaint with this code ("Alle avvik" counts every code).
QStringList StatusSummaryColumnsOf(int aktiv);
