/*
 * Classifies complaints by category, cause and severity, keeps what they cost, and draws the
 * reports from that. The codes live in reklkode and the classification in reklanalyse, one row per
 * complaint under the complaint's id; the reports join these with reklamasjon. EnsureTables() has
 * to succeed before the other methods can count on the tables. Amounts are whole øre in memory and
 * kroner in the database, converted only by toOre() and toKroner(). Database failures pass through
 * failed(), which leaves the text for the user in m_error.
 */
#include "complaintanalysis.h"

#include "catalogue.h"
#include "dbengine.h"
#include "field.h"
#include "table.h"
#include "transaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString kCodeTable = QStringLiteral("reklkode");
const QString kAnalysisTable = QStringLiteral("reklanalyse");
const QString kComplaintTable = QStringLiteral("reklamasjon");

constexpr int kCodeSize = 10;
constexpr int kTextSize = 50;

// The amount columns of reklanalyse in the order of ComplaintCosts.
const char *const kCostColumns[] = {"kreditert", "kosttimer", "kostmateriell", "kostfrakt", "gjenvunnet"};

// Rounds to the nearest øre instead of cutting off, since a product such as 19.99 * 100 can land
// just below 1999 in a double. NULL counts as 0.
Ore toOre(const QVariant &v)
{
    return v.isNull() ? 0 : Ore(std::llround(v.toDouble() * 100.0));
}

double toKroner(Ore o)
{
    return double(o) / 100.0;
}

// Lets loops treat the five amounts by position. The order must match kCostColumns, or amounts end
// up in each other's columns; i must be 0 to 4.
Ore &costAt(ComplaintCosts &c, int i)
{
    Ore *parts[] = {&c.kreditert, &c.timer, &c.materiell, &c.frakt, &c.gjenvunnet};
    return *parts[i];
}

} // namespace

// These names are stored in the column "liste" of reklkode, so changing one would cut the codes
// already saved off from their list.
QString CodeListName(CodeList list)
{
    switch (list) {
    case CodeList::Kategori: return QStringLiteral("KATEGORI");
    case CodeList::Arsak: return QStringLiteral("ARSAK");
    case CodeList::Alvor: return QStringLiteral("ALVOR");
    }
    return QString();
}

QString CodeListTitle(CodeList list)
{
    switch (list) {
    case CodeList::Kategori: return QStringLiteral("Kategori");
    case CodeList::Arsak: return QStringLiteral("Årsak");
    case CodeList::Alvor: return QStringLiteral("Alvorlighet");
    }
    return QString();
}

// The column of reklanalyse that holds the list's code. It goes into SQL and filter text, so it
// must match the table's layout.
QString CodeListColumn(CodeList list)
{
    switch (list) {
    case CodeList::Kategori: return QStringLiteral("kategori");
    case CodeList::Arsak: return QStringLiteral("arsak");
    case CodeList::Alvor: return QStringLiteral("alvor");
    }
    return QString();
}

// Accepts digits with an optional comma or point and at most two decimals; spaces and no-break
// spaces are dropped first, so grouped thousands can be typed. Empty text is a valid 0. On failure
// `out` is left as it was.
bool ParseKroner(const QString &text, Ore &out, QString *why)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    // Decimals may be missing after the separator, so "12," passes as 12.00. A minus sign does not
    // match, which the message below tells apart from other invalid text.
    static const QRegularExpression form(QStringLiteral("^([0-9]+)(?:[.,]([0-9]*))?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) {
        if (why)
            *why = t.startsWith(QLatin1Char('-')) ? QStringLiteral("Beløpet kan ikke være negativt")
                                                   : QStringLiteral("Ugyldig beløp: %1").arg(text.trimmed());
        return false;
    }
    const QString whole = m.captured(1);
    const QString decimals = m.captured(2);
    if (decimals.size() > 2) {
        if (why)
            *why = QStringLiteral("Beløpet kan ha høyst to desimaler: %1").arg(text.trimmed());
        return false;
    }
    // Twelve digits of kroner are far above any complaint and well inside a double's exact range.
    if (whole.size() > 12) {
        if (why)
            *why = QStringLiteral("Beløpet er for stort: %1").arg(text.trimmed());
        return false;
    }
    // Works on the digits as integers, with no rounding involved. "1 234,5" gives whole "1234" and
    // decimals "5", padded on the right to "50", so the result is 123400 + 50 = 123450.
    out = whole.toLongLong() * 100 + decimals.leftJustified(2, QLatin1Char('0')).toLongLong();
    return true;
}

