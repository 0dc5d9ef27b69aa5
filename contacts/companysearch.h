#pragma once
// The company register's searches, answered by the database: the quick search on the current
// index (the company name) and the full search over number, name, street address, contact and
// trade, upper-cased by the locale's rules, from the first record or from the record after
// the current one, in the cursor's order and within its filter. Neither shows a window.
#include <QString>

class Table;

enum class CompanySearchOutcome { Found, NotFound, Failed };

// The text of a search key for one company, as the full search compares it: the number as
// decimal text, the name, the street address, the contact and the trade, joined by blanks and
// upper-cased.
QString CompanySearchKey(qint64 nr, const QString &navn, const QString &gateadresse, const QString &kontakt,
                         const QString &bransje);

// Full search: the first company from the first record (fromStart) or after the current one
// whose key holds the upper-cased text. Found moves the cursor there; otherwise it stays.
CompanySearchOutcome FindCompany(Table &firma, const QString &text, bool fromStart, QString *why = nullptr);

// Quick search: moves to the nearest record on the current index for the text; always found
// unless the table fails.
CompanySearchOutcome FindCompanyQuick(Table &firma, const QString &text, QString *why = nullptr);
