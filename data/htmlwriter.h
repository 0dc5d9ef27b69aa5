#pragma once
// The small HTML writer of the table export: each element is one fixed line of the page.
// Texts taken from the data go through HtmlEscape first; the elements themselves add nothing
// but their markup.
#include <QString>

// "&", "<" and ">" as "&amp;", "&lt;" and "&gt;".
QString HtmlEscape(const QString &text);

QString HtmlHead(const QString &title);
QString HtmlHeading(const QString &text);
QString HtmlTableStart();
QString HtmlRowStart();
// width is the text of the header cell's width attribute, e.g. "25%".
QString HtmlHeaderCell(const QString &label, const QString &width);
QString HtmlCell(const QString &text);
// What HtmlCell puts around its text, for writers that send the parts one after another.
QString HtmlCellStart();
QString HtmlCellEnd();
QString HtmlRowEnd();
QString HtmlTableEnd();
QString HtmlEnd();

// The page's lines are built in buffers of 255 characters. A data text that does not fit is
// cut so that the element's markup stays whole (and no entity is split), so a long value
// never leaves a cell or the table open.
constexpr int HtmlLineLimit = 255;
QString HtmlFit(const QString &before, const QString &escapedText, const QString &after);