// Groups thousands with spaces and shows two decimals after a point: 123450 becomes "1 234.50" and
// -5 becomes "-0.05". The sign is taken off first so that division and remainder work on a
// positive number.
QString FormatKroner(Ore amount)
{
    const bool negative = amount < 0;
    const quint64 a = negative ? quint64(-amount) : quint64(amount);
    QString whole = QString::number(a / 100);
    // Inserts from the right, so the positions still to come are not shifted: "1234567" becomes
    // "1234 567" at position 4 and "1 234 567" at position 1.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.')
           + QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

ComplaintCosts &ComplaintCosts::operator+=(const ComplaintCosts &o)
{
    kreditert += o.kreditert;
    timer += o.timer;
    materiell += o.materiell;
    frakt += o.frakt;
    gjenvunnet += o.gjenvunnet;
    return *this;
}

QString &ComplaintClassification::code(CodeList list)
{
    return list == CodeList::Kategori ? kategori : list == CodeList::Arsak ? arsak : alvor;
}

const QString &ComplaintClassification::code(CodeList list) const
{
    return list == CodeList::Kategori ? kategori : list == CodeList::Arsak ? arsak : alvor;
}

// Returns false in every case so callers can return it directly. It reads the engine's last error,
// so it belongs straight after the statement that failed, before another one runs.
bool ComplaintAnalysis::failed(const QString &what)
{
    const DbError &e = m_engine.lastError();
    m_error = what + (e.message.isEmpty() ? QString() : QStringLiteral(": ") + e.message);
    return false;
}

bool ComplaintAnalysis::EnsureTables()
{
    for (const char *c : {"ReklKodeTable", "ReklAnalyseTable"}) {
        const TableDef *def = FindTableDef(QString::fromLatin1(c));
        if (!def || !m_engine.ensureTable(*def))
            return failed(QStringLiteral("Kan ikke åpne tabellen for klassifisering"));
    }
    return true;
}

bool ComplaintAnalysis::Codes(CodeList list, QList<CodeEntry> &out, bool activeOnly)
{
    out.clear();
    const SqlDialect &d = m_engine.dialect();
    QString sql = QStringLiteral("SELECT kode, tekst, aktiv FROM %1 WHERE liste = ?").arg(d.quote(kCodeTable));
    QVariantList params{CodeListName(list)};
    // The placeholder and its value are added together, keeping the parameters in the order of the
    // question marks.
    if (activeOnly) {
        sql += QStringLiteral(" AND aktiv = ?");
        params << d.toDb(true);
    }
    sql += QStringLiteral(" ORDER BY kode");
    const bool ok = m_engine.query(sql, params, [&](const QVariantList &r) {
        out.append({r.value(0).toString(), r.value(1).toString(), d.fromDb(r.value(2), FieldType::Boolean).toBool()});
        return true;
    });
    return ok || failed(QStringLiteral("Kan ikke lese kodelisten"));
}

// Updates the code if the list has it and inserts it otherwise. Problems with the input are
// refused before the database is touched. The code is trimmed before it is measured and stored,
// the text is taken as it stands.
bool ComplaintAnalysis::SaveCode(CodeList list, const CodeEntry &entry, QString *why)
{
    const QString kode = entry.kode.trimmed();
    auto refuse = [&](const QString &text) {
        m_error = text;
        if (why)
            *why = text;
        return false;
    };
    // Blank codes are refused after trimming, which is what leaves the single space free for
    // UnclassifiedCode().
    if (kode.isEmpty())
        return refuse(QStringLiteral("Koden må fylles ut"));
    if (kode.size() > kCodeSize)
        return refuse(QStringLiteral("Koden kan ha høyst %1 tegn").arg(kCodeSize));
    if (entry.tekst.size() > kTextSize)
        return refuse(QStringLiteral("Teksten kan ha høyst %1 tegn").arg(kTextSize));
    const SqlDialect &d = m_engine.dialect();
    // The update and the insert that may follow belong to one unit of work.
    Transaction unit(m_engine);
    qint64 changed = 0;
    bool ok = unit.begun()
              && m_engine.exec(QStringLiteral("UPDATE %1 SET tekst = ?, aktiv = ? WHERE liste = ? AND kode = ?")
                                   .arg(d.quote(kCodeTable)),
                               {entry.tekst, d.toDb(entry.aktiv), CodeListName(list), kode}, &changed);
    // No row changed means the list does not have this code yet.
    if (ok && changed == 0)
        ok = m_engine.exec(QStringLiteral("INSERT INTO %1 (liste, kode, tekst, aktiv) VALUES (?, ?, ?, ?)")
                               .arg(d.quote(kCodeTable)),
                           {CodeListName(list), kode, entry.tekst, d.toDb(entry.aktiv)});
    if (!ok || !unit.commit()) {
        failed(QStringLiteral("Kan ikke lagre koden"));
        if (why)
            *why = m_error;
        return false;
    }
    return true;
}

bool ComplaintAnalysis::CodeUses(CodeList list, const QString &kode, qint64 &uses)
{
    const SqlDialect &d = m_engine.dialect();
    QVariant v;
    if (!m_engine.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                 .arg(d.quote(kAnalysisTable), d.quote(CodeListColumn(list))),
                             {kode}, v))
        return failed(QStringLiteral("Kan ikke telle bruken av koden"));
    uses = v.toLongLong();
    return true;
}

