#pragma once
// The company description printout: the current company of the company table with its
// contacts, on the millimetre print engine under the company letterhead.
#include <QStringList>

class TDataFiler;

// The page routine: draws the whole description (every page) on the program's print engine.
// noteLines are the note's lines as the note control holds them.
void CompanyDescriptionPage(TDataFiler &data, const QStringList &noteLines);
