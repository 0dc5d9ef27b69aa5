#pragma once
// One field's export text written straight from a scanned row (Table::ScanStoredFields) in
// Windows-1252: the same bytes as the encoded display text of the value the cursor would
// make of that column. The common values -- plain texts, whole numbers, date-times in the
// engine's own form -- are written without a QVariant, a QString or a QDateTime each; any
// other value goes the general way, through the field.
#include <QByteArray>
#include <QString>
#include <QVariant>

class DbRow;
class Field;
class SqlDialect;

class FieldTextEncoder {
public:
    // textFile: as the text file has the texts, whose lines must keep exactly the table's
    // fields: a memo's line feeds and carriage returns are left out, and every other control
    // character (a tab, a line break in a text field, NUL) is written as a blank. The field
    // and the dialect must outlive the encoder.
    FieldTextEncoder(const Field &field, const SqlDialect &dialect, bool textFile);

    // Appends the text of the row's column (the field's stored value) to out.
    void append(QByteArray &out, const DbRow &row, int column);

    // A field's export text of a value in the field's type: its display text; pictures and
    // other binary values are named, not written, since their bytes would break the lines.
    static QString ExportText(const Field &field, const QVariant &value);

    // The control characters of the text file's rule: C0, DEL and C1. Written as Windows-1252
    // they would be raw control bytes (a tab or a line break breaks the line's fields).
    static bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
    // Appends a text as the text file has it; memo: its line breaks are left out.
    static void AppendTextFileText(QString &out, QStringView text, bool memo);

private:
    enum class Way { General, Text, Memo, Whole, Float, Boolean, DateTime };

    void appendGeneral(QByteArray &out, const DbRow &row, int column) const;
    bool appendDateTime(QByteArray &out, QByteArrayView text);
    bool plainDay(int year, int month, int day);

    const Field &m_field;
    const SqlDialect &m_dialect;
    bool m_textFile;
    Way m_way = Way::General;
    QByteArray m_true, m_false;

    // Days on which the local clock runs without a jump, looked up once per day.
    static constexpr int DaySlots = 1024;
    int m_dayKey[DaySlots];
    bool m_dayPlain[DaySlots];
};
