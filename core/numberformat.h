#pragma once
#include <QString>

// The suite's own number texts: a point as decimal separator and spaces between the
// thousands, whatever the locale, so that figures read the same on every machine.

// Reads a typed number. Spaces are dropped, a comma counts as the decimal point and any
// character other than a sign, a point, a digit or a capital E is ignored; what is left must
// be one decimal number (sign, digits, point and decimals, exponent after E). Anything
// unreadable, empty or out of range gives 0.
double ParseNumber(const QString &text);

// The number in fixed notation with `decimals` decimals, right-aligned in `width` characters
// (longer numbers take the room they need). Width and decimals both 0: two decimals with
// leading spaces, trailing zeros and a trailing point removed (2.50 gives 2.5, 3 gives 3).
// Width 100: no leading spaces.
QString FormatNumber(double value, int width, int decimals);

// FormatNumber(value, 14, 2) with a space between the thousands and another between the
// millions: 1234567.89 gives "    1 234 567.89" (16 characters for numbers below 10^11).
QString FormatGrouped(double value);
