#include "fieldtextencoder.h"

#include "cp1252.h"
#include "dbrow.h"
#include "field.h"
#include "sqldialect.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

void appendDigits(QByteArray &out, int value, int width)
{
    char buf[4];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(buf, width);
}

void appendInteger(QByteArray &out, qint64 value)
{
    char buf[24];
    int i = int(sizeof buf);
    // Counted on the negative side, where every qint64 fits.
    qint64 v = value < 0 ? value : -value;
    do {
        buf[--i] = char('0' - v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        buf[--i] = '-';
    out.append(buf + i, qsizetype(sizeof buf) - i);
}

// Digits at s[from, from + n) as a number; -1 when one of them is not a digit.
int digits(QByteArrayView s, qsizetype from, qsizetype n)
{
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

void appendTextFileCp1252(QByteArray &out, QStringView text, bool memo)
{
    QString plain;
    FieldTextEncoder::AppendTextFileText(plain, text, memo);
    appendCp1252(out, plain);
}

} // namespace

FieldTextEncoder::FieldTextEncoder(const Field &field, const SqlDialect &dialect, bool textFile)
    : m_field(field), m_dialect(dialect), m_textFile(textFile)
{
    for (int i = 0; i < DaySlots; ++i) {
        m_dayKey[i] = -1;
        m_dayPlain[i] = false;
    }
    // Display formats (and the currency's own) take the general way.
    const bool formatted = !field.DisplayFormat().isEmpty();
    switch (field.DataType()) {
    case FieldType::String:
        m_way = Way::Text;
        break;
    case FieldType::Memo:
        m_way = textFile ? Way::Memo : Way::Text;
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        m_way = formatted ? Way::General : Way::Whole;
        break;
    case FieldType::Float:
        m_way = formatted ? Way::General : Way::Float;
        break;
    case FieldType::Boolean:
        m_way = Way::Boolean;
        if (textFile) {
            appendTextFileCp1252(m_true, ExportText(field, QVariant(true)), false);
            appendTextFileCp1252(m_false, ExportText(field, QVariant(false)), false);
        } else {
            m_true = toCp1252(ExportText(field, QVariant(true)));
            m_false = toCp1252(ExportText(field, QVariant(false)));
        }
        break;
    case FieldType::DateTime:
        m_way = formatted ? Way::General : Way::DateTime;
        break;
    default:
        m_way = Way::General;
        break;
    }
}

QString FieldTextEncoder::ExportText(const Field &field, const QVariant &value)
{
    if (field.DataType() == FieldType::Graphic || field.DataType() == FieldType::Blob)
        return value.isNull() ? QString()
                              : (field.DataType() == FieldType::Graphic ? QStringLiteral("(GRAPHIC)") : QStringLiteral("(BLOB)"));
    return field.DisplayTextOf(value);
}

void FieldTextEncoder::AppendTextFileText(QString &out, QStringView text, bool memo)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!IsControl(c))
            continue;
        out += text.mid(from, i - from);
        from = i + 1;
        if (!(memo && (c == u'\n' || c == u'\r')))
            out += QLatin1Char(' ');
    }
    out += text.mid(from);
}

void FieldTextEncoder::appendGeneral(QByteArray &out, const DbRow &row, int column) const
{
    const QVariant value = m_dialect.fromDb(row.value(column), m_field.DataType());
    if (!m_textFile)
        appendCp1252(out, ExportText(m_field, value));
    else if (m_field.DataType() == FieldType::Memo)
        appendTextFileCp1252(out, value.toString(), true);
    else
        appendTextFileCp1252(out, ExportText(m_field, value), false);
}

