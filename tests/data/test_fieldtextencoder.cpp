// The exports written from one scan of the table against the same files written by walking
// the cursor record by record: the same bytes for every kind of value a column can hold,
// also values of another storage class than the field's, broken UTF-8, and date-times on
// the days the clock jumps. And the UTF-8 to Windows-1252 encoder behind it.
#include "cp1252.h"
#include "dbengine.h"
#include "field.h"
#include "fieldtextencoder.h"
#include "settings.h"
#include "table.h"
#include "tableexport.h"

#include "tablebackends.h"
#include "testenv.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }

namespace {

using tablebackends::Backend;

TableDef layout()
{
    TableDef d;
    d.component = "SkanTable";
    d.tableName = "skan";
    auto add = [&](const char *name, FieldType t, int size = 0) -> FieldDef & {
        FieldDef f;
        f.name = name;
        f.type = t;
        f.size = size;
        d.fields << f;
        return d.fields.last();
    };
    add("id", FieldType::AutoInc);
    add("Navn", FieldType::String, 30);
    add("Notat", FieldType::Memo);
    add("Antall", FieldType::SmallInt);
    add("Nr", FieldType::Integer);
    add("Lager", FieldType::Word);
    add("Pris", FieldType::Float);
    add("Sats", FieldType::Float).displayFormat = "0.00";
    add("Belop", FieldType::Currency);
    add("Aktiv", FieldType::Boolean).boolText = "Ja;Nei";
    add("Dato", FieldType::DateTime);
    add("Varsel", FieldType::DateTime);
    add("Dag", FieldType::Date);
    add("Klokke", FieldType::Time);
    add("Bilde", FieldType::Blob);
    return d;
}

class ScanExport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = testenv::scratchDir().release();
        qputenv("APPDATA", (s_dir->path() + "/appdata").toLocal8Bit());
        // A zone with daylight saving, so that some local times do not exist and some twice.
        qputenv("TZ", "Europe/Oslo");
        tzset();
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // The files from the scan and the files from the cursor walk (a calculation handler,
    // even one that does nothing, keeps the exports on the cursor).
    static void expectSameFiles(Table &t, int lines)
    {
        const QString dir = s_dir->path();
        auto write = [&](const QString &tag) {
            ASSERT_TRUE(TableExportText(t, dir + "/" + tag + ".txt"));
            EXPECT_TRUE(t.Eof());
            ASSERT_TRUE(WriteTableHtml(t, "Skan", dir + "/" + tag + ".htm"));
            EXPECT_TRUE(t.Eof());
            ASSERT_TRUE(WriteSqlInsertScript(t, "skan", dir + "/" + tag + ".sql"));
            EXPECT_TRUE(t.Eof());
        };
        write("scan");
        t.OnCalcFields = [](Table &) {};
        write("walk");
        t.OnCalcFields = nullptr;
        EXPECT_EQ(testenv::readFile(dir + "/scan.txt").count("\r\n"), lines);
        EXPECT_EQ(testenv::readFile(dir + "/scan.sql").count("\r\n"), 2 * lines);
        for (const char *ext : {".txt", ".htm", ".sql"})
            EXPECT_EQ(testenv::readFile(dir + "/scan" + ext), testenv::readFile(dir + "/walk" + ext)) << ext;
    }

    static inline QTemporaryDir *s_dir = nullptr;
};

class ScanExportBackends : public ScanExport, public ::testing::WithParamInterface<Backend> {};

TEST_P(ScanExportBackends, RecordsPostedThroughTheTableGiveTheCursorsText)
{
    tablebackends::Database db(GetParam());
    std::string why;
    auto engine = db.connect(why);
    if (!engine)
        GTEST_SKIP() << why;
    Table t(layout());
    t.SetEngine(engine.get());
    ASSERT_TRUE(t.Open()) << t.LastError().message.toStdString();
    struct Rec {
        QVariant navn, notat, nr, pris, aktiv, dato;
    };
    const QList<Rec> recs = {
        {QStringLiteral("Rør & <DN50> €"), QStringLiteral("a\r\nb\rc\nd"), -2147483647, 12.5, true,
         QDateTime(QDate(2000, 1, 1), QTime(12, 0))},
        {QStringLiteral("Åse O'Hara"), QString(), 0, -0.25, false, QDateTime(QDate(2024, 10, 27), QTime(2, 30))},
        {QString(), QStringLiteral("én linje"), 7, 1e15, QVariant(), QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 5))},
        {QStringLiteral("x"), QStringLiteral("\n"), QVariant(), 123456789.125, true, QDateTime(QDate(2024, 3, 31), QTime(3, 0))},
    };
    for (const Rec &r : recs) {
        ASSERT_TRUE(t.Append());
        t.FieldByName("Navn")->SetValue(r.navn);
        t.FieldByName("Notat")->SetValue(r.notat);
        t.FieldByName("Nr")->SetValue(r.nr);
        t.FieldByName("Pris")->SetValue(r.pris);
        t.FieldByName("Sats")->SetValue(r.pris);
        t.FieldByName("Belop")->SetValue(r.pris);
        t.FieldByName("Aktiv")->SetValue(r.aktiv);
        t.FieldByName("Dato")->SetValue(r.dato);
        t.FieldByName("Dag")->SetValue(r.dato.toDate());
        t.FieldByName("Klokke")->SetValue(r.dato.toDateTime().time());
        ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
    }
    expectSameFiles(t, int(recs.size()));
    // In the filter and the order of the table too.
    ASSERT_TRUE(t.SetFilter("Nr<=7"));
    ASSERT_TRUE(t.SetFiltered(true));
    ASSERT_TRUE(t.SetIndexFieldNames({"Navn"}));
    expectSameFiles(t, 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, ScanExportBackends, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);

