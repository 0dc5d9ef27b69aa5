/*
 * Prints a description of the company that is current in FirmaTable: address and numbers, type
 * boxes, notes, and last its contacts in a framed table. Everything goes to the shared PrintEngine
 * from top to bottom, and each step continues at the line where the one before it stopped, so
 * their order is the layout. Notes and contacts may run over several sheets, each with the
 * letterhead and the section's heading repeated. Nothing here begins or ends a print job, and the
 * company record is read without being moved.
 */
#include "companydescription.h"

#include "frozencontrols.h"
#include "letterhead.h"
#include "numberformat.h"
#include "printengine.h"
#include "settings.h"
#include "tdatafiler.h"
#include "waitcursor.h"

#include <QPainter>

namespace {

// Draws the frame and the column titles. The column positions 0, 35, 55, 75, 95 and 115 are used
// again for the contact rows, so they must be changed in both places.
void contactHeading(PrintEngine &e)
{
    e.SetTextColour(Qt::black);
    e.NextLine(1);
    if (QPainter *c = e.Canvas()) {
        // The frame around the rest of the page, which the contact lines fill.
        c->setPen(e.Pen());
        // Without a fill the rectangle is only an outline and leaves what is already on the page
        // visible. It runs from the current line to the bottom edge, so it has to be drawn before
        // the position moves on.
        c->setBrush(Qt::NoBrush);
        c->drawRect(QRect(QPoint(e.LeftEdge(), e.ToDevice(e.Y())), QPoint(e.RightEdge(), e.BottomEdge())));
    }
    e.ShadeLine();
    e.TextInColumn(0, QStringLiteral("Kontakt"));
    e.TextInColumn(35, QStringLiteral("Telefon"));
    e.TextInColumn(55, QStringLiteral("Mobil"));
    e.TextInColumn(75, QStringLiteral("Telefax"));
    e.TextInColumn(95, QStringLiteral("Privat"));
    e.TextInColumn(115, QStringLiteral("Avdeling"));
    e.SetBrush(QBrush(Qt::white, Qt::SolidPattern));
    e.NextLine(1);
}

// Leaves the position one line below the letterhead. The heading of the running section is left to
// the caller, as notes and contacts have different ones.
void nextSheet(PrintEngine &e, const QString &name)
{
    e.NewPage();
    Letterhead(e, name, true);
    e.NextLine(1);
}

} // namespace

