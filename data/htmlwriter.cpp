/*
 * Builds an HTML page piece by piece: the element functions return fixed markup, and those that
 * take a text place it through HtmlFit, which holds the line to HtmlLineLimit. HtmlFit only cuts
 * and never escapes, so a text has to pass HtmlEscape before it gets there.
 */
#include "htmlwriter.h"

QString HtmlEscape(const QString &text)
{
    // Most texts have nothing to replace and are handed back as they are.
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    while (p != end && p->unicode() != '&' && p->unicode() != '<' && p->unicode() != '>')
        ++p;
    if (p == end)
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += ch; break;
        }
    }
    return out;
}

QString HtmlFit(const QString &before, const QString &escapedText, const QString &after)
{
    // Counted in UTF-16 units after escaping: a cell's markup takes 26 + 6, which leaves 223 for
    // its text.
    const qsizetype room = HtmlLineLimit - before.size() - after.size();
    if (escapedText.size() <= room)
        return before + escapedText + after;
    // Returning here keeps cut - 1 below from becoming negative; a start of -1 would make
    // lastIndexOf search from the end of the text.
    if (room <= 0)
        return (before + after).left(HtmlLineLimit);
    qsizetype cut = room;
    // Do not end inside an entity: drop a trailing "&..." that lost its ";".
    const qsizetype amp = escapedText.lastIndexOf(QLatin1Char('&'), cut - 1);
    // With room for 10, an entity that starts at 8 and has its semicolon at 12 moves the cut back
    // to 8. One that ends before the cut is kept.
    if (amp >= 0) {
        const qsizetype semi = escapedText.indexOf(QLatin1Char(';'), amp);
        if (semi < 0 || semi >= cut)
            cut = amp;
    }
    // Nor between the two halves of a surrogate pair.
    if (cut > 0 && escapedText.at(cut - 1).isHighSurrogate())
        --cut;
    return before + escapedText.left(cut) + after;
}

QString HtmlHead(const QString &title)
{
    return HtmlFit(QStringLiteral("<html><head><meta Name=\"Generator\" Content=\"Holmvik\"><title>"), title,
                   QStringLiteral("</title></head><body bgcolor=\"#FFFFFF\">"));
}

QString HtmlHeading(const QString &text)
{
    return HtmlFit(QStringLiteral("<font size=6><b>"), text, QStringLiteral("</b></font>"));
}

QString HtmlTableStart()
{
    return QStringLiteral("<table  border=1 cellpadding=3 width=100%>");
}

QString HtmlRowStart()
{
    return QStringLiteral("<tr>");
}

QString HtmlHeaderCell(const QString &label, const QString &width)
{
    // width counts as markup here, so a longer one leaves less room for the label.
    return HtmlFit(QStringLiteral("<td width=") + width
                       + QStringLiteral(" align=left valign=top bgcolor=#E1E100><p align=left><b>"),
                   label, QStringLiteral("</b></td>"));
}

QString HtmlCellStart()
{
    return QStringLiteral("<td align=left valign=top>");
}

QString HtmlCellEnd()
{
    return QStringLiteral(" </td>");
}

QString HtmlCell(const QString &text)
{
    return HtmlFit(HtmlCellStart(), text, HtmlCellEnd());
}

QString HtmlRowEnd()
{
    return QStringLiteral("</tr>");
}

QString HtmlTableEnd()
{
    return QStringLiteral("</table>");
}

QString HtmlEnd()
{
    return QStringLiteral("</body></html>");
}
