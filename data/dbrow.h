#pragma once
// One row of a scan (DbEngine::scan), read in place: a column's storage class and its value
// as the database holds it, without a QVariant for every column. Valid only during the call
// that hands it over.
#include <QByteArrayView>
#include <QVariant>

class DbRow {
public:
    // Other: a value this back end does not read in place; value() gives it.
    enum class Kind { Null, Integer, Float, Text, Other };

    virtual ~DbRow() = default;
    virtual int columnCount() const = 0;
    virtual Kind kind(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double real(int column) const = 0;
    // The text of a Text column as UTF-8.
    virtual QByteArrayView utf8(int column) const = 0;
    // The value as query() hands it.
    virtual QVariant value(int column) const = 0;
};
