#pragma once
// The substring index over the five memo fields of the complaint table, which the text
// search reads instead of the whole table. Each engine's dialect builds and reads it:
//
// SQLite: a contentless FTS5 table with the trigram tokenizer over the upper-cased texts
// (rk_upper), detail=none so that it keeps only which rows hold each trigram, kept current
// by triggers on the complaint table. PostgreSQL: pg_trgm GIN indexes on the upper-cased
// fields, which the database keeps current itself.
//
// Trigrams give candidates only: every record whose upper-cased text holds the upper-cased
// search text is among them, and the search tests each candidate against the text itself.
#include "sqldialect.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class DbEngine;

// The memo fields in the order the text search tests them.
const QStringList &ComplaintMemoFields();

// Shortest search text, in characters, that the index can answer.
constexpr int TextIndexMinLength = 3;

// Missing also when the state cannot be read (ok false).
TextIndexState ComplaintTextIndexState(DbEngine &engine, bool *ok = nullptr);

// Builds the index, or goes on with a build that was stopped, in steps of its own
// transaction each, so that a stop (or a crash) between steps loses nothing. progress(done,
// total) runs before every step and returns false to stop. True when the index is ready.
// stepRows: complaints per step on SQLite (PostgreSQL builds one field per step).
constexpr int TextIndexStepRows = 20000;
bool BuildComplaintTextIndex(DbEngine &engine, const TextIndexProgress &progress, QString *why = nullptr,
                             int stepRows = TextIndexStepRows);

// Removes the index and everything that keeps it current.
bool DropComplaintTextIndex(DbEngine &engine, QString *why = nullptr);

// A query giving the rk_rowid of every candidate for an upper-cased search text of at least
// TextIndexMinLength characters; its parameters are appended to params. Only for a ready
// index.
QString TextIndexCandidates(const SqlDialect &dialect, const QString &upperText, QVariantList &params);

// The test that a column's upper-cased text holds the (upper-cased) text in the one '?'
// parameter, without the index: what every candidate is checked with, and the plain scan.
QString ContainsSql(const SqlDialect &dialect, const QString &columnSql);

// Bytes the index takes in the database (SQLite only; -1 when unknown).
qint64 ComplaintTextIndexBytes(DbEngine &engine);
