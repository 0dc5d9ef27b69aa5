/*
 * Finds a company by letting the database do the matching. FindCompany posts a pending edit, works
 * out where the walk begins, and runs one single-row query for each range after that point, moving
 * the cursor only when a row comes back. FindCompanyQuick hands the text to the table's
 * FindNearest instead. Both report trouble through failed(), which fills the optional why text and
 * returns Failed.
 */
#include "companysearch.h"

#include "dbengine.h"
#include "frozencontrols.h"
#include "sqldialect.h"
#include "table.h"
#include "textcase.h"

namespace {

CompanySearchOutcome failed(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return CompanySearchOutcome::Failed;
}

QString engineError(DbEngine &e)
{
    const DbError &err = e.lastError();
    return err.detail.isEmpty() ? err.message : err.message + QStringLiteral(": ") + err.detail;
}

// The key of the full search as SQL; an empty field is an empty text and an empty number 0,
// as the record's fields read.
QString keySql(const SqlDialect &d)
{
    auto text = [&d](const char *f) { return QStringLiteral("COALESCE(%1, '')").arg(d.quote(QString::fromLatin1(f))); };
    // The fields and the single blanks must follow the same order as in CompanySearchKey, because
    // a search text may run across two fields: "berg stor" can match a name ending in Berg
    // followed by a street starting with Stor.
    return QStringLiteral("COALESCE(CAST(%1 AS TEXT), '0') || ' ' || %2 || ' ' || %3 || ' ' || %4 || ' ' || %5")
        .arg(d.quote(QStringLiteral("Nr")), text("Navn"), text("Gateadresse"), text("Kontakt"), text("Bransje"));
}

} // namespace

QString CompanySearchKey(qint64 nr, const QString &navn, const QString &gateadresse, const QString &kontakt,
                         const QString &bransje)
{
    return SearchUpper(QString::number(nr) + QLatin1Char(' ') + navn + QLatin1Char(' ') + gateadresse + QLatin1Char(' ')
                       + kontakt + QLatin1Char(' ') + bransje);
}

CompanySearchOutcome FindCompany(Table &firma, const QString &text, bool fromStart, QString *why)
{
    if (!firma.Active() || !firma.Engine())
        return failed(why, QStringLiteral("Tabellen er ikke åpen"));
    // A record being edited is posted first; if the post is refused, the search ends as Failed
    // with the cursor unmoved.
    if (firma.State() != TableState::Browse && !firma.Post())
        return failed(why, firma.LastError().message);
    if (firma.IsEmpty())
        return CompanySearchOutcome::NotFound;
    FrozenControls frozen(firma);
    DbEngine &e = *firma.Engine();
    const SqlDialect &d = e.dialect();
    const CursorQuery q = firma.Query();

    // Where the walk starts: the first record, or the one after the current record.
    QList<CursorQuery::Condition> ranges;
    if (fromStart) {
        // An empty condition adds no range clause below, so the query sees the whole filtered
        // table.
        ranges << CursorQuery::Condition();
    } else {
        QVariantList key;
        bool known = false;
        if (!e.query(QStringLiteral("SELECT ") + q.KeySelectList() + QStringLiteral(" FROM ") + q.TableSql()
                         + QStringLiteral(" WHERE ") + SqlDialect::rowIdColumn() + QStringLiteral(" = ?"),
                     {firma.GetBookmark().rowId}, [&](const QVariantList &row) {
                         key = row;
                         known = true;
                         return false;
                     }))
            return failed(why, engineError(e));
        // Without the current record's key there is no point to continue from.
        if (!known)
            return CompanySearchOutcome::NotFound;
        ranges = q.After(key, false, false, CursorQuery::IndexUse::Any);
    }
    const CursorQuery::Condition where = q.Where(CursorQuery::IndexUse::Any);
    const QString contains = d.containsSql(keySql(d));
    const QString upper = SearchUpper(text).left(255);
    // The ranges are tried in turn and the first hit ends the search, so they have to come in the
    // cursor's order.
    for (const CursorQuery::Condition &range : ranges) {
        QStringList parts;
        QVariantList params;
        if (!where.first.isEmpty()) {
            parts << QLatin1Char('(') + where.first + QLatin1Char(')');
            params << where.second;
        }
        if (!range.first.isEmpty()) {
            parts << QLatin1Char('(') + range.first + QLatin1Char(')');
            params << range.second;
        }
        // Parameters are bound by position: filter, range and then search text, the same order as
        // their clauses.
        parts << contains;
        params << upper;
        qint64 rid = 0;
        if (!e.query(QStringLiteral("SELECT ") + SqlDialect::rowIdColumn() + QStringLiteral(" FROM ") + q.TableSql()
                         + QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND ")) + q.OrderBy() + d.limit(1),
                     params, [&](const QVariantList &row) {
                         rid = row.value(0).toLongLong();
                         return false;
                     }))
            return failed(why, engineError(e));
        // A rid still at 0 means this range gave no row, and the next one is tried.
        if (rid > 0) {
            if (!firma.GotoBookmark(Bookmark{rid}))
                return failed(why, firma.LastError().message);
            return CompanySearchOutcome::Found;
        }
    }
    return CompanySearchOutcome::NotFound;
}

CompanySearchOutcome FindCompanyQuick(Table &firma, const QString &text, QString *why)
{
    if (!firma.Active())
        return failed(why, QStringLiteral("Tabellen er ikke åpen"));
    if (!firma.FindNearest({text}))
        return failed(why, firma.LastError().message);
    return CompanySearchOutcome::Found;
}
