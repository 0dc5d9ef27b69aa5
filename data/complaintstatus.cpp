/*
 * Translates complaint status codes into what the windows show. The status box functions share one
 * array, where a code's position is its box index; filters, colours and summary columns each hold
 * the codes on their own. A new code must therefore be considered in each of them.
 */
#include "complaintstatus.h"

using namespace ComplaintStatus;

namespace {
// Order matters: positions 0 to 3 must match StatusBoxTexts, and the loop and bounds below assume
// five entries.
const int boxCodes[] = {Registrert, UnderBehandling, Ferdigstilt, Avvist, UtenTekst};
}

const QStringList &StatusBoxTexts()
{
    static const QStringList texts = {QStringLiteral("Registrert"), QStringLiteral("Under behandling"),
                                      QStringLiteral("Ferdigstilt"), QStringLiteral("Avist")};
    return texts;
}

int StatusBoxIndexOf(int aktiv)
{
    for (int i = 0; i < 5; ++i)
        if (boxCodes[i] == aktiv)
            return i;
    return -1;
}

int StatusOfBoxIndex(int index)
{
    return index >= 0 && index < 5 ? boxCodes[index] : -1;
}

QString StatusText(int aktiv)
{
    const int i = StatusBoxIndexOf(aktiv);
    return i >= 0 && i < StatusBoxTexts().size() ? StatusBoxTexts()[i] : QString();
}

const QList<StatusFilterEntry> &StatusFilterEntries()
{
    // The codes are written out in the filter texts, so a changed constant must be changed here
    // too; "aktiv<5" takes in 1 and 3.
    static const QList<StatusFilterEntry> entries = {
        {QStringLiteral("Alle reklamasjoner"), QString()},
        {QStringLiteral("Registrert, ikke behandlet"), QStringLiteral("aktiv=1")},
        {QStringLiteral("Under behandling"), QStringLiteral("aktiv=3")},
        {QStringLiteral("Registrerte og under behandling"), QStringLiteral("aktiv<5")},
        {QStringLiteral("Ferdigstilte reklamsjoner"), QStringLiteral("aktiv=5")},
        {QStringLiteral("Avist"), QStringLiteral("aktiv=10")},
    };
    return entries;
}

// Leaves *colour untouched when it returns false; a null colour just asks whether the code has
// one.
bool StatusRowColour(int aktiv, QColor *colour)
{
    QColor c;
    switch (aktiv) {
    case Registrert: c = QColor(0, 0, 255); break;
    case UnderBehandling: c = QColor(0, 128, 0); break;
    case Ferdigstilt: c = QColor(128, 128, 128); break;
    case Avvist: c = QColor(255, 0, 0); break;
    default: return false;
    }
    if (colour)
        *colour = c;
    return true;
}

QColor StatusSelectedBackground()
{
    return QColor(255, 255, 102);
}

const QStringList &StatusSummaryColumns()
{
    static const QStringList columns = {
        QStringLiteral("Alle avvik"), QStringLiteral("Registrert, ikke behandlet"),
        QStringLiteral("Under behandling"), QStringLiteral("Registrerte og under behandling"),
        QStringLiteral("Ferdigstiltet avvik"), QStringLiteral("Avvist")};
    return columns;
}

// Code 3 counts in the total, in its own column and in the combined one, so the columns do not add
// up to the total.
QStringList StatusSummaryColumnsOf(int aktiv)
{
    const QStringList &c = StatusSummaryColumns();
    switch (aktiv) {
    case Registrert: return {c[0], c[1], c[3]};
    case UnderBehandling: return {c[0], c[2], c[3]};
    case Ferdigstilt: return {c[0], c[4]};
    case Avvist: return {c[0], c[5]};
    default: return {c[0]};
    }
}
