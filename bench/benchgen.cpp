// Fills a database with N complaints and the companies, contacts, employees and time entries
// around them: Norwegian names with æøå, a realistic status mix, dates over twenty years.
// The same N always gives the same database. A database that already holds N complaints
// from this generator is left as it is.
//
//   rk_benchgen FILE N
#include "catalogue.h"
#include "sqliteengine.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Stored in rk_bench_meta with the row count and compared at the next start. Raise it when the
// generated data changes, or a file of the same size from the older rules is kept as it is.
constexpr int kVersion = 1;

// The SplitMix64 generator: one 64-bit counter is the whole state, and each draw adds a constant
// and mixes the sum. It is passed by reference, so a draw in any helper moves the stream on for
// every later value.
struct Rng {
    quint64 s;
    quint64 next()
    {
        quint64 z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be above zero, as it is the divisor; the remainder is taken
    // unsigned, so the result cannot be negative.
    int below(int n) { return int(next() % quint64(n)); }
    // The top 53 bits fill a double's precision exactly, and dividing by 2^53 gives a value from 0
    // up to but not including 1.
    double unit() { return double(next() >> 11) / double(1ull << 53); }
};

const char *kFirst[] = {"Ole", "Kari", "Pål", "Åse", "Øystein", "Bjørn", "Ærlend", "Solveig", "Håkon", "Ingrid",
                        "Jørgen", "Marit", "Tormod", "Sigrid", "Ståle", "Gøril", "Trond", "Åsmund", "Liv", "Eirik"};
const char *kLast[] = {"Hansen", "Johansen", "Ødegård", "Åsheim", "Bråten", "Sæther", "Løvås", "Nygård", "Berg",
                       "Haugen", "Kjærnes", "Strøm", "Dahl", "Lie", "Ås", "Fjørtoft", "Grønli", "Myrvang"};
const char *kPlace[] = {"Østlandet", "Ålesund", "Bodø", "Tromsø", "Førde", "Sørum", "Årdal", "Lærdal", "Hønefoss",
                        "Kongsvinger", "Mo i Rana", "Steinkjer", "Drøbak", "Grimstad", "Moss", "Ørsta"};
const char *kKind[] = {"Bygg", "Elektro", "Rør", "Maskin", "Trelast", "Verktøy", "Stål", "Glass", "Farge", "Transport"};
const char *kForm[] = {"AS", "ANS", "DA", "Sønner AS", "og Co", "Handel AS"};
const char *kWords[] = {"levert", "feil", "vare", "skadet", "ved", "mottak", "kunden", "melder", "om", "mangler",
                        "pakken", "var", "våt", "lokket", "sprukket", "lakk", "riper", "på", "overflaten", "montering",
                        "ikke", "mulig", "kreditert", "byttet", "ny", "sending", "leverandør", "avviser", "krav",
                        "dokumentert", "med", "bilder", "måling", "viser", "avvik", "tiltak", "rutine", "endret",
                        "opplæring", "gjennomført", "for", "lager", "ansatte", "øvrige", "æsker", "sjekket"};

// The array length is deduced, so a list can grow without a count to keep in step. A longer list
// still changes which entry each draw picks, and with it the generated data.
template <size_t N>
const char *pick(Rng &r, const char *(&a)[N])
{
    return a[r.below(int(N))];
}

QString personName(Rng &r)
{
    return QString::fromUtf8(pick(r, kFirst)) + QLatin1Char(' ') + QString::fromUtf8(pick(r, kLast));
}

// Seeds its own generator from the company's index, so index i gives the same name in FirmaTable
// and in the complaints that refer to it, and the caller's stream is not advanced. Index 2, for
// example, starts from 2 * 7919 + 13 = 15851.
QString companyName(int i)
{
    Rng r{quint64(i) * 7919u + 13};
    return QString::fromUtf8(pick(r, kLast)) + QLatin1Char(' ') + QString::fromUtf8(pick(r, kKind)) + QLatin1Char(' ')
        + QString::fromUtf8(pick(r, kPlace)) + QLatin1Char(' ') + QString::fromUtf8(pick(r, kForm));
}

// words must be at least 1, because the first character is upper-cased in place. The callers pass
// 4 to 14.
QString sentence(Rng &r, int words)
{
    QStringList w;
    for (int i = 0; i < words; ++i)
        w << QString::fromUtf8(pick(r, kWords));
    // One sentence in four gets a place name at the end, one word more than asked for.
    if (r.below(4) == 0)
        w << QString::fromUtf8(pick(r, kPlace));
    QString s = w.join(QLatin1Char(' '));
    s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
}

QString memo(Rng &r)
{
    // One memo in five is a null string, which Filler::insert stores as NULL. The others have one
    // to three sentences on lines of their own.
    if (r.below(5) == 0)
        return QString();
    QStringList lines;
    const int n = 1 + r.below(3);
    for (int i = 0; i < n; ++i)
        lines << sentence(r, 5 + r.below(10));
    return lines.join(QStringLiteral("\r\n"));
}

// Day 0 is 2005-01-01 and day 7599 falls in October 2025. Every part has a fixed width with
// leading zeros, so text order is also time order, and the first ten characters are the date
// alone, which generic uses for Date fields. secs counts from midnight and stays below 86400.
QString dateText(int dayFrom2005, int secs)
{
    const QDate d = QDate(2005, 1, 1).addDays(dayFrom2005);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.000", d.year(), d.month(), d.day(), secs / 3600,
                  (secs / 60) % 60, secs % 60);
    return QString::fromLatin1(buf);
}

