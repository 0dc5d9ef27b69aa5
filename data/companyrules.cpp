// The data module's rules of the company table "Lever" and its contacts: the number and
// defaults of a new company, and the questions before a delete.
#include "tdatafiler.h"

#include "dbengine.h"
#include "errorseam.h"
#include "sqldialect.h"
#include "tableops.h"

#include <utility>

namespace {

constexpr qint64 kFirstCustomer = 12001;
constexpr qint64 kFirstSupplier = 20001;
// A number taken by another desk is followed by the next; this many tries end the search
// in a register that other desks keep filling at the same moment.
constexpr int kNumberTries = 1000;

} // namespace

bool TDataFiler::nextCompanyNumber(Table &table, bool customer, qint64 ownRow, qint64 &next)
{
    DbEngine *db = table.Engine();
    if (!db)
        return false;
    const SqlDialect &d = db->dialect();
    // Customers count only customers, suppliers every company: the highest counted number
    // plus one, or the kind's first number. Read from the top of the number index.
    const QString nr = d.quote(QStringLiteral("Nr"));
    QStringList where{nr + QStringLiteral(" IS NOT NULL")};
    QVariantList params;
    if (customer) {
        where << d.quote(QStringLiteral("Kunde")) + QStringLiteral(" = ?");
        params << d.toDb(QVariant(true));
    }
    if (ownRow > 0) {
        where << SqlDialect::rowIdColumn() + QStringLiteral(" <> ?");
        params << ownRow;
    }
    // With the highest number comes whether the one after it is held already (by a company
    // of the other kind), so that the usual case is one statement.
    const QString table_ = d.quote(table.TableName());
    const QString sql = QStringLiteral("SELECT rk_t.rk_n, (SELECT COUNT(*) FROM %2 rk_o WHERE rk_o.%1 = rk_t.rk_n + 1 AND "
                                       "rk_o.%4 <> ?) FROM (SELECT %1 AS rk_n FROM %2 WHERE %3 ORDER BY %1 DESC")
                            .arg(nr, table_, where.join(QStringLiteral(" AND ")), SqlDialect::rowIdColumn())
                        + d.limit(1) + QStringLiteral(") rk_t");
    bool found = false;
    qint64 top = 0;
    bool afterTopHeld = true;
    if (!db->query(sql, QVariantList{ownRow} + params, [&](const QVariantList &row) {
            found = !row.value(0).isNull();
            top = row.value(0).toLongLong();
            afterTopHeld = row.value(1).toLongLong() > 0;
            return false;
        }))
        return false;
    const qint64 first = customer ? kFirstCustomer : kFirstSupplier;
    next = found ? qMax(first, top + 1) : first;
    if (found && next == top + 1 && !afterTopHeld)
        return true;
    // A customer number may be held by a company that is no longer a customer.
    for (int i = 0; i < kNumberTries; ++i) {
        bool free = false;
        if (!companyNumberFree(table, next, ownRow, free))
            return false;
        if (free)
            return true;
        ++next;
    }
    return true;
}

bool TDataFiler::companyNumberFree(Table &table, qint64 number, qint64 ownRow, bool &free)
{
    DbEngine *db = table.Engine();
    if (!db)
        return false;
    const SqlDialect &d = db->dialect();
    QVariant v;
    if (!db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 <> ?")
                            .arg(d.quote(table.TableName()), d.quote(QStringLiteral("Nr")), SqlDialect::rowIdColumn()),
                        {number, ownRow}, v))
        return false;
    free = v.toLongLong() == 0;
    return true;
}

void TDataFiler::FirmaTableBeforeInsert(Table &DataSet)
{
    // Without the question window (no register in this program run) the window's own first
    // choice holds: a customer.
    bool customer = true;
    NyttFirmaAvbrutt = VelgFirmaVindu && !VelgFirmaVindu(customer);
    // "Avbryt" leaves no new record behind: the insert stops here instead of making a record
    // only to cancel it.
    if (NyttFirmaAvbrutt)
        Abort();
    NyttFirmaKunde = customer;
    // Counted in the database over the whole register, as a walk over every record would
    // count them, whatever the window's filter shows.
    if (!nextCompanyNumber(DataSet, NyttFirmaKunde, 0, NesteFirmaNr)) {
        const DbError e = DataSet.Engine() ? DataSet.Engine()->lastError() : DbError();
        DatabaseErrorText(e.code, QStringLiteral("Kan ikke finne neste firmanummer"), e.message);
        Abort();
    }
}

void TDataFiler::FirmaTableAfterInsert(Table &DataSet)
{
    if (NyttFirmaAvbrutt) {
        DataSet.Cancel();
        return;
    }
    FirmaTableNr->SetAsInteger(NesteFirmaNr);
    FirmaTableKunde->SetAsBoolean(NyttFirmaKunde);
    FirmaTableLeverandr->SetAsBoolean(!NyttFirmaKunde);
    FirmaTableAvtale->SetAsBoolean(false);
    FirmaTableKreditt->SetAsBoolean(false);
    FirmaTableMva->SetAsBoolean(true);
    FirmaTableFastkunde->SetAsBoolean(false);
    FirmaTableUtstyr->SetAsBoolean(false);
    if (ConfirmSaveNew() && DataSet.Post())
        DataSet.Edit();
}

void TDataFiler::FirmaTableBeforePost(Table &DataSet)
{
    m_firmaInsertPosting = DataSet.State() == TableState::Insert;
    if (!m_firmaInsertPosting || FirmaTableNr->IsNull())
        return;
    // Another desk may have stored this number since the insert began: take the next free one.
    bool free = true;
    qint64 next = 0;
    if (companyNumberFree(DataSet, FirmaTableNr->AsInteger(), 0, free) && !free
        && nextCompanyNumber(DataSet, FirmaTableKunde->AsBoolean(), 0, next))
        FirmaTableNr->SetAsInteger(next);
}

void TDataFiler::FirmaTableAfterPost(Table &DataSet)
{
    // Two desks storing a new company at the same moment can both pass the check before the
    // post. The one stored later (the higher row) then takes the next free number, so the
    // two never keep the same one.
    const bool inserted = std::exchange(m_firmaInsertPosting, false);
    if (!inserted || m_firmaRenumbering > 0 || FirmaTableNr->IsNull())
        return;
    DbEngine *db = DataSet.Engine();
    const qint64 own = DataSet.GetBookmark().rowId;
    if (!db || own <= 0)
        return;
    const SqlDialect &d = db->dialect();
    ++m_firmaRenumbering;
    for (int i = 0; i < kNumberTries; ++i) {
        QVariant v;
        if (!db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 < ?")
                                .arg(d.quote(DataSet.TableName()), d.quote(QStringLiteral("Nr")), SqlDialect::rowIdColumn()),
                            {FirmaTableNr->AsInteger(), own}, v)
            || v.toLongLong() == 0)
            break;
        qint64 next = 0;
        if (!nextCompanyNumber(DataSet, FirmaTableKunde->AsBoolean(), own, next) || !DataSet.Edit())
            break;
        FirmaTableNr->SetAsInteger(next);
        if (!DataSet.Post())
            break;
    }
    --m_firmaRenumbering;
}

void TDataFiler::FirmaTableBeforeDelete(Table &)
{
    if (!AskUser({QuestionKind::Delete, QStringLiteral("vil du slette ") + FirmaTableNavn->AsString() + QStringLiteral(" ?"),
                  false}))
        Abort();
}

void TDataFiler::KontaktTableBeforeDelete(Table &)
{
    if (!ConfirmDelete())
        Abort();
}
