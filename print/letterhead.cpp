/*
 * Builds the company details line from the settings and draws the top of a page. The engine's
 * current position carries the layout: column and right-hand text goes on the current line, and
 * NextLine moves down. What is drawn depends on whether the paper is pre-printed, but both ways
 * end in the 8-point body font, which the caller's next text inherits.
 */
#include "letterhead.h"

#include "printengine.h"
#include "settings.h"

#include <algorithm>

QString LetterheadDetails()
{
    QString line = ReadSetting(QStringLiteral("Firma_Navn")) + QLatin1Char(' ')
        + ReadSetting(QStringLiteral("Firma_PostNr")) + QLatin1Char(' ')
        + ReadSetting(QStringLiteral("Firma_PostSted"))
        + QStringLiteral(" Telefon: ") + ReadSetting(QStringLiteral("Firma_Telefon"));
    const QString fax = ReadSetting(QStringLiteral("Firma_Telefax"));
    if (!fax.isEmpty())
        line += QStringLiteral(" Telefax: ") + fax;
    line += QStringLiteral(" Org.nr: ") + ReadSetting(QStringLiteral("Firma_OrgNr"))
        + QStringLiteral("  Kontonr.:") + ReadSetting(QStringLiteral("Firma_Kontonr"));
    return line.left(255);
}

void Letterhead(PrintEngine &engine, const QString &title, bool footer)
{
    engine.SetJobTitle(title);
    const QString details = LetterheadDetails();

    engine.SetColumn(0);
    engine.SetRow(0);
    engine.SetPenPixels(1);
    engine.SetFont(ReadSetting(QStringLiteral("Skriver_HeaderFont")), 20);

    const bool prePrinted = ReadSettingInt(QStringLiteral("Skriver_FortryktHeader")) == 1;
    if (prePrinted) {
        if (ReadSettingInt(QStringLiteral("PrnLHJH")) == 1)
            engine.TextRight(0, title);
        else
            engine.TextInColumn(0, title);
        // This step uses the line height of the 20-point title, so it comes before SetFont, which
        // takes a new one.
        engine.NextLine(1);
        engine.SetFont(ReadSetting(QStringLiteral("Skriver_Font")), 8);
    } else {
        engine.TextInColumn(0, ReadSetting(QStringLiteral("Firma_Navn")));
        engine.TextRight(0, title);
        engine.NextLine(1);
        engine.SetFont(ReadSetting(QStringLiteral("Skriver_Font")), 8);
        if (footer) {
            // Under the bottom margin; with a margin too narrow for the line it is kept on
            // the sheet rather than drawn past its edge.
            const int height = engine.TextHeight(QStringLiteral("@My"));
            // With a sheet 2970 pixels high and a line of 40, a bottom edge at 2869 gives 2919;
            // one at 2949 would give 2999 and is held at 2930.
            const int y = std::min(engine.BottomEdge() + height + 10, engine.PageBox().height() - height);
            engine.TextOutDevice(engine.ToDevice(engine.X()), y, details);
        } else {
            engine.TextInColumn(0, details);
        }
    }
    engine.RecomputeLineHeight();
    engine.NextLine(1);
    // The setting counts lines: 2 moves down two more line heights, and a negative number moves
    // up.
    if (prePrinted)
        engine.NextLine(ReadSettingInt(QStringLiteral("Skriver_Logojustering")));
}

void Letterhead(const QString &title, bool footer)
{
    Letterhead(PrintEngine::instance(), title, footer);
}
