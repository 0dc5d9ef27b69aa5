#pragma once
// The adding machine's rules, without its window: what a typed entry enters on the tape, the
// sums, the other calculation and the VAT of the ticked entries, the options text and the
// lines of the tape file.
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct TapeEntry
{
    QString text;
    bool ticked = true;
};

// The operations of the other calculation, in the order of their box.
enum class CalcOperation { None = -1, Percent = 0, Divide = 1, Multiply = 2 };

struct CalculatorResults
{
    double sum = 0;
    int count = 0;
    double average = 0;
    double other = 0;       // the other calculation's result
    double vatBase = 0;
    double vat = 0;
    double counterpart = 0; // without VAT when it is included in the sum, else with it
    bool vatIncluded = false;
    QString sumText, averageText, countText, squareText, rootText, otherText, vatText, counterpartText;
    QString counterpartCaption; // "inkl. mva" or "eks. mva"
};

struct CalculatorOptions
{
    bool averageShown = true;
    bool vatShown = true;
    bool otherShown = true;
    bool vatIncluded = false;
    int operation = 0;         // index in the operation box, -1 for none
    bool microsoftMode = true;
    bool alwaysOnTop = false;
    QString operand;
};

namespace CalculatorRules {

constexpr double VatRate = 0.25;
constexpr int PixelsPerEntry = 14;

// The tape text of a value: 16 characters with spaces between the thousands.
QString EntryText(double value);

// The value a typed entry adds to the tape ("12,5", "3*4", "100/8", "*2", "/4", "2*10/4"),
// or nothing when it is refused: a zero or unreadable entry, a division by zero, or a result
// too large to be a number.
std::optional<double> EntryValue(const QString &typed, double listSum);

// Every figure of a non-empty tape; an empty tape leaves the shown figures alone, so the
// caller does not ask then.
CalculatorResults Recalculate(const QList<TapeEntry> &tape, int operation, const QString &operand,
                              bool otherShown, bool vatIncluded);

// The rows of the smallest and the largest entry, ticked or not, the first of equal values
// winning; the top row stands for one that cannot be found. Nothing for an empty tape.
std::optional<std::pair<int, int>> MinMaxRows(const QList<TapeEntry> &tape);

// The letter keys of the entry field.
QString SquareText(const QString &typed);     // K
QString PiText();                             // P
QString SquareRootText(const QString &typed); // R

// A result label's text as copied to the clipboard and as entered when dropped.
QString ClipboardText(const QString &labelText);
QString DroppedText(const QString &labelText);

// The options text stored with the window's placement, and its reading.
QString OptionsText(const CalculatorOptions &options);
CalculatorOptions ReadOptions(const QString &text);

// One line of the tape file: "1" or "0" and the entry's text. An empty line holds no entry.
QString TapeLine(const TapeEntry &entry);
std::optional<TapeEntry> ReadTapeLine(const QString &line);

} // namespace CalculatorRules