// Seeded by the employee's index in the same way as companyName, so the initials in complaints and
// time entries match those in PersonTable. The result is one letter of a first name, two of a last
// name and the last digit of the index; employee 57 ends in 7. The digit alone does not tell 7
// from 57.
QString initials(int employee)
{
    Rng r{quint64(employee) * 104729u + 1};
    const QString a = QString::fromUtf8(pick(r, kFirst)).left(1);
    const QString b = QString::fromUtf8(pick(r, kLast)).left(2).toUpper();
    return (a + b + QString::number(employee % 10)).left(4);
}

// A value for any field the generator has no rule for.
QVariant generic(const FieldDef &f, Rng &r, int i)
{
    switch (f.type) {
    case FieldType::String: {
        QString s = r.below(2) ? personName(r) : QString::fromUtf8(pick(r, kPlace));
        // A field without a size keeps the whole text; the others are cut to what their column
        // holds.
        return f.size > 0 ? s.left(f.size) : s;
    }
    case FieldType::Memo: return memo(r);
    case FieldType::SmallInt: return r.below(100);
    case FieldType::Word: return r.below(1000);
    case FieldType::Integer:
    // The row number counted from 1, without a draw, so the values are distinct within a table.
    case FieldType::AutoInc: return i + 1;
    case FieldType::Float:
    // Two decimals, from 0.00 to 9999.99.
    case FieldType::Currency: return double(r.below(1000000)) / 100.0;
    // Given as a number because insert has no branch for bool and would bind it as text.
    case FieldType::Boolean: return qlonglong(r.below(2));
    case FieldType::DateTime: return dateText(r.below(7600), 0);
    case FieldType::Date: return dateText(r.below(7600), 0).left(10);
    case FieldType::Time: return QStringLiteral("08:00:00.000");
    default: return QVariant();
    }
}