// SQLite keeps whatever a column is given: each row below is written as SQL literals, in the
// field order after id.
TEST_F(ScanExport, AnyValueOfASingleUserColumnGivesTheCursorsText)
{
    tablebackends::Database db(Backend::SQLite);
    std::string why;
    auto engine = db.connect(why);
    ASSERT_TRUE(engine) << why;
    Table t(layout());
    t.SetEngine(engine.get());
    ASSERT_TRUE(t.Open()) << t.LastError().message.toStdString();
    const QList<QStringList> rows = {
        // Navn, Notat, Antall, Nr, Lager, Pris, Sats, Belop, Aktiv, Dato, Varsel, Dag, Klokke, Bilde
        {"'Rør'", "'a' || char(13, 10) || 'b'", "-3", "123456", "65000", "12.5", "7", "1234.5", "1",
         "'2000-01-01 12:00:00.000'", "'2012-06-15T08:05:09.5'", "'2011-12-31'", "'06:30:00.000'", "X'89504E47'"},
        {"NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
        // Another storage class than the field's.
        {"42", "3.5", "'17'", "9999999999", "2.5", "'x1'", "'2'", "1", "'true'", "20240101", "'garbage'", "5",
         "'tekst'", "'bilde'"},
        // Broken and unusual UTF-8: a cut sequence, a byte order mark, a character outside
        // the basic plane, a control character, an encoded surrogate, an overlong form, a
        // non-character.
        {"CAST(X'C328' AS TEXT)", "CAST(X'EFBBBF610D0AE282AC' AS TEXT)", "0", "-2147483648", "0", "1e15", "0.125",
         "-0.0", "0", "'2024-03-31 02:30:00.000'", "'2024-10-27 02:30:00'", "NULL", "NULL", "NULL"},
        {"'😀x'", "CAST(X'610AC2800DEDA080' AS TEXT)", "1", "2147483647", "1", "-123456789.25", "1e300", "0.1", "2",
         "'2012-06-15 00:00:00.001'", "'2012-06-15 00:00:00'", "NULL", "NULL", "NULL"},
        {"CAST(X'C381C281EFBFBE' AS TEXT)", "''", "NULL", "2147483648", "NULL", "0.1", "NULL", "NULL", "NULL",
         "'2011-02-30 10:00:00'", "'2012-06-15 24:00:00'", "NULL", "NULL", "NULL"},
        {"CAST(X'E0A080' AS TEXT)", "char(13)", "NULL", "NULL", "NULL", "1e16", "NULL", "NULL", "NULL",
         "'0999-01-01 10:00:00'", "'9999-12-31 23:59:59.999'", "NULL", "NULL", "NULL"},
        {"''", "CAST(X'E282AC' AS TEXT) || char(10)", "NULL", "NULL", "NULL", "-1e15", "NULL", "NULL", "NULL",
         "'2012-06-15'", "'2012-06-15 10:00'", "NULL", "NULL", "NULL"},
    };
    for (const QStringList &r : rows) {
        ASSERT_TRUE(engine->exec("INSERT INTO skan (Navn, Notat, Antall, Nr, Lager, Pris, Sats, Belop, Aktiv, Dato, "
                                 "Varsel, Dag, Klokke, Bilde) VALUES (" + r.join(", ") + ")"))
            << engine->lastError().detail.toStdString();
    }
    ASSERT_TRUE(t.Refresh());
    expectSameFiles(t, int(rows.size()));
}

TEST(Utf8AsCp1252, TakesPlainTextAndLeavesTheRestUntouched)
{
    struct Case {
        QByteArray utf8;
        bool plain;
    };
    const QList<Case> cases = {
        {"", true},
        {"abc\tdef\r\n", true},
        {QByteArray("a\0b", 3), true},
        {"Rør æøå ÆØÅ é ü", true},
        {"€ ‚ Ÿ – — “ ” ™", true},          // the code page's own 0x80 to 0x9F
        {"\xC2\x80\xC2\x81\xC2\x9D", true},      // control characters of that range
        {"Ā ĳ ☃ 中", true},                    // not in the code page: '?'
        {"a\x7f" "b", true},                     // DEL
        {"\xC2\x9F\xC2\xA0", true},                // the last control character, then a no-break space
        {"\x1f ~", true},
        {"\xC3", false},                         // cut short
        {"\xC3\x28", false},                     // a broken sequence
        {"\xE2\x82", false},
        {"\xC0\xAF", false},                     // overlong
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},                 // an encoded surrogate
        {"\xEF\xBB\xBF" "a", false},             // byte order mark
        {"a\xEF\xBF\xBE", false},                // non-character
        {"\xF0\x9F\x98\x80", false},             // outside the basic plane
        {"\xFF", false},
    };
    for (const Case &c : cases) {
        QByteArray out = "x";
        const bool taken = appendUtf8AsCp1252(out, c.utf8);
        EXPECT_EQ(taken, c.plain) << c.utf8.toHex().toStdString();
        if (taken)
            EXPECT_EQ(out, "x" + toCp1252(QString::fromUtf8(c.utf8))) << c.utf8.toHex().toStdString();
        else
            EXPECT_EQ(out, "x");
        // The text file's way also leaves a text with a control character to the caller.
        const QString text = QString::fromUtf8(c.utf8);
        const bool controls = std::any_of(text.begin(), text.end(), [](QChar ch) { return FieldTextEncoder::IsControl(ch.unicode()); });
        QByteArray plain = "x";
        EXPECT_EQ(appendPlainUtf8AsCp1252(plain, c.utf8), c.plain && !controls) << c.utf8.toHex().toStdString();
        EXPECT_EQ(plain, c.plain && !controls ? out : QByteArray("x")) << c.utf8.toHex().toStdString();
    }
}

} // namespace