// Deletes a code only while no classification uses it. `uses` is written only when nothing was
// deleted and the count succeeded, so a caller should read it for InUse or Missing alone.
ComplaintAnalysis::DeleteResult ComplaintAnalysis::DeleteCode(CodeList list, const QString &kode, qint64 *uses)
{
    const SqlDialect &d = m_engine.dialect();
    Transaction unit(m_engine);
    qint64 deleted = 0;
    // The check for use sits inside the DELETE itself, so no separate count has to be trusted
    // between looking and deleting. The code is bound twice, for the list and for the
    // classifications.
    const bool ok = unit.begun()
                    && m_engine.exec(QStringLiteral("DELETE FROM %1 WHERE liste = ? AND kode = ? AND NOT EXISTS "
                                                    "(SELECT 1 FROM %2 WHERE %3 = ?)")
                                         .arg(d.quote(kCodeTable), d.quote(kAnalysisTable),
                                              d.quote(CodeListColumn(list))),
                                     {CodeListName(list), kode, kode}, &deleted);
    if (!ok) {
        failed(QStringLiteral("Kan ikke slette koden"));
        return DeleteResult::Failed;
    }
    if (deleted > 0) {
        if (!unit.commit()) {
            failed(QStringLiteral("Kan ikke slette koden"));
            return DeleteResult::Failed;
        }
        return DeleteResult::Deleted;
    }
    // Nothing was deleted, so the unit is given up before the count, which only serves to tell a
    // code in use from one that does not exist.
    unit.rollback();
    qint64 n = 0;
    if (!CodeUses(list, kode, n))
        return DeleteResult::Failed;
    if (uses)
        *uses = n;
    return n > 0 ? DeleteResult::InUse : DeleteResult::Missing;
}