// Its lifetime is the loading of one table: the constructor creates the table without the layout's
// indexes and prepares the INSERT, insert adds rows, and the destructor builds the indexes. Each
// one in main therefore sits in a block of its own, so that its indexes are finished before the
// next table starts and before the commit.
class Filler {
public:
    Filler(SqliteEngine &e, const TableDef &def) : m_e(e), m_def(def)
    {
        TableDef bare = def;
        bare.indexes.clear(); // indexes are built after the rows: much faster
        if (!e.ensureTable(bare))
            fail();
        QStringList cols, marks;
        for (const FieldDef &f : def.fields) {
            // A calculated field has no column. Skipping it for the names, the marks and m_fields
            // alike keeps placeholder i + 1 tied to m_fields[i].
            if (f.calculated)
                continue;
            cols << e.dialect().quote(f.name);
            marks << QStringLiteral("?");
            // These pointers go into the caller's definition, not into the copy in m_def, so that
            // definition must outlive the Filler.
            m_fields << &f;
        }
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(e.dialect().quote(def.tableName), cols.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")))
                                   .toUtf8();
        // Prepared once and reused for every row, which saves parsing the statement each time. The
        // table must exist by now, since preparing looks up its columns.
        if (sqlite3_prepare_v2(e.handle(), sql.constData(), -1, &m_st, nullptr) != SQLITE_OK)
            fail();
    }
    // Finishes the table once its rows are in. A destructor cannot return an error, so a failed
    // index ends the program through fail.
    ~Filler()
    {
        sqlite3_finalize(m_st);
        for (const IndexDef &x : m_def.indexes)
            if (!m_e.addIndex(m_def.tableName, m_def, x))
                fail();
        // The table was made without its indexes, so it carries the number's own unique
        // index beside the layout's; a register the program made has only the layout's.
        if (!m_e.buildLaterIndexes(m_def))
            fail();
    }
    // The order that insert expects its values in.
    const QList<const FieldDef *> &fields() const { return m_fields; }
    // Takes exactly one value for each entry of fields(), in that order. The binding follows the
    // type held by the variant, not the field's type: doubles and integers are bound as numbers
    // and the rest as text.
    void insert(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            // In Qt 6 a variant that holds a null QString is not itself null, so an empty memo
            // needs its own test to become NULL. Empty text in other field types stays empty text.
            if (v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty()
                               && m_fields[i]->type == FieldType::Memo)) {
                sqlite3_bind_null(m_st, i + 1);
            } else if (v.metaType().id() == QMetaType::Double) {
                sqlite3_bind_double(m_st, i + 1, v.toDouble());
            } else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong) {
                sqlite3_bind_int64(m_st, i + 1, v.toLongLong());
            } else {
                const QByteArray t = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take a copy, which is needed because t is gone
                // before the statement is stepped.
                sqlite3_bind_text(m_st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(m_st) != SQLITE_DONE)
            fail();
        // Makes the statement ready for the next row. The reset keeps the old bindings, so a value
        // left out of the next list would repeat this row's.
        sqlite3_reset(m_st);
    }
    // Leaves before main reaches its commit, so rk_bench_meta is not filled in and the next run
    // builds the database again.
    [[noreturn]] void fail()
    {
        std::fprintf(stderr, "benchgen: %s: %s %s\n", qPrintable(m_def.tableName), qPrintable(m_e.lastError().message),
                     sqlite3_errmsg(m_e.handle()));
        std::exit(1);
    }

private:
    SqliteEngine &m_e;
    TableDef m_def;
    QList<const FieldDef *> m_fields;
    sqlite3_stmt *m_st = nullptr;
};

