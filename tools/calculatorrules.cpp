/*
 * Turns typed text and lists of tape entries into figures and display text, with no state kept
 * between calls. EntryValue parses what was typed and EntryText lays a number out as tape text,
 * while Recalculate and MinMaxRows parse the tape's text again, so a sum is built from what the
 * entries show. The options text and the tape lines each have a writer and a reader whose
 * character positions must stay in step.
 */
#include "calculatorrules.h"

#include "numberformat.h"

#include <cmath>
#include <limits>

namespace CalculatorRules {

QString EntryText(double value)
{
    QString text = FormatNumber(value, 14, 2);
    // Characters 9 and 6 of the fixed 14-character text: before the thousands and the millions.
    if (text.size() >= 8)
        text.insert(8, QLatin1Char(' '));
    // The later position is filled first, because an insertion at 5 would shift index 8.
    // Right-aligned, 1234567.89 takes indexes 4 to 13 and becomes "1 234 567.89" behind four
    // blanks.
    if (text.size() >= 5)
        text.insert(5, QLatin1Char(' '));
    return text;
}

std::optional<double> EntryValue(const QString &typed, double listSum)
{
    QString text = typed;
    double factor = 0;
    double dividend = 0;
    qsizetype at = text.indexOf(QLatin1Char('*'));
    if (at >= 0) {
        const QString part = text.left(at);
        // With nothing before the sign the list's sum steps in: at a sum of 50, "*2" enters 100
        // and "/4" enters 12.5.
        factor = part.isEmpty() ? listSum : ParseNumber(part);
        text.remove(0, at + 1);
    }
    at = text.indexOf(QLatin1Char('/'));
    if (at >= 0) {
        const QString part = text.left(at);
        dividend = part.isEmpty() ? listSum : ParseNumber(part);
        text.remove(0, at + 1);
    }
    // What remains after the cuts is the last number typed. For "100/8" the dividend is 100 and
    // value starts as 8, which gives 12.5.
    double value = ParseNumber(text);
    if (factor != 0)
        value *= factor;
    if (dividend != 0) {
        // A divisor of 0 is refused like a zero entry rather than putting "inf" on the tape.
        if (value == 0)
            return std::nullopt;
        value = dividend / value;
    }
    if (value == 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

CalculatorResults Recalculate(const QList<TapeEntry> &tape, int operation, const QString &operand,
                              bool otherShown, bool vatIncluded)
{
    CalculatorResults r;
    for (const TapeEntry &e : tape) {
        // Unticked entries stay on the tape but count neither in the sum nor in the average's
        // divisor.
        if (!e.ticked)
            continue;
        r.sum += ParseNumber(e.text);
        ++r.count;
    }
    r.average = r.count > 0 ? r.sum / r.count : 0;
    r.sumText = FormatGrouped(r.sum);
    r.averageText = FormatGrouped(r.average);
    r.countText = QString::number(r.count);
    // For a negative sum both texts stay empty, as the sum has no real root.
    if (r.sum >= 0) {
        r.squareText = FormatGrouped(r.sum * r.sum);
        r.rootText = FormatGrouped(std::sqrt(r.sum));
    }

    const double y = ParseNumber(operand);
    switch (static_cast<CalcOperation>(operation)) {
    case CalcOperation::Percent:
        r.other = y != 0 ? y * r.sum / 100 : 0;
        break;
    case CalcOperation::Divide:
        r.other = y != 0 ? r.sum / y : 0;
        break;
    case CalcOperation::Multiply:
        r.other = y != 0 ? r.sum * y : 0;
        break;
    // None (-1) and unknown numbers land here and pass the sum on unchanged, so the VAT below
    // still has a base.
    default:
        r.other = r.sum;
        break;
    }
    r.otherText = FormatGrouped(r.other);

    r.vatBase = otherShown ? r.other : r.sum;
    r.vatIncluded = vatIncluded;
    if (vatIncluded) {
        // The 125 holds the same 25 % as VatRate, so the two must change together. A base of 125
        // gives 100 without VAT and 25 in VAT; in the other branch a base of 100 gives 125 and the
        // same 25.
        r.counterpart = r.vatBase / 125 * 100;
        r.vat = r.vatBase - r.counterpart;
        r.counterpartCaption = QStringLiteral("eks. mva");
    } else {
        r.counterpart = r.vatBase * (1 + VatRate);
        r.vat = r.counterpart - r.vatBase;
        r.counterpartCaption = QStringLiteral("inkl. mva");
    }
    r.vatText = FormatGrouped(r.vat);
    r.counterpartText = FormatGrouped(r.counterpart);
    return r;
}

std::optional<std::pair<int, int>> MinMaxRows(const QList<TapeEntry> &tape)
{
    if (tape.isEmpty())
        return std::nullopt;
    double smallest = 1e17;
    double largest = 0;
    int minRow = -1;
    int maxRow = -1;
    for (int i = 0; i < tape.size(); ++i) {
        const double v = ParseNumber(tape[i].text);
        // Strict comparisons keep the first of equal values: 5, 2, 2 gives row 1 as the smallest
        // and row 0 as the largest.
        if (v < smallest) {
            smallest = v;
            minRow = i;
        }
        if (v > largest) {
            largest = v;
            maxRow = i;
        }
    }
    return std::make_pair(minRow < 0 ? 0 : minRow, maxRow < 0 ? 0 : maxRow);
}

QString SquareText(const QString &typed)
{
    const double v = ParseNumber(typed);
    return FormatNumber(v * v, 0, 0);
}

QString PiText()
{
    return FormatNumber(M_PI, 100, 8);
}

QString SquareRootText(const QString &typed)
{
    const double v = ParseNumber(typed);
    // The root of a negative number is no number; it enters as 0 like any unreadable text.
    return FormatNumber(v >= 0 ? std::sqrt(v) : 0, 0, 8);
}

QString ClipboardText(const QString &labelText)
{
    QString t = labelText;
    t.remove(QLatin1Char(' '));
    return t;
}

QString DroppedText(const QString &labelText)
{
    QString t = ClipboardText(labelText);
    // Zeros are cut only behind a decimal point, so "100" keeps its own. "1 234.50" becomes
    // "1234.5", and "100.00" loses its zeros and then the bare point.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

QString OptionsText(const CalculatorOptions &o)
{
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Characters 1 to 4 are the flags and 5 the operation; zeros fill up to 10, where 9 and 10 are
    // flags again, and the operand follows from 11. The default options give "1110000010".
    QString t = flag(o.averageShown) + flag(o.vatShown) + flag(o.otherShown) + flag(o.vatIncluded);
    t += QString::number(o.operation);
    while (t.size() < 10)
        t += QLatin1Char('0');
    if (o.microsoftMode)
        t[8] = QLatin1Char('1');
    if (o.alwaysOnTop)
        t[9] = QLatin1Char('1');
    return t + o.operand;
}

CalculatorOptions ReadOptions(const QString &text)
{
    // Positions count from 1 as in the layout of OptionsText. A text too short to reach a position
    // reads as off, so an empty text turns every flag off, whatever the struct's defaults are.
    auto on = [&text](int position) { return text.size() >= position && text[position - 1] == QLatin1Char('1'); };
    CalculatorOptions o;
    o.averageShown = on(1);
    o.vatShown = on(2);
    o.otherShown = on(3);
    o.vatIncluded = on(4);
    o.operation = 0;
    // isDigit also accepts digits of other scripts, hence the limit to ASCII.
    if (text.size() >= 5 && text[4].isDigit() && text[4].unicode() < 128)
        o.operation = text[4].digitValue();
    // Only the three operations of the box can be chosen; any other digit chooses none.
    if (o.operation > 2)
        o.operation = -1;
    o.microsoftMode = on(9);
    o.alwaysOnTop = on(10);
    o.operand = text.mid(10);
    return o;
}

QString TapeLine(const TapeEntry &entry)
{
    return (entry.ticked ? QStringLiteral("1") : QStringLiteral("0")) + entry.text;
}

std::optional<TapeEntry> ReadTapeLine(const QString &line)
{
    if (line.isEmpty())
        return std::nullopt;
    // A first character other than "1" reads as unticked, and it is dropped from the text in
    // either case.
    return TapeEntry{line.mid(1), line[0] == QLatin1Char('1')};
}

} // namespace CalculatorRules
