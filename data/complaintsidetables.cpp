/*
 * Finds or creates the complaints' three side tables, remembering per connection that all were
 * there, and reads two numeric settings with fallbacks for unusable text.
 */
#include "complaintsidetables.h"

#include "catalogue.h"
#include "dbengine.h"
#include "settings.h"
#include "transaction.h"

#include <QSet>

namespace {
const char *const kSideTables[] = {"VedleggTable", "HistorikkTable", "FristTable"};


// Connections that have seen the tables: they are never dropped by the program, so every
// read after the first asks the catalogue nothing.
QSet<QString> &seenWithTables()
{
    static QSet<QString> seen;
    return seen;
}

// The database name is in the key so that an engine moved to another database is checked afresh.
QString connectionKey(DbEngine &db)
{
    return QString::number(quintptr(&db), 16) + QLatin1Char('/') + db.databaseName();
}

} // namespace

bool ComplaintSideTablesExist(DbEngine &db)
{
    const QString key = connectionKey(db);
    if (seenWithTables().contains(key))
        return true;
    for (const char *c : kSideTables)
        if (!db.tableExists(FindOwnTableDef(QString::fromLatin1(c))->tableName))
            return false;
    // Only a full set is remembered; otherwise the next call asks again.
    seenWithTables().insert(key);
    return true;
}

bool EnsureComplaintSideTables(DbEngine &db)
{
    if (ComplaintSideTablesExist(db))
        return true;
    Transaction unit(db);
    if (!unit.begun() || !db.lockSchema())
        return false;
    for (const char *c : kSideTables)
        if (!db.ensureTable(*FindOwnTableDef(QString::fromLatin1(c))))
            return false;
    return unit.commit();
}

int DeadlineDaysSetting()
{
    const QString text = ReadSetting(FristDagerKey).trimmed();
    bool ok = false;
    const int days = text.toInt(&ok);
    // 0 is a valid setting; empty text, "abc" or "-3" gives 14.
    return ok && days >= 0 ? days : 14;
}

qint64 AttachmentLimitBytes()
{
    const QString text = ReadSetting(VedleggMaksKey).trimmed();
    bool ok = false;
    const double mb = text.toDouble(&ok);
    // Fractions count: "0.5" gives 524288 bytes; 0, negative or unreadable text gives 25 MB.
    return qint64((ok && mb > 0 ? mb : 25.0) * 1024 * 1024);
}