// Ends the program when the layout is missing, so callers can use the reference without a check.
const TableDef &def(const char *component)
{
    const TableDef *d = FindTableDef(QString::fromLatin1(component));
    if (!d) {
        std::fprintf(stderr, "benchgen: no layout for %s\n", component);
        std::exit(1);
    }
    return *d;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: rk_benchgen FILE N\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int n = QString::fromLatin1(argv[2]).toInt();
    {
        // The probe lives in a block of its own so that it is gone before the files are removed
        // below.
        SqliteEngine probe;
        if (QFile::exists(path) && probe.open(path, false)) {
            QVariant rows, version;
            if (probe.queryValue(QStringLiteral("SELECT rows FROM rk_bench_meta"), {}, rows)
                && probe.queryValue(QStringLiteral("SELECT version FROM rk_bench_meta"), {}, version)
                && rows.toLongLong() == n && version.toInt() == kVersion) {
                std::printf("benchgen: %s already holds %d complaints\n", argv[1], n);
                return 0;
            }
        }
    }
    // The write-ahead log and shared-memory files go with the main file; a log left behind would
    // belong to a database that no longer exists.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    SqliteEngine e;
    if (!e.open(path, true)) {
        std::fprintf(stderr, "benchgen: %s\n", qPrintable(e.lastError().message));
        return 1;
    }
    // Gives up syncing to disk for speed, since a file damaged by a power cut can be generated
    // again. SQLite does not change this setting inside a transaction, so it comes before begin.
    e.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // A negative size is in KiB, so this allows about 195 MiB of page cache.
    e.exec(QStringLiteral("PRAGMA cache_size=-200000"));
    // One transaction holds all rows, indexes and the meta row, which avoids a commit for each
    // insert and makes them appear together.
    if (!e.begin())
        return 1;
    // One stream with a fixed seed runs through the five tables in turn. A draw added, removed or
    // moved changes every value drawn after it, in later tables too.
    Rng r{20260101};

    const int employees = 60;
    // One company for each hundred complaints, but at least 50: 1000 complaints give 50 and
    // 1000000 give 10000.
    const int companies = qMax(50, n / 100);
    {
        Filler f(e, def("PersonTable"));
        for (int i = 0; i < employees; ++i) {
            QVariantList v;
            for (const FieldDef *fd : f.fields()) {
                if (fd->name == QLatin1String("INITIALER")) v << initials(i);
                else if (fd->name == QLatin1String("NAVN")) v << personName(r).left(fd->size);
                else if (fd->name == QLatin1String("EPOST")) v << QStringLiteral("ansatt%1@firma.no").arg(i);
                else v << generic(*fd, r, i);
            }
            f.insert(v);
        }
    }
    {
        Filler f(e, def("FirmaTable"));
        for (int i = 0; i < companies; ++i) {
            // Every third company, from index 0, is a supplier and the rest are customers.
            const bool customer = i % 3 != 0;
            QVariantList v;
            for (const FieldDef *fd : f.fields()) {
                const QString &nm = fd->name;
                if (nm == QLatin1String("Navn")) v << companyName(i).left(fd->size);
                else if (nm == QLatin1String("Nr")) v << (customer ? 12001 + i : 20001 + i);
                else if (nm == QLatin1String("Kunde")) v << qlonglong(customer);
                else if (nm == QLatin1String("Leverandor")) v << qlonglong(!customer);
                else if (nm == QLatin1String("Poststed")) v << QString::fromUtf8(pick(r, kPlace)).left(fd->size);
                else if (nm == QLatin1String("Postnr")) v << QString::number(1000 + r.below(9000));
                else if (nm == QLatin1String("E_Mail")) {
                    // An address, drawn after the same draws as before so the rest stays the same.
                    generic(*fd, r, i);
                    v << QStringLiteral("post@firma%1.no").arg(customer ? 12001 + i : 20001 + i);
                }
                else v << generic(*fd, r, i);
            }
            f.insert(v);
        }
    }
    {
        Filler f(e, def("KontaktTable"));
        for (int i = 0; i < companies * 2; ++i) {
            // Two contacts for each company: rows 0 and 1 belong to company 0, rows 2 and 3 to
            // company 1.
            const int c = i / 2;
            QVariantList v;
            for (const FieldDef *fd : f.fields()) {
                if (fd->name == QLatin1String("Nr")) v << (c % 3 != 0 ? 12001 + c : 20001 + c);
                else if (fd->name == QLatin1String("Kontakt")) v << personName(r).left(fd->size);
                else v << generic(*fd, r, i);
            }
            f.insert(v);
        }
    }
    {
        Filler f(e, def("ReklamasjonTable"));
        for (int i = 0; i < n; ++i) {
            const double s = r.unit();
            // The limits are cumulative: 15 percent get 1, 20 percent 3, 53 percent 5, 10 percent
            // 10 and 2 percent 100. A draw of 0.40 gives 5. A filter on aktiv<5 thus keeps about
            // 35 percent of the rows, and aktiv<10 about 88.
            const int aktiv = s < 0.15 ? 1 : s < 0.35 ? 3 : s < 0.88 ? 5 : s < 0.98 ? 10 : 100;
            // Spreads the complaints evenly in row order over 7600 days, then adds 0 to 19 days so
            // that neighbours are not strictly in date order. With n = 1000, row 500 lands on day
            // 3800 to 3819. The product is taken in 64 bits, as it passes the range of int from
            // row 282564 on.
            const int day = int(qint64(i) * 7600 / qMax(1, n)) + r.below(20);
            const int cust = r.below(companies);
            const int supp = r.below(companies);
            const int seller = r.below(employees), handler = r.below(employees);
            QVariantList v;
            for (const FieldDef *fd : f.fields()) {
                const QString &nm = fd->name;
                if (nm == QLatin1String("id")) v << i + 1;
                else if (nm == QLatin1String("aktiv")) v << aktiv;
                else if (nm == QLatin1String("selger")) v << initials(seller);
                else if (nm == QLatin1String("saksbehandler")) v << initials(handler);
                else if (nm == QLatin1String("saksbehnavn") || nm == QLatin1String("selgernavn")) v << personName(r);
                else if (nm == QLatin1String("varseldato")) v << dateText(day, 0);
                else if (nm == QLatin1String("pakkedato")) v << dateText(qMax(0, day - r.below(30)), 0);
                else if (nm == QLatin1String("kundenr")) v << double(cust % 3 != 0 ? 12001 + cust : 20001 + cust);
                else if (nm == QLatin1String("kunde")) v << companyName(cust).left(fd->size);
                else if (nm == QLatin1String("leverandornr")) v << double(20001 + supp);
                else if (nm == QLatin1String("leverandor")) v << companyName(supp).left(fd->size);
                else if (nm == QLatin1String("ordrenr")) v << double(100000 + r.below(900000));
                else if (nm == QLatin1String("ordrenummer") || nm == QLatin1String("fakturanr")
                         || nm == QLatin1String("refbilag") || nm == QLatin1String("partinummer")
                         || nm == QLatin1String("pakkemerker"))
                    v << (r.below(4) == 0 ? QVariant() : QVariant(QString::number(1000 + r.below(9000000))));
                else if (nm == QLatin1String("kreditnotanr") || nm == QLatin1String("innkreditnr"))
                    v << (aktiv == 5 && r.below(3) == 0 ? QVariant(QString::number(50000 + r.below(50000))) : QVariant());
                else if (fd->type == FieldType::Memo) v << memo(r);
                else v << generic(*fd, r, i);
            }
            f.insert(v);
            if (i % 200000 == 199999)
                std::printf("benchgen: %d complaints\n", i + 1);
        }
    }
    {
        Filler f(e, def("TidTable"));
        for (int i = 0; i < qMax(100, n / 10); ++i) {
            QVariantList v;
            for (const FieldDef *fd : f.fields()) {
                const QString &nm = fd->name;
                if (nm == QLatin1String("DATO")) v << dateText(r.below(7600), 0);
                else if (nm == QLatin1String("INITIALER")) v << initials(r.below(employees));
                else if (nm == QLatin1String("TIMER")) v << double(1 + r.below(16)) / 2.0;
                else if (nm == QLatin1String("FRA")) v << QStringLiteral("08:00");
                else if (nm == QLatin1String("TIL")) v << QStringLiteral("16:00");
                else if (nm == QLatin1String("TEKST")) v << sentence(r, 4).left(fd->size);
                else if (nm == QLatin1String("REG_NR")) v << double(12001 + r.below(companies));
                else v << generic(*fd, r, i);
            }
            f.insert(v);
        }
    }
    // Written last and in the same transaction as the rows, so a run that stops early leaves
    // nothing for the probe to accept.
    e.exec(QStringLiteral("CREATE TABLE rk_bench_meta (rows INTEGER, version INTEGER)"));
    e.exec(QStringLiteral("INSERT INTO rk_bench_meta VALUES (?, ?)"), {n, kVersion});
    if (!e.commit()) {
        std::fprintf(stderr, "benchgen: %s\n", qPrintable(e.lastError().detail));
        return 1;
    }
    std::printf("benchgen: %s holds %d complaints, %d companies\n", argv[1], n, companies);
    return 0;
}
