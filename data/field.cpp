/*
 * Converts the values of one table column between stored form, typed text and shown text. A Field
 * holds no value itself: it reads and writes through its table by column index, and takes type and
 * formats from its FieldDef. AsString and DisplayText hand the current value to TextOf and
 * DisplayTextOf, which accept other values too; the display side falls back to TextOf where no
 * format applies. Convert stores nothing: it turns an input into the column's type or refuses it
 * with a reason.
 */
#include "field.h"
#include "table.h"
#include "textlength.h"

#include "fileutils.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>

namespace {

// "dd.MM.yyyy" and "HH:mm:ss" written digit by digit: grids and exports format every date
// of the rows they read, and the general date formatter is slow. Years outside 1..9999
// take the general way.
void putDigits(char16_t *out, int value, int width)
{
    // Fills from the right and pads with zeros, so 7 in width 2 becomes "07". Digits beyond the
    // width are lost, so the caller must keep the value in range and not negative.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

QString dayText(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // An invalid date leaves all three parts at 0, so it also goes this way and gives an empty
    // text.
    if (y < 1 || y > 9999)
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    char16_t buf[10] = {0, 0, u'.', 0, 0, u'.'};
    putDigits(buf, d, 2);
    putDigits(buf + 3, m, 2);
    putDigits(buf + 6, y, 4);
    // The buffer has no terminating zero, so the length must be given.
    return QString(reinterpret_cast<const QChar *>(buf), 10);
}

// The time must be valid, since the parts of an invalid one are -1; TextOf checks this before it
// calls. Milliseconds are left out.
QString clockText(const QTime &time)
{
    char16_t buf[8] = {0, 0, u':', 0, 0, u':'};
    putDigits(buf, time.hour(), 2);
    putDigits(buf + 3, time.minute(), 2);
    putDigits(buf + 6, time.second(), 2);
    return QString(reinterpret_cast<const QChar *>(buf), 8);
}

// One section of a number format split into what goes around the digits and the digit
// placeholders themselves.
struct NumberSection {
    QString prefix, suffix;  // literal text before the first and after the last placeholder
    int minInt = 0;          // '0' placeholders before the point, counted from the first '0'
    int minDec = 0;          // decimals up to the last '0' after the point
    int maxDec = 0;          // '0' and '#' placeholders after the point
    bool group = false;      // a ',' among the placeholders
    bool digits = false;     // false: the section is literal text only
};

// Reads the section once from left to right. "#,##0.00 kr" gives group true, minInt 1, minDec and
// maxDec 2 and the suffix " kr".
NumberSection parseSection(const QString &f)
{
    NumberSection s;
    bool seenDigit = false, afterPoint = false, zeroBeforePoint = false;
    QString pending; // literal text met since the last placeholder
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text runs to the next quote of the same kind, so a '0' or '#' inside it stays
            // text. Without a closing quote the rest of the section is literal.
            const int end = int(f.indexOf(c, i + 1));
            pending += f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(f.size()) : end;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (placeholder || ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !afterPoint)) {
            if (!seenDigit)
                s.prefix = pending;
            // Text between two placeholders is neither prefix nor suffix and is dropped here.
            pending.clear();
            seenDigit = true;
            if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                s.group = true;
            } else if (afterPoint) {
                // minDec takes over maxDec at each '0', so ".0#" gives 1 and 2, while ".#0" gives
                // 2 and 2.
                ++s.maxDec;
                if (c == QLatin1Char('0'))
                    s.minDec = s.maxDec;
            } else if (c == QLatin1Char('0') || zeroBeforePoint) {
                // After the first '0' a '#' counts too: "0#" asks for two digits, "#0" for one.
                zeroBeforePoint = true;
                ++s.minInt;
            }
            continue;
        }
        pending += c;
    }
    s.digits = seenDigit;
    if (seenDigit)
        s.suffix = pending;
    else
        s.prefix = pending;
    return s;
}