// A complaint without a classification is not a failure: the result is true, `out` is empty and
// *found is false. Save() relies on *found to choose between update and insert.
bool ComplaintAnalysis::Load(qint64 complaintId, ComplaintClassification &out, bool *found)
{
    out = ComplaintClassification();
    const SqlDialect &d = m_engine.dialect();
    QStringList cols{QStringLiteral("kategori"), QStringLiteral("arsak"), QStringLiteral("alvor")};
    for (const char *c : kCostColumns)
        cols << QString::fromLatin1(c);
    bool any = false;
    const bool ok = m_engine.query(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                       .arg(d.quoted(cols), d.quote(kAnalysisTable)),
                                   {complaintId}, [&](const QVariantList &r) {
                                       any = true;
                                       out.kategori = r.value(0).toString();
                                       out.arsak = r.value(1).toString();
                                       out.alvor = r.value(2).toString();
                                       // Columns 0 to 2 are the codes, so the amounts start at 3
                                       // and follow kCostColumns.
                                       for (int i = 0; i < 5; ++i)
                                           costAt(out.kost, i) = toOre(r.value(3 + i));
                                       return false;
                                   });
    if (found)
        *found = any;
    return ok || failed(QStringLiteral("Kan ikke lese klassifiseringen"));
}

// Stores the whole classification of a complaint, replacing what was there. The number and the
// amounts are checked first, then one unit of work covers the checks that read the database and
// the write. An empty code means not classified and is allowed.
bool ComplaintAnalysis::Save(qint64 complaintId, const ComplaintClassification &c, QString *why)
{
    auto refuse = [&](const QString &text) {
        m_error = text;
        if (why)
            *why = text;
        return false;
    };
    if (complaintId <= 0)
        return refuse(QStringLiteral("Avviket har ikke noe nummer ennå"));
    const ComplaintCosts &k = c.kost;
    for (Ore o : {k.kreditert, k.timer, k.materiell, k.frakt, k.gjenvunnet})
        if (o < 0)
            return refuse(QStringLiteral("Beløpet kan ikke være negativt"));
    const SqlDialect &d = m_engine.dialect();
    // Begun before the reads, so that the complaint's existence, the earlier classification and
    // the codes are checked in the same unit that writes.
    Transaction unit(m_engine);
    if (!unit.begun()) {
        failed(QStringLiteral("Kan ikke lagre klassifiseringen"));
        if (why)
            *why = m_error;
        return false;
    }
    QVariant stored;
    if (!m_engine.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(d.quote(kComplaintTable)),
                             {complaintId}, stored)) {
        failed(QStringLiteral("Kan ikke lese avviket"));
        if (why)
            *why = m_error;
        return false;
    }
    // A complaint not stored may be cancelled, and its number then goes to the next one.
    if (stored.toLongLong() == 0)
        return refuse(QStringLiteral("Avviket er ikke lagret ennå"));
    ComplaintClassification before;
    bool had = false;
    if (!Load(complaintId, before, &had)) {
        if (why)
            *why = m_error;
        return false;
    }
    for (CodeList list : {CodeList::Kategori, CodeList::Arsak, CodeList::Alvor}) {
        const QString &code = c.code(list);
        // A code the complaint already has is not checked again. One that has since been made
        // inactive can therefore stay when only the amounts are edited, while choosing it anew is
        // refused.
        if (code.isEmpty() || (had && before.code(list) == code))
            continue;
        QVariant n;
        if (!m_engine.queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE liste = ? AND kode = ? AND aktiv = ?")
                                     .arg(d.quote(kCodeTable)),
                                 {CodeListName(list), code, d.toDb(true)}, n)) {
            failed(QStringLiteral("Kan ikke lese kodelisten"));
            if (why)
                *why = m_error;
            return false;
        }
        if (n.toLongLong() == 0)
            return refuse(QStringLiteral("%1 '%2' finnes ikke eller er ikke aktiv").arg(CodeListTitle(list), code));
    }
    // Empty codes are stored as NULL; Pareto() turns them back into '' to count them as one group.
    QVariantList values{c.kategori.isEmpty() ? QVariant() : QVariant(c.kategori),
                        c.arsak.isEmpty() ? QVariant() : QVariant(c.arsak),
                        c.alvor.isEmpty() ? QVariant() : QVariant(c.alvor)};
    // costAt() hands out a changeable reference, so it needs a copy of the const argument.
    ComplaintCosts copy = c.kost;
    for (int i = 0; i < 5; ++i)
        values << toKroner(costAt(copy, i));
    QStringList cols{QStringLiteral("kategori"), QStringLiteral("arsak"), QStringLiteral("alvor")};
    for (const char *col : kCostColumns)
        cols << QString::fromLatin1(col);
    bool ok;
    if (had) {
        // Each column gets " = ?" after its name, and the id comes last because its question mark
        // stands in the WHERE.
        ok = m_engine.exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                               .arg(d.quote(kAnalysisTable), d.quoted(cols, QString(), QStringLiteral(" = ?"))),
                           values + QVariantList{complaintId});
    } else {
        QStringList marks;
        // Runs one past the columns to make room for the id: 3 codes and 5 amounts give 8 columns
        // and 9 question marks. The id is bound first here.
        for (int i = 0; i <= cols.size(); ++i)
            marks << QStringLiteral("?");
        ok = m_engine.exec(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (%3)")
                               .arg(d.quote(kAnalysisTable), d.quoted(cols), marks.join(QStringLiteral(", "))),
                           QVariantList{complaintId} + values);
    }
    if (!ok || !unit.commit()) {
        failed(QStringLiteral("Kan ikke lagre klassifiseringen"));
        if (why)
            *why = m_error;
        return false;
    }
    return true;
}