void CompanyDescriptionPage(TDataFiler &d, const QStringList &noteLines)
{
    WaitCursor wait;
    PrintEngine &e = PrintEngine::instance();
    const QString font = ReadSetting(QStringLiteral("Skriver_Font"));
    Letterhead(e, QStringLiteral("FIRMA-BESKRIVELSE"), true);
    e.SetFont(font, 9);
    e.NextLine(2);

    const int half = e.HalfWidth();
    const QString navn = d.FirmaTableNavn->AsString();
    struct Line {
        QString left, label, value;
    };
    const Line head[] = {
        {QStringLiteral("Org.nr.: ") + d.FirmaTableOrgNr->AsString(), QStringLiteral("Telefon:"), d.FirmaTableTelefon->AsString()},
        {navn, QStringLiteral("Telefax:"), d.FirmaTableTelefax->AsString()},
        {d.FirmaTableGateadr->AsString(), QStringLiteral("Mobil:"), d.FirmaTableMobil->AsString()},
        {d.FirmaTablePostadr->AsString(), QStringLiteral("Privat:"), d.FirmaTablePrivattlf->AsString()},
        {d.FirmaTablePostnr->AsString() + QLatin1Char(' ') + d.FirmaTablePoststed->AsString(), QString(), QString()},
    };
    // Five rows, matching the array above. The last has no label, so its right half is skipped,
    // and it is followed by a step of two lines to set off the next block.
    for (int i = 0; i < 5; ++i) {
        e.TextInColumn(0, head[i].left);
        if (!head[i].label.isEmpty()) {
            e.TextInColumn(half + 20, head[i].label);
            e.TextInColumn(half + 45, head[i].value);
        }
        e.NextLine(i == 4 ? 2 : 1);
    }

    struct Pair {
        QString label, value, rightLabel, rightValue;
    };
    // A missing number prints as blank; AsInteger alone would give a number that looks real.
    const QString nr = d.FirmaTableNr->IsNull() ? QString() : QString::number(d.FirmaTableNr->AsInteger());
    const Pair pairs[] = {
        {ReadSetting(QStringLiteral("FirmaDef4")) + QLatin1Char(':'), d.FirmaTableBransje->AsString(), QStringLiteral("Kontonr:"),
         d.FirmaTableBankkonto->AsString()},
        {QStringLiteral("Kontakt:"), d.FirmaTableKontakt->AsString(), QStringLiteral("Konto inn:"), d.FirmaTableKontoInn->AsString()},
        {QStringLiteral("E-post:"), d.FirmaTableE_Mail->AsString(), QStringLiteral("Konto ut:"), d.FirmaTableKontoUt->AsString()},
        {QStringLiteral("Internett:"), d.FirmaTableHttp->AsString(), QStringLiteral("Kunde/lev. nr:"), nr},
    };
    for (int i = 0; i < 4; ++i) {
        e.TextInColumn(0, pairs[i].label);
        e.TextInColumn(25, pairs[i].value);
        e.TextInColumn(half + 20, pairs[i].rightLabel);
        e.TextInColumn(half + 45, pairs[i].rightValue);
        e.NextLine(i == 3 ? 2 : 1);
    }

    const QString def1 = ReadSetting(QStringLiteral("FirmaDef1"));
    // The supplier and customer blocks each appear only when their flag is set, which is why their
    // first box is ticked without a test. A company can have both, or neither, and a block left
    // out takes no lines.
    if (d.FirmaTableLeverandr->AsBoolean()) {
        e.CheckBoxText(0, ReadSetting(QStringLiteral("FirmaDef2")), true);
        e.CheckBoxText(50, ReadSetting(QStringLiteral("FirmaDef3")), d.FirmaTableUtstyr->AsBoolean());
        e.CheckBoxText(100, QStringLiteral("Rammeavtale"), d.FirmaTableAvtale->AsBoolean());
        e.NextLine(1);
    }
    if (d.FirmaTableKunde->AsBoolean()) {
        e.CheckBoxText(0, def1, true);
        e.CheckBoxText(50, QStringLiteral("Fast") + def1, d.FirmaTableFastkunde->AsBoolean());
        e.CheckBoxText(100, QStringLiteral("Momspliktig"), d.FirmaTableMva->AsBoolean());
        e.NextLine(2);
        e.CheckBoxText(0, QStringLiteral("Kredittbegrensning"), d.FirmaTableKreditt->AsBoolean());
        // Trimmed so that the sum starts exactly at column 100 whatever padding the formatting
        // adds. No line step follows here; the one after the block moves past this line.
        e.TextInColumn(100, FormatGrouped(d.FirmaTableKredittsum->AsFloat()).trimmed());
    }

    e.NextLine(2);
    if (!noteLines.isEmpty())
        e.SectionHeading(QStringLiteral("NOTAT:"));
    for (const QString &line : noteLines) {
        e.TextInColumn(0, line);
        e.NextLine(1);
        // Tested after each line, so the next one starts on a new sheet under a repeated heading
        // when the page is full.
        if (e.PageFull(2)) {
            nextSheet(e, navn);
            e.SectionHeading(QStringLiteral("NOTAT:"));
        }
    }

    e.SetFont(font, 8);
    e.NextLine(1);
    // Printed before the table is tested, so a contact table that is not open still gives the
    // heading and an empty frame.
    contactHeading(e);
    Table &k = *d.KontaktTable;
    if (!k.Active())
        return;
    // Lives until the function returns, so it covers both the walk through the contacts and the
    // jump back to the bookmark.
    FrozenControls frozen(k);
    // The walk moves the table's own cursor. The bookmark remembers the contact the user stood on,
    // and the last lines go back to it if it is valid.
    const Bookmark keep = k.GetBookmark();
    if (k.First()) {
        while (!k.Eof()) {
            e.TextInColumn(0, d.KontaktTableKontakt->AsString());
            e.TextInColumn(35, d.KontaktTableTelefon->AsString());
            e.TextInColumn(55, d.KontaktTableMobil->AsString());
            e.TextInColumn(75, d.KontaktTableTelefax->AsString());
            e.TextInColumn(95, d.KontaktTablePrivat->AsString());
            e.TextInColumn(115, d.KontaktTableAvdeling->AsString());
            e.NextLine(1);
            if (e.PageFull(2)) {
                nextSheet(e, navn);
                contactHeading(e);
            }
            // Ends the loop also when the move to the next contact fails, so the same row cannot
            // be printed over and over.
            if (!k.Next())
                break;
        }
    }
    if (keep.isValid())
        k.GotoBookmark(keep);
}
