#pragma once
// The company letterhead drawn through the millimetre engine at the top of a page: the
// company name with the document title, or the title alone on pre-printed letter paper,
// and a line of company details under the title or at the foot of the sheet.
#include <QString>

class PrintEngine;

// Draws the letterhead on the current page of `engine` and leaves the current line under
// it. Also makes `title` the engine's job title. Called once per sheet, inside a page routine.
void Letterhead(PrintEngine &engine, const QString &title, bool footer);
// The same on the program's engine.
void Letterhead(const QString &title, bool footer);

// The company details line of the letterhead, from the company settings.
QString LetterheadDetails();
