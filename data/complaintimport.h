#pragma once
// Complaints read from a spreadsheet's CSV file: each column mapped to a field of the complaint
// (or of its classification and costs), every row checked (dates, numbers, field lengths, known
// customer and supplier numbers, codes, amounts) before anything is stored, and the accepted
// rows stored in one transaction, numbered from the highest number on, so that the register
// gets all of them or none.
#include "csvreader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DbEngine;

class ComplaintImport {
public:
    // A field a column can be mapped to.
    struct Target {
        QString name;        // the field's name ("kunde", "kategori")
        QString title;       // as the window offers it
    };
    // Every field a column can go to: the complaint's own (not its number, which the program
    // gives) and those of its classification and costs.
    static const QList<Target> &Targets();

    struct Refusal {
        qint64 line = 0;     // the file's line the row began on
        QString reason;
    };

    explicit ComplaintImport(DbEngine &engine) : m_engine(engine) {}

    bool Open(const QString &path, QString *why = nullptr);
    CsvReader &Reader() { return m_reader; }
    const QStringList &Header() const { return m_reader.Header(); }
    // Up to count records after the header, as read.
    QList<QStringList> Preview(int count);

    // The field of each column ("" leaves it out). The default takes the remembered mapping
    // (by column title) and otherwise a field whose name or title is the column's title.
    QStringList Mapping() const { return m_mapping; }
    void SetMapping(const QStringList &mapping);
    QStringList GuessMapping(const QString &remembered) const;
    // The mapping as remembered between imports: column title=field pairs.
    QString MappingText() const;

    // Reads every row and checks it; false when the file or the lists cannot be read (why).
    // progress(permille) runs now and then and returns false to stop.
    bool Check(QString *why = nullptr, const std::function<bool(int)> &progress = {});
    qint64 Accepted() const { return m_accepted; }
    const QList<Refusal> &Refusals() const { return m_refusals; }
    qint64 RefusalCount() const { return m_refusalCount; }

    // Stores the accepted rows of the last check in one transaction; on any failure nothing is
    // stored. first and last get the numbers given.
    bool Run(QString *why = nullptr, qint64 *first = nullptr, qint64 *last = nullptr,
             const std::function<bool(int)> &progress = {});

    // Refusals kept for the window; the count goes on past them.
    static constexpr int KeptRefusals = 1000;

private:
    struct Column;
    bool prepare(QString *why);
    // The row's values by column; false with why for a refused row.
    bool convert(const QStringList &fields, QVariantList &values, QString &why) const;

    DbEngine &m_engine;
    CsvReader m_reader;
    QStringList m_mapping;
    QList<int> m_targetOf;            // per column: index into Targets(), -1 left out
    QSet<qint64> m_companies;         // known company numbers
    QHash<QString, QSet<QString>> m_codes;   // active codes by column name
    qint64 m_accepted = 0;
    qint64 m_refusalCount = 0;
    QList<Refusal> m_refusals;
    QSet<qint64> m_refusedLines;
    bool m_checked = false;
    QDate m_today;
};

// A date or date-time typed in a spreadsheet: dd.mm.yyyy, d.m.yyyy, dd/mm/yyyy or yyyy-mm-dd,
// each with an optional time hh:mm or hh:mm:ss. Invalid when it is none of them.
QDateTime ParseSpreadsheetDate(const QString &text);
// A number with a point or a comma before its decimals and spaces between thousands.
bool ParseSpreadsheetNumber(const QString &text, double &out);
