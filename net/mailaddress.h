#pragma once
// Recipient lists as users type them: addresses separated by commas (or semicolons, as
// other mail programs accept), each a plain address or "Name <address>".
#include <QString>
#include <QStringList>

// The addresses of a list, in order, without names and surrounding spaces. False, with the
// reason in `why`, when the list is empty or one of its entries is empty or not an address,
// so that a message never goes out to fewer recipients than the user typed.
bool ParseRecipientList(const QString &list, QStringList &addresses, QString &why);

// True for an address of the form local@domain that an SMTP server can be given: no spaces,
// no angle brackets or quotes, a dot-separated domain of letters, digits and hyphens (or an
// address literal in brackets).
bool IsMailAddress(const QString &address);