// Deletes the classification only if the complaint is really gone from reklamasjon. While a
// complaint with this number exists, its row is kept and the call still succeeds.
bool ComplaintAnalysis::ForgetDeleted(qint64 complaintId)
{
    const SqlDialect &d = m_engine.dialect();
    return m_engine.exec(QStringLiteral("DELETE FROM %1 WHERE id = ? AND NOT EXISTS (SELECT 1 FROM %2 WHERE id = ?)")
                             .arg(d.quote(kAnalysisTable), d.quote(kComplaintTable)),
                         {complaintId, complaintId})
           || failed(QStringLiteral("Kan ikke slette klassifiseringen"));
}

// Wraps the table's delete handlers and calls the ones that were there before. Assigning
// BeforeDelete or AfterDelete afterwards would drop this step, so the table's own handlers have to
// be set first.
void KeepClassificationWithComplaints(Table &complaints)
{
    // A deleted complaint's number is given again to the next one: its classification goes
    // with it, so that the new complaint does not inherit it.
    auto deleting = std::make_shared<qint64>(0);
    Table::Event before = complaints.BeforeDelete;
    complaints.BeforeDelete = [before, deleting](Table &t) {
        // The number is noted before the delete, while the record can still be read. The shared
        // value carries it to the second handler and outlives this function together with the two
        // of them.
        Field *id = t.FindField(QStringLiteral("id"));
        *deleting = id ? id->AsInteger() : 0;
        if (before)
            before(t);
    };
    Table::Event after = complaints.AfterDelete;
    complaints.AfterDelete = [after, deleting](Table &t) {
        if (*deleting > 0 && t.Engine()) {
            ComplaintAnalysis a(*t.Engine());
            if (a.EnsureTables())
                a.ForgetDeleted(*deleting);
        }
        *deleting = 0;
        if (after)
            after(t);
    };
}

namespace {

// The net cost of a row of reklanalyse a, nothing for a complaint without one.
QString netSql()
{
    // Each amount has its own COALESCE because a single NULL would make the whole sum NULL. Costs
    // of 100 and 50 with 30 recovered give 120. The query using it must call reklanalyse "a".
    return QStringLiteral("COALESCE(a.kreditert, 0) + COALESCE(a.kosttimer, 0) + COALESCE(a.kostmateriell, 0)"
                          " + COALESCE(a.kostfrakt, 0) - COALESCE(a.gjenvunnet, 0)");
}

} // namespace

