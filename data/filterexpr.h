#pragma once
// Table filter texts ("aktiv<5", "REG_NR=12001 AND AVLEST=FALSE",
// "DATO<='31.12.2011' AND DATO>='01.01.2011'") parsed into a tree and turned into an SQL
// condition with bound parameters. Field names are checked against the table's layout and
// written into the SQL only through the caller's column function; every literal becomes a
// parameter, so no part of a filter text is ever pasted into SQL.
//
// Grammar (keywords and field names without regard to case):
//   expr    := and { OR and }
//   and     := unary { AND unary }
//   unary   := NOT unary | '(' expr ')' | compare
//   compare := field op value
//   field   := name | '[' name ']'          (brackets for names such as [E-mail])
//   op      := = | <> | < | <= | > | >=
//   value   := number | 'text' ('' inside for a quote) | TRUE | FALSE
// Dates and times are quoted: 'dd.mm.yyyy', 'dd.mm.yyyy hh:mm[:ss]', and 'hh:mm[:ss]' for a
// time field. A field of a table linked to this one by a key (a complaint's "kategori") is
// named as if it were the table's own.
#include "tabledef.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

struct FilterNode {
    enum class Kind { Compare, And, Or, Not };
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

    Kind kind = Kind::Compare;

    // Compare only.
    QString field;                  // the field's name as the layout spells it
    FieldType fieldType = FieldType::String;
    Op op = Op::Eq;
    QVariant value;                 // qlonglong/double, QString, bool, QDate, QDateTime, QTime
    bool wholeDay = false;          // a date without time against a date-time field
    // A field of a linked table (TableDef::linkedFields): its table and the link field.
    QString linkedTable;
    QString linkKey;

    // And, Or: two or more operands; Not: one.
    std::vector<FilterNode> children;
};

// Parses text against the layout. On failure returns false, leaves out untouched and, when
// error is given, tells what was wrong and where.
bool ParseFilter(const QString &text, const TableDef &def, FilterNode &out, QString *error);

// The SQL condition of a parsed filter. column gives the SQL expression of a field (quoted
// as the database wants it); literals are appended to params in the order of their '?'.
QString FilterToSql(const FilterNode &n, const std::function<QString(const QString &field)> &column,
                    QVariantList &params);