// Splits at ';' outside quotes: positive;negative;zero.
QStringList splitSections(const QString &f)
{
    // Starting with one empty section guarantees sections[0] even for an empty format. The quotes
    // stay in the output, because parseSection needs them to recognise literal text.
    QStringList out{QString()};
    QChar quote;
    for (const QChar c : f) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << QString();
            continue;
        }
        out.last() += c;
    }
    return out;
}

QString formatNumber(double v, const QString &format)
{
    // A display format in the "#,##0.00" style: '0' always a digit, '#' a digit only where the
    // number has one, a comma among them for grouping, anything else shown as it stands
    // ("##.#%"). Point as decimal separator, spaces between thousands.
    const QStringList sections = splitSections(format);
    QString fmt = sections[0];
    bool sign = v < 0;
    // A missing or empty section falls back to the first one, and a negative number then gets its
    // minus below. "0.0;;-" shows -2 as "-2.0" and 0 as "-".
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        fmt = sections[1];
        sign = false; // the negative section shows the sign itself
    } else if (v == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        fmt = sections[2];
    }
    const NumberSection s = parseSection(fmt);
    if (!s.digits)
        return s.prefix;
    QString digits = QString::number(std::fabs(v), 'f', s.maxDec);
    int dot = int(digits.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        int keep = int(digits.size());
        // Only the optional decimals are trimmed: with "0.0#" 2.5 is first "2.50" and then "2.5".
        while (keep > dot + 1 + s.minDec && digits[keep - 1] == QLatin1Char('0'))
            --keep;
        // When no decimal is left the point goes as well: with "0.##" 3 becomes "3", not "3.".
        if (keep == dot + 1)
            keep = dot;
        digits.truncate(keep);
    }
    // Searched again, since the cut may have removed the point. The fraction keeps its point.
    dot = int(digits.indexOf(QLatin1Char('.')));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot);
    // Without a '0' before the point a lone zero is not shown: 0.5 with "#.##" gives ".5".
    if (whole == QLatin1String("0") && s.minInt == 0)
        whole.clear();
    while (whole.size() < s.minInt)
        whole.prepend(QLatin1Char('0'));
    // Works from the right and stops before position 0, so no blank leads: "1234567" gets one at 4
    // and one at 1, giving "1 234 567". Zeros padded above are grouped too.
    if (s.group)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(' '));
    const QString number = whole + fraction;
    // The minus needs a digit other than zero after rounding: -0.004 with "0.00" shows "0.00".
    const bool negative = sign && number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + s.prefix + number + s.suffix;
}

// Date formats in the style "dd.mm.yyyy hh:nn" (m is the month, or the minute after an hour).
QString toQtDateFormat(const QString &f)
{
    // Qt reads M as month and m as minute, so the two must be told apart: "dd.mm.yyyy hh:nn"
    // becomes "dd.MM.yyyy hh:mm". Letters are compared in lower case and copied in runs.
    QString out;
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int n = 1;
        while (i + n < f.size() && f[i + n].toLower() == c)
            ++n;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(f.indexOf(f[i], i + 1));
            const QString lit = f.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('\'') + lit + QLatin1Char('\'');
            i = end < 0 ? int(f.size()) : end + 1;
            continue;
        }
        if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s') || c == QLatin1Char('z')) {
            out += QString(n, c);
        } else if (c == QLatin1Char('h')) {
            out += QString(n, c);
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            out += QString(n, QLatin1Char('m'));
        } else if (c == QLatin1Char('m')) {
            // Only the first run of m after an hour means minutes; clearing the flag makes the
            // last part of "hh:mm dd.mm" a month again.
            out += QString(n, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (c.isLetter()) {
            // Other letters are quoted, as Qt would read some of them as codes, such as t for the
            // time zone.
            out += QLatin1Char('\'') + f.mid(i, n) + QLatin1Char('\'');
        } else {
            out += f.mid(i, n);
        }
        i += n;
    }
    return out;
}

