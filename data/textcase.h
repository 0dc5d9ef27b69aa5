#pragma once
// Upper-casing of search texts and of the texts they are searched in. The windows, the
// searches and the database all use this one function, so that "øst" finds "Østlandet"
// everywhere; SQLite's own upper() folds ASCII only, so the function is registered on every
// SQLite connection as rk_upper(text).
#include <QString>

struct sqlite3;

// Unicode's full upper-case mapping (ß becomes SS). Norwegian has no casing rules of its
// own, so this is the locale's rule for æ, ø and å as well.
QString SearchUpper(const QString &text);

// Registers rk_upper(text) on a connection: NULL stays NULL, anything else is taken as text.
// Deterministic, so that it may be used in triggers and indexes.
void RegisterTextFunctions(sqlite3 *db);