// Counts a year's complaints per code and sorts them from largest to smallest with a running
// share. Complaints without a classification are kept by the LEFT JOIN and gathered under the
// empty code.
bool ComplaintAnalysis::Pareto(int year, ParetoBy by, ParetoMeasure measure, QList<ParetoBar> &out)
{
    out.clear();
    const SqlDialect &d = m_engine.dialect();
    const CodeList list = by == ParetoBy::Kategori ? CodeList::Kategori : CodeList::Arsak;
    const QString col = QStringLiteral("a.") + d.quote(CodeListColumn(list));
    // The grouping is done inside and the code's text joined outside, so a code no longer in the
    // list still gets its row. The year runs from 1 January up to, but not including, the next 1
    // January, so any time on 31 December counts. The two dates come before the list name among
    // the parameters because the inner query stands first.
    const QString sql =
        QStringLiteral("SELECT g.kode, k.tekst, g.antall, g.netto FROM (SELECT COALESCE(%1, '') AS kode, "
                       "COUNT(*) AS antall, SUM(%2) AS netto FROM %3 r LEFT JOIN %4 a ON a.id = r.id "
                       "WHERE r.varseldato >= ? AND r.varseldato < ? GROUP BY COALESCE(%1, '')) g "
                       "LEFT JOIN %5 k ON k.liste = ? AND k.kode = g.kode")
            .arg(col, netSql(), d.quote(kComplaintTable), d.quote(kAnalysisTable), d.quote(kCodeTable));
    const bool ok = m_engine.query(sql,
                                   {d.toDb(QDate(year, 1, 1)), d.toDb(QDate(year + 1, 1, 1)), CodeListName(list)},
                                   [&](const QVariantList &r) {
                                       ParetoBar b;
                                       b.kode = r.value(0).toString();
                                       b.tekst = b.kode.isEmpty() ? QStringLiteral("Ikke klassifisert")
                                                                  : r.value(1).toString();
                                       // A code without a text in the list is shown by the code
                                       // itself.
                                       if (b.tekst.isEmpty())
                                           b.tekst = b.kode;
                                       b.antall = r.value(2).toLongLong();
                                       b.netto = toOre(r.value(3));
                                       out.append(b);
                                       return true;
                                   });
    if (!ok)
        return failed(QStringLiteral("Kan ikke lage Pareto-oversikten"));
    const bool byCost = measure == ParetoMeasure::Kostnad;
    // Ties are settled by the code, which is unique per bar after the grouping, so the order is
    // the same each time.
    std::sort(out.begin(), out.end(), [byCost](const ParetoBar &a, const ParetoBar &b) {
        const qint64 va = byCost ? a.netto : a.antall;
        const qint64 vb = byCost ? b.netto : b.antall;
        if (va != vb)
            return va > vb;
        // The unclassified share stands last among equals; codes otherwise in order.
        if (a.kode.isEmpty() != b.kode.isEmpty())
            return b.kode.isEmpty();
        return a.kode < b.kode;
    });
    // The total is needed before the first share can be worked out, hence two passes. Both add up
    // the measure that was sorted on.
    qint64 total = 0;
    for (const ParetoBar &b : out)
        total += byCost ? b.netto : b.antall;
    qint64 running = 0;
    for (ParetoBar &b : out) {
        running += byCost ? b.netto : b.antall;
        // Counts of 5, 3 and 2 give 50, 80 and 100 percent. A net cost can be negative when more
        // was recovered than spent, so the curve may pass 100: 100 and -20 give 125 and then 100.
        // A total of 0 gives 0 for every bar.
        b.kumulativProsent = total != 0 ? 100.0 * double(running) / double(total) : 0.0;
    }
    return true;
}