// A typed date (the forms of ParseTypedDate), with a time of day after a blank if any.
bool parseDateTimeText(const QString &text, QDateTime &out)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    // A failed parse leaves out untouched; AsDateTime relies on this when it ignores the result.
    const QDate date = ParseTypedDate(blank < 0 ? t : t.left(blank), QDate::currentDate());
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (blank >= 0) {
        const QString clock = t.mid(blank + 1).trimmed();
        time = QTime();
        // Each form must match the whole text, so "9:05" fails the first two and is read by the
        // last.
        for (const char *f : {"H:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
            time = QTime::fromString(clock, QString::fromLatin1(f));
            if (time.isValid())
                break;
        }
        if (!time.isValid())
            return false;
    }
    out = QDateTime(date, time);
    return out.isValid();
}

} // namespace

// The table pointer is followed without a check, so it must stay valid for as long as values are
// read or written.
Field::Field(Table *table, int index, const FieldDef &def, const QString &componentName)
    : m_table(table), m_index(index), m_def(def), m_name(componentName)
{
}

bool Field::IsNumeric() const
{
    switch (m_def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

int Field::DisplayWidth() const
{
    // A width in the definition wins. Otherwise the integer types get room for their longest
    // number: "-32768" has 6 characters, "65535" has 5 and "-2147483648" has 11.
    if (m_def.displayWidth > 0)
        return m_def.displayWidth;
    switch (m_def.type) {
    case FieldType::String: return qMax(1, m_def.size);
    case FieldType::SmallInt: return 6;
    case FieldType::Word: return 5;
    case FieldType::Integer:
    case FieldType::AutoInc: return 11;
    case FieldType::Boolean: return 5;
    case FieldType::DateTime: return 18;
    default: return 10;
    }
}

QVariant Field::Value() const
{
    return m_table->fieldValue(m_index);
}

QVariant Field::OldValue() const
{
    return m_table->oldFieldValue(m_index);
}

QString Field::trueText() const
{
    // boolText holds both words with ';' between them: "Ja;Nei" gives "Ja" here and "Nei" in
    // falseText. Without a ';' it is ignored.
    const int semi = int(m_def.boolText.indexOf(QLatin1Char(';')));
    return m_def.boolText.isEmpty() || semi < 0 ? QStringLiteral("True") : m_def.boolText.left(semi);
}

QString Field::falseText() const
{
    const int semi = int(m_def.boolText.indexOf(QLatin1Char(';')));
    return m_def.boolText.isEmpty() || semi < 0 ? QStringLiteral("False") : m_def.boolText.mid(semi + 1);
}

QString Field::AsString() const
{
    return TextOf(Value());
}

QString Field::TextOf(const QVariant &v) const
{
    if (v.isNull())
        return QString();
    switch (m_def.type) {
    case FieldType::Boolean:
        return v.toBool() ? trueText() : falseText();
    case FieldType::Float:
    case FieldType::Currency: {
        const double d = v.toDouble();
        // Whole numbers (customer, supplier and order numbers are floats) are written as
        // integers, the same text without the slow general float formatting.
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits hide the binary rounding of decimals, so 0.1 + 0.2 gives
        // "0.3".
        return QString::number(d, 'g', 15);
    }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QString();
        const QTime t = dt.time();
        // Midnight counts as no time of day and shows the date alone; parseDateTimeText reads a
        // date alone as midnight in turn.
        return t == QTime(0, 0) ? dayText(dt.date()) : dayText(dt.date()) + QLatin1Char(' ') + clockText(t);
    }
    case FieldType::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? dayText(d) : QString();
    }
    case FieldType::Time: {
        const QTime t = v.toTime();
        return t.isValid() ? clockText(t) : QString();
    }
    case FieldType::Graphic:
    case FieldType::Blob:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

qint64 Field::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (m_def.type == FieldType::Float || m_def.type == FieldType::Currency)
        return qint64(std::llround(v.toDouble()));
    // Text that is not a whole number gives 0: "12.5" is 0 here but 12.5 in AsFloat.
    if (m_def.type == FieldType::String || m_def.type == FieldType::Memo)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0.0;
    if (m_def.type == FieldType::String || m_def.type == FieldType::Memo) {
        QString s = v.toString().trimmed();
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return s.toDouble();
    }
    return v.toDouble();
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (m_def.type == FieldType::String || m_def.type == FieldType::Memo) {
        const QString s = v.toString().trimmed();
        return s.compare(trueText(), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    switch (m_def.type) {
    case FieldType::DateTime:
        return v.toDateTime();
    case FieldType::Date:
        return QDateTime(v.toDate(), QTime(0, 0));
    case FieldType::Time:
        // A QDateTime needs a date, so a bare time is placed on 30 December 1899, day zero of OLE
        // dates; only its time part carries data.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default: {
        QDateTime dt;
        parseDateTimeText(v.toString(), dt);
        return dt;
    }
    }
}

QString Field::DisplayText() const
{
    return DisplayTextOf(Value());
}

QString Field::DisplayTextOf(const QVariant &v) const
{
    if (v.isNull())
        return QString();
    const QString &fmt = m_def.displayFormat;
    switch (m_def.type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        if (!fmt.isEmpty())
            return formatNumber(v.toDouble(), fmt);
        // Currency without a format still gets grouping and two decimals: 1234.5 shows as "1
        // 234.50".
        if (m_def.type == FieldType::Currency)
            return formatNumber(v.toDouble(), QStringLiteral("#,##0.00"));
        return TextOf(v);
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        if (!fmt.isEmpty()) {
            const QString q = toQtDateFormat(fmt);
            if (m_def.type == FieldType::Date)
                return v.toDate().toString(q);
            if (m_def.type == FieldType::Time)
                return v.toTime().toString(q);
            return v.toDateTime().toString(q);
        }
        return TextOf(v);
    default:
        return TextOf(v);
    }
}

// True with a null out means that the input clears the field, and false leaves out null and the
// reason in why. Both pointers may be null. cutFrom is written only when a text was shortened, so
// the caller must set it beforehand.
bool Field::Convert(const QVariant &in, QVariant &out, QString *why, qsizetype *cutFrom) const
{
    auto refuse = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    out = QVariant();
    if (!in.isValid() || in.isNull())
        return true;
    // Qt 6 does not count an empty date as a null variant; the field does.
    if ((in.metaType().id() == QMetaType::QDateTime && !in.toDateTime().isValid())
        || (in.metaType().id() == QMetaType::QDate && !in.toDate().isValid())
        || (in.metaType().id() == QMetaType::QTime && !in.toTime().isValid()))
        return true;
    const bool inIsText = in.metaType().id() == QMetaType::QString;
    // The trimmed copy serves the types that are not text; String and Memo read the input itself,
    // untrimmed.
    const QString text = inIsText ? in.toString().trimmed() : QString();
    if (inIsText && text.isEmpty() && !IsText())
        return true; // an empty text clears a field of any other type
    switch (m_def.type) {
    case FieldType::String: {
        QString s = WithoutNulCharacters(in.metaType().id() == QMetaType::QDateTime || in.metaType().id() == QMetaType::QDate
            ? in.toDate().toString(QStringLiteral("dd.MM.yyyy")) : in.toString());
        // The size counts characters; a longer text keeps its first ones, whole.
        if (m_def.size > 0) {
            const qsizetype keep = CodePointPrefixSize(s, m_def.size);
            if (keep < s.size()) {
                // Counted before the cut, while the full text is still there. Shortening is
                // reported this way and is not a refusal.
                if (cutFrom)
                    *cutFrom = CodePointCount(s);
                s.truncate(keep);
            }
        }
        out = s;
        return true;
    }
    case FieldType::Memo:
        out = WithoutNulCharacters(in.toString());
        return true;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc: {
        qint64 n = 0;
        bool ok = false;
        if (inIsText) {
            n = text.toLongLong(&ok);
        } else if (in.metaType().id() == QMetaType::Double || in.metaType().id() == QMetaType::Float) {
            const double d = in.toDouble();
            // Only whole numbers pass: 3.0 gives 3, while 3.5 is refused and not rounded. The
            // bound keeps the cast within qint64; beyond it the result would be undefined.
            ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18;
            n = ok ? qint64(d) : 0;
        } else if (in.metaType().id() == QMetaType::Bool) {
            n = in.toBool() ? 1 : 0;
            ok = true;
        } else {
            n = in.toLongLong(&ok);
        }
        if (!ok)
            return refuse(QStringLiteral("'%1' er ikke et gyldig heltall").arg(in.toString()));
        // Integer and AutoInc keep this 32-bit range and the other two narrow it, so the cast to
        // int below cannot overflow.
        qint64 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
        if (m_def.type == FieldType::SmallInt) { lo = -32768; hi = 32767; }
        if (m_def.type == FieldType::Word) { lo = 0; hi = 65535; }
        if (n < lo || n > hi)
            return refuse(QStringLiteral("%1 er utenfor området %2..%3").arg(n).arg(lo).arg(hi));
        out = QVariant(int(n));
        return true;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        bool ok = false;
        double d;
        if (inIsText) {
            QString s = text;
            // Blanks are taken as thousands marks and a comma as the decimal point: "1 234,5"
            // gives 1234.5. "1.234,5" ends up with two points and is refused.
            s.remove(QLatin1Char(' '));
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            d = s.toDouble(&ok);
        } else {
            d = in.toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            return refuse(QStringLiteral("'%1' er ikke et gyldig tall").arg(in.toString()));
        out = QVariant(d);
        return true;
    }
    case FieldType::Boolean: {
        if (!inIsText) {
            out = QVariant(in.toBool());
            return true;
        }
        // The field's own words count beside the general ones: with "Ja;Nei" the texts "ja",
        // "TRUE" and "1" all give true.
        if (text.compare(trueText(), Qt::CaseInsensitive) == 0 || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text == QLatin1String("1")) {
            out = QVariant(true);
            return true;
        }
        if (text.compare(falseText(), Qt::CaseInsensitive) == 0 || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
            || text == QLatin1String("0")) {
            out = QVariant(false);
            return true;
        }
        return refuse(QStringLiteral("'%1' er ikke en gyldig verdi for %2").arg(text, m_def.name));
    }
    case FieldType::DateTime:
    case FieldType::Date: {
        QDateTime dt;
        switch (in.metaType().id()) {
        case QMetaType::QDateTime: dt = in.toDateTime(); break;
        case QMetaType::QDate: dt = QDateTime(in.toDate(), QTime(0, 0)); break;
        default:
            if (!parseDateTimeText(in.toString(), dt))
                return refuse(QStringLiteral("'%1' er ikke en gyldig dato").arg(in.toString()));
        }
        if (!dt.isValid())
            return refuse(QStringLiteral("Ugyldig dato"));
        // A Date column keeps only the day; a time of day in the input is dropped without a
        // refusal.
        out = m_def.type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
        return true;
    }
    case FieldType::Time: {
        QTime t;
        if (in.metaType().id() == QMetaType::QTime)
            t = in.toTime();
        else if (in.metaType().id() == QMetaType::QDateTime)
            t = in.toDateTime().time();
        else {
            // Seconds are optional: "8:15" fails here and passes the second form. Input that is
            // neither text nor a time has an empty text by now and is refused.
            t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
            if (!t.isValid())
                t = QTime::fromString(text, QStringLiteral("H:mm"));
        }
        if (!t.isValid())
            return refuse(QStringLiteral("'%1' er ikke et gyldig klokkeslett").arg(in.toString()));
        out = QVariant(t);
        return true;
    }
    case FieldType::Graphic:
    case FieldType::Blob:
        out = in.toByteArray();
        return true;
    }
    // Every case above returns, so only a type without a case gets here.
    return refuse(QStringLiteral("Ukjent felttype"));
}

bool Field::SetValue(const QVariant &value)
{
    return m_table->setFieldValue(m_index, value);
}

bool Field::SetAsString(const QString &text)
{
    // The text goes on as it is; nothing is trimmed or parsed here.
    return SetValue(QVariant(text));
}
