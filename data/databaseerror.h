#pragma once
// DatabaseErrorText is the one way the program reports a database failure: it writes the
// report's two log lines and hands the failure to the error seam, behind which the program
// shows the database error window "FEIL". Does nothing at all while all tables are being
// opened.
#include <QString>

void DatabaseErrorText(int code, const QString &message, const QString &detail);