// Sums the five amounts per month of the complaint's date, and over the year if `total` is given.
// Months without any classified complaint stay at zero.
bool ComplaintAnalysis::MonthCosts(int year, std::array<ComplaintCosts, 12> &months, ComplaintCosts *total)
{
    months.fill(ComplaintCosts());
    if (total)
        *total = ComplaintCosts();
    const SqlDialect &d = m_engine.dialect();
    // The month from the month boundaries as bound values, the same on either engine's date type.
    QString month = QStringLiteral("CASE");
    QVariantList params;
    // Eleven boundaries are enough, as December is the ELSE. 15 March is not before 1 February or
    // 1 March but is before 1 April, so it gets 3.
    for (int m = 1; m <= 11; ++m) {
        month += QStringLiteral(" WHEN r.varseldato < ? THEN %1").arg(m);
        params << d.toDb(QDate(year, m + 1, 1));
    }
    month += QStringLiteral(" ELSE 12 END");
    // Grouping by column position avoids repeating the CASE and its eleven parameters. The plain
    // JOIN leaves out complaints without a classification, which have no amounts to add.
    const QString sql = QStringLiteral("SELECT %3 AS m, SUM(a.kreditert), SUM(a.kosttimer), "
                                       "SUM(a.kostmateriell), SUM(a.kostfrakt), SUM(a.gjenvunnet) FROM %1 r "
                                       "JOIN %2 a ON a.id = r.id WHERE r.varseldato >= ? AND r.varseldato < ? "
                                       "GROUP BY 1")
                            .arg(d.quote(kComplaintTable), d.quote(kAnalysisTable), month);
    // These follow the month boundaries because the CASE stands in the SELECT list, ahead of the
    // WHERE.
    params << d.toDb(QDate(year, 1, 1)) << d.toDb(QDate(year + 1, 1, 1));
    const bool ok = m_engine.query(sql, params,
                                   [&](const QVariantList &r) {
                                       const int m = r.value(0).toInt();
                                       if (m < 1 || m > 12)
                                           return true;
                                       for (int i = 0; i < 5; ++i)
                                           costAt(months[m - 1], i) = toOre(r.value(1 + i));
                                       // Each month comes in one row at most, so adding it here
                                       // counts it once.
                                       if (total)
                                           *total += months[m - 1];
                                       return true;
                                   });
    return ok || failed(QStringLiteral("Kan ikke summere kostnadene"));
}

// Builds the condition that Similar() and SimilarList() share, so the count and the list agree on
// what is alike. It appends to `params` in the order of its question marks; a caller with
// parameters of its own must put them in to match.
QString ComplaintAnalysis::similarWhere(SimilarBy by, const QString &value, const QString &lot, qint64 excludeId,
                                        const QDate &today, QVariantList &params) const
{
    const SqlDialect &d = m_engine.dialect();
    // In the collation of the text indexes, which can then find the rows.
    auto eq = [&d](const char *column) {
        return d.quote(QString::fromLatin1(column)) + d.collate(false) + QStringLiteral(" = ?");
    };
    QString cond;
    switch (by) {
    case SimilarBy::Kunde:
        cond = eq("kunde");
        params << value;
        break;
    case SimilarBy::Leverandor:
        cond = eq("leverandor");
        params << value;
        break;
    case SimilarBy::Parti:
        cond = eq("partinummer");
        params << value;
        break;
    case SimilarBy::LeverandorParti:
        cond = eq("partinummer") + QStringLiteral(" AND ") + eq("leverandor");
        // The lot is bound first because its column stands first in the condition; `value` is the
        // supplier here.
        params << lot << value;
        break;
    }
    // Goes twelve months back from `today`, where 29 February becomes 28 February of the year
    // before. The complaint being looked at is left out by its id.
    params << d.toDb(today.addMonths(-12)) << excludeId;
    return cond + QStringLiteral(" AND varseldato >= ? AND id <> ?");
}

