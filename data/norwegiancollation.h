#pragma once
// The order of text keys: Norwegian alphabetical order, A to Z followed by Æ, Ø and Å
// (Ä sorts as Æ, Ö as Ø, Ü as Y, other accented letters as their base letter), upper and
// lower case together. Two texts that are equal in that order are told apart by their
// code points, so the order is total and agrees with plain equality; the case-insensitive
// form stops at the letters.
#include <QString>

int CompareNorwegian(QStringView a, QStringView b, bool caseInsensitive = false);
// The same on UTF-8 bytes, as the SQLite collation callback receives them.
int CompareNorwegianUtf8(const char *a, int lengthA, const char *b, int lengthB, bool caseInsensitive);