void FieldTextEncoder::append(QByteArray &out, const DbRow &row, int column)
{
    const DbRow::Kind kind = row.kind(column);
    if (kind == DbRow::Kind::Null)
        return; // an empty field has no text, in every type
    switch (m_way) {
    case Way::Text:
        // A text with a control character takes the general way, which writes it as a blank.
        if (kind == DbRow::Kind::Text
            && (m_textFile ? appendPlainUtf8AsCp1252(out, row.utf8(column)) : appendUtf8AsCp1252(out, row.utf8(column))))
            return;
        break;
    case Way::Memo:
        if (kind == DbRow::Kind::Text) {
            // The parts between the line breaks; the breaks are single bytes in UTF-8.
            const QByteArrayView text = row.utf8(column);
            const qsizetype start = out.size();
            qsizetype from = 0;
            bool ok = true;
            for (qsizetype i = 0; ok && i <= text.size(); ++i) {
                if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
                    ok = appendPlainUtf8AsCp1252(out, text.sliced(from, i - from));
                    from = i + 1;
                }
            }
            if (ok)
                return;
            out.truncate(start);
        }
        break;
    case Way::Whole:
        if (kind == DbRow::Kind::Integer) {
            const qint64 v = row.integer(column);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                appendInteger(out, v);
                return;
            }
        }
        break;
    case Way::Float:
        if (kind == DbRow::Kind::Float || kind == DbRow::Kind::Integer) {
            const double d = kind == DbRow::Kind::Float ? row.real(column) : double(row.integer(column));
            // As Field::TextOf writes a float.
            if (d == std::trunc(d) && std::fabs(d) < 1e15)
                appendInteger(out, qint64(d));
            else
                appendCp1252(out, QString::number(d, 'g', 15));
            return;
        }
        break;
    case Way::Boolean:
        if (kind == DbRow::Kind::Integer) {
            out += row.integer(column) != 0 ? m_true : m_false;
            return;
        }
        break;
    case Way::DateTime:
        if (kind == DbRow::Kind::Text && appendDateTime(out, row.utf8(column)))
            return;
        break;
    case Way::General:
        break;
    }
    appendGeneral(out, row, column);
}

bool FieldTextEncoder::appendDateTime(QByteArray &out, QByteArrayView s)
{
    // The engine's own form, "yyyy-MM-dd HH:mm:ss" with up to three decimals of a second;
    // anything else is left to the general way.
    if (s.size() < 19 || s.size() == 20 || s.size() > 23 || s[4] != '-' || s[7] != '-' || (s[10] != ' ' && s[10] != 'T')
        || s[13] != ':' || s[16] != ':' || (s.size() > 19 && s[19] != '.'))
        return false;
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    const int h = digits(s, 11, 2), mi = digits(s, 14, 2), sec = digits(s, 17, 2);
    int ms = 0;
    if (s.size() > 19) {
        ms = digits(s, 20, s.size() - 20);
        for (qsizetype i = s.size() - 20; ms >= 0 && i < 3; ++i)
            ms *= 10;
    }
    if (y < 1 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59 || ms < 0)
        return false;
    if (!plainDay(y, mo, d))
        return false;
    appendDigits(out, d, 2);
    out += '.';
    appendDigits(out, mo, 2);
    out += '.';
    appendDigits(out, y, 4);
    // Midnight is the day alone, as Field::TextOf has it; otherwise the time to the second.
    if (h != 0 || mi != 0 || sec != 0 || ms != 0) {
        out += ' ';
        appendDigits(out, h, 2);
        out += ':';
        appendDigits(out, mi, 2);
        out += ':';
        appendDigits(out, sec, 2);
    }
    return true;
}

bool FieldTextEncoder::plainDay(int year, int month, int day)
{
    // A valid day whose local clock keeps one offset from UTC from midnight to its last
    // millisecond: every time of it is a valid local time that reads back as written. A day
    // with a daylight-saving jump (or none at all) goes the general way, as QDateTime has it.
    const int key = year * 10000 + month * 100 + day;
    const int slot = key % DaySlots;
    if (m_dayKey[slot] == key)
        return m_dayPlain[slot];
    bool plain = false;
    const QDate date(year, month, day);
    if (date.isValid()) {
        const QDateTime first(date, QTime(0, 0));
        const QDateTime last(date, QTime(23, 59, 59, 999));
        plain = first.isValid() && last.isValid() && first.date() == date && first.time() == QTime(0, 0)
            && last.date() == date && last.time() == QTime(23, 59, 59, 999) && first.offsetFromUtc() == last.offsetFromUtc();
    }
    m_dayKey[slot] = key;
    m_dayPlain[slot] = plain;
    return plain;
}