bool ComplaintAnalysis::Similar(SimilarBy by, const QString &value, const QString &lot, qint64 excludeId,
                                const QDate &today, SimilarCount &out)
{
    out = SimilarCount();
    // A blank value would match the complaints where the field is blank too, which says nothing
    // about likeness. That is answered with zero hits and no failure; the lot matters only when it
    // is part of the search.
    if (value.trimmed().isEmpty() || (by == SimilarBy::LeverandorParti && lot.trimmed().isEmpty()))
        return true;
    const SqlDialect &d = m_engine.dialect();
    QVariantList params;
    const QString where = similarWhere(by, value, lot, excludeId, today, params);
    // Status 1 and 3 count as open, as in the ordering of SimilarList(). Over no rows the SUM is
    // NULL, which reads as 0.
    const bool ok = m_engine.query(
        QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN aktiv = 1 OR aktiv = 3 THEN 1 ELSE 0 END) FROM %1 WHERE %2")
            .arg(d.quote(kComplaintTable), where),
        params, [&](const QVariantList &r) {
            out.antall = r.value(0).toLongLong();
            out.apne = r.value(1).toLongLong();
            return false;
        });
    return ok || failed(QStringLiteral("Kan ikke telle like avvik"));
}

bool ComplaintAnalysis::SimilarList(SimilarBy by, const QString &value, const QString &lot, qint64 excludeId,
                                    const QDate &today, QList<SimilarCase> &out, int limit)
{
    out.clear();
    if (value.trimmed().isEmpty() || (by == SimilarBy::LeverandorParti && lot.trimmed().isEmpty()))
        return true;
    const SqlDialect &d = m_engine.dialect();
    QVariantList params;
    const QString where = similarWhere(by, value, lot, excludeId, today, params);
    // Open complaints come first, then the newest, with the id deciding between equal dates. As
    // the limit cuts from the end, older closed cases are the first to go.
    const QString sql = QStringLiteral("SELECT id, aktiv, varseldato, kunde, leverandor, partinummer FROM %1 WHERE %2 "
                                       "ORDER BY CASE WHEN aktiv = 1 OR aktiv = 3 THEN 0 ELSE 1 END, varseldato DESC, id DESC")
                            .arg(d.quote(kComplaintTable), where)
                        + d.limit(limit);
    const bool ok = m_engine.query(sql, params, [&](const QVariantList &r) {
        SimilarCase c;
        c.id = r.value(0).toLongLong();
        c.aktiv = r.value(1).toInt();
        c.dato = d.fromDb(r.value(2), FieldType::DateTime).toDateTime().date();
        c.kunde = r.value(3).toString();
        c.leverandor = r.value(4).toString();
        c.parti = r.value(5).toString();
        out.append(c);
        return true;
    });
    return ok || failed(QStringLiteral("Kan ikke lese like avvik"));
}

QString UnclassifiedCode()
{
    // No code can be blank: the list's "not classified" entry.
    return QStringLiteral(" ");
}

// Adds a classification condition to a filter on status. An empty code means no restriction and
// returns the status filter unchanged, while UnclassifiedCode() asks for complaints whose code is
// empty.
QString ClassificationFilterText(const QString &statusFilter, CodeList list, const QString &code)
{
    if (code.isEmpty())
        return statusFilter;
    QString literal = code == UnclassifiedCode() ? QString() : code;
    // Doubles quotes so that a code containing one cannot end the literal early: A'B becomes
    // 'A''B'.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString cond = CodeListColumn(list) + QStringLiteral("='") + literal + QLatin1Char('\'');
    // The parentheses keep an OR in the status filter together, since AND binds tighter: "aktiv=1
    // OR aktiv=3" with cause X gives "(aktiv=1 OR aktiv=3) AND arsak='X'".
    return statusFilter.isEmpty() ? cond : QLatin1Char('(') + statusFilter + QStringLiteral(") AND ") + cond;
}
