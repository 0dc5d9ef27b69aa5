// Spreadsheet files in and out, on both engines: the reader's detection of separator and
// encoding and its report of broken quoting, the import's mapping, its refusals with their
// reasons, its numbering and its all-or-nothing store, and a CSV export that reads back
// through the import unchanged.
#include "catalogue.h"
#include "complaintanalysis.h"
#include "complaintimport.h"
#include "csvreader.h"
#include "failurerecorder.h"
#include "table.h"
#include "tablebackends.h"
#include "tablecsv.h"
#include "testenv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Takes spreadsheet files through the whole way in and back out: bytes written to a scratch folder
// are split into records, mapped to complaint fields, checked, and stored in a database of either
// backend. The import is used in a fixed order: Open reads the titles and proposes a mapping,
// SetMapping may change it, Check sorts rows into accepted and refused without storing, and Run
// stores the accepted ones in one piece. The last test closes the circle by exporting a table and
// importing the file into a second, empty database. The reader and the parsing of dates and
// numbers are also tested alone, without a database.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Reads to the end of the file. A broken record is noted with its line and reading goes on;
// without an errors list it is put among the rows instead, where the caller's comparison will
// notice it.
QList<QStringList> readAll(CsvReader &r, QStringList *errors = nullptr)
{
    QList<QStringList> rows;
    QStringList fields;
    for (;;) {
        const CsvReader::Next n = r.Read(fields);
        if (n == CsvReader::Next::End)
            break;
        if (n == CsvReader::Next::Broken && errors)
            *errors << QStringLiteral("%1: %2").arg(r.Line()).arg(r.Error());
        else
            rows << fields;
    }
    return rows;
}

} // namespace

TEST(CsvReader, DetectsSeparatorAndEncodingAndReadsQuotedFields)
{
    auto dir = testenv::scratchDir();
    // The title line is used up by Open and is not among the expected rows. The blank line in the
    // second file gives no row, whereas "Sist;" gives two fields, the last one empty.
    const struct {
        const char *what;
        QByteArray bytes;
        char separator;
        CsvReader::Encoding encoding;
        QList<QStringList> rows;
    } cases[] = {
        {"comma, UTF-8 with BOM, CR LF", "\xEF\xBB\xBFkunde,beskrivelse\r\nBø AS,\"linje 1\r\nlinje 2, \"\"sitat\"\"\"\r\n",
         ',', CsvReader::Encoding::Utf8, {{"Bø AS", "linje 1\r\nlinje 2, \"sitat\""}}},
        {"semicolon, Windows-1252, LF", "kunde;tekst\n\xD8stland;\xE6\xF8\xE5 1,5\n\nSist;\n", ';',
         CsvReader::Encoding::Windows1252, {{"Østland", "æøå 1,5"}, {"Sist", ""}}},
        {"mixed encodings kept field by field", "a;b\nBø;B\xF8\n", ';', CsvReader::Encoding::Mixed,
         {{"Bø", "Bø"}}},
        {"a semicolon inside quotes does not choose", "\"a;b;c\",d\n1,2\n", ',', CsvReader::Encoding::Utf8,
         {{"1", "2"}}},
    };
    for (const auto &c : cases) {
        CsvReader r;
        ASSERT_TRUE(r.Open(writeFile(*dir, "in.csv", c.bytes))) << c.what;
        EXPECT_EQ(r.Separator(), c.separator) << c.what;
        EXPECT_EQ(readAll(r), c.rows) << c.what;
        // The encoding is asked for after the last record has been read, the separator already
        // after Open. In the mixed file one line holds the same name in both encodings, and each
        // field is decoded by itself.
        EXPECT_EQ(r.FileEncoding(), c.encoding) << c.what;
    }

    // Broken quoting is told with its line, and the reader goes on after it.
    CsvReader r;
    ASSERT_TRUE(r.Open(writeFile(*dir, "broken.csv", "a,b\n1,\"x\"y\n2,ab\"c\n3,ok\n4,\"never closed\n5,z\n")));
    QStringList errors;
    const QList<QStringList> rows = readAll(r, &errors);
    EXPECT_EQ(rows, (QList<QStringList>{{"3", "ok"}}));
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].startsWith("2: Tegn etter avsluttende")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("3: Anførselstegn midt i")) << errors[1].toStdString();
    EXPECT_TRUE(errors[2].startsWith("5: Anførselstegnet fra linje 5 lukkes aldri")) << errors[2].toStdString();

    QString why;
    CsvReader empty;
    // A file without even a title line is refused at Open, with a reason for the user.
    EXPECT_FALSE(empty.Open(writeFile(*dir, "empty.csv", ""), &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(SpreadsheetValues, DatesInEitherFormAndNumbersWithCommaOrPoint)
{
    // With points or slashes the day comes first, with dashes the year. A missing time means
    // midnight, and seconds may be left out.
    EXPECT_EQ(ParseSpreadsheetDate("15.03.2024"), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(ParseSpreadsheetDate("5.3.2024"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(ParseSpreadsheetDate("2024-03-15 08:30"), QDateTime(QDate(2024, 3, 15), QTime(8, 30)));
    EXPECT_EQ(ParseSpreadsheetDate("15/03/2024 08:30:15"), QDateTime(QDate(2024, 3, 15), QTime(8, 30, 15)));
    // These must fail as a whole: a day or month that does not exist, a year of two digits, a
    // word, and a good date with an impossible hour, which must not be cut down to the date.
    for (const char *bad : {"31.02.2024", "2024-13-01", "15.03.24", "i går", "15.03.2024 25:00"})
        EXPECT_FALSE(ParseSpreadsheetDate(bad).isValid()) << bad;
    double n = 0;
    EXPECT_TRUE(ParseSpreadsheetNumber("1 234,5", n));
    EXPECT_DOUBLE_EQ(n, 1234.5);
    EXPECT_TRUE(ParseSpreadsheetNumber("-7.25", n));
    EXPECT_DOUBLE_EQ(n, -7.25);
    // An empty text is no number here, unlike a typed amount, where it means zero. An exponent is
    // refused although an ordinary number parser would read "1e5".
    for (const char *bad : {"12a", "1,2,3", "", "1e5"})
        EXPECT_FALSE(ParseSpreadsheetNumber(bad, n)) << bad;
}

// Gives each test a fresh database with an empty complaint table, two known companies and two
// category codes, one active and one inactive, so that both good and refused values can be tried.
class Import : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        database = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*database, engine);
        dir = testenv::scratchDir();
        ASSERT_TRUE(engine->ensureTable(*FindTableDef("ReklamasjonTable")));
        ASSERT_TRUE(engine->ensureTable(*FindTableDef("FirmaTable")));
        // The import checks customer numbers against this table, so 101 and 202 are the only ones
        // that a file may name.
        for (int nr : {101, 202})
            ASSERT_TRUE(engine->exec("INSERT INTO \"Lever\" (\"Nr\", \"Navn\") VALUES (?, ?)", {nr, QString("Firma %1").arg(nr)}));
        ComplaintAnalysis a(*engine);
        ASSERT_TRUE(a.EnsureTables());
        ASSERT_TRUE(a.SaveCode(CodeList::Kategori, {"EMB", "Emballasje", true}));
        ASSERT_TRUE(a.SaveCode(CodeList::Kategori, {"OLD", "Gammel", false}));
    }

    qint64 count(const char *table)
    {
        QVariant v;
        engine->queryValue(QString("SELECT COUNT(*) FROM \"%1\"").arg(table), {}, v);
        return v.toLongLong();
    }

    std::unique_ptr<tablebackends::Database> database;
    std::unique_ptr<DbEngine> engine;
    // The folder is deleted with its files when this object goes, so the paths handed out are
    // valid only while the test runs.
    std::unique_ptr<QTemporaryDir> dir;
};

TEST_P(Import, MapsColumnsRefusesBadRowsWithTheirReasonAndNumbersTheRest)
{
    // An existing complaint 41 fixes where the numbering starts: the first imported one must
    // become 42.
    ASSERT_TRUE(engine->exec("INSERT INTO reklamasjon (id, aktiv) VALUES (41, 5)"));
    const QByteArray file =
        "Dato;Kunde;Kundenr;Parti;Beskrivelse;Kategori;Kreditert;Status;Ukjent\r\n"
        "15.03.2024;Bø AS;101;L1;\"Knust\r\nved levering\";EMB;1 250,50;Under behandling;x\r\n"   // 2
        "2024-03-16;Alfa;;L2;;;;;\r\n"                                                             // 4
        "32.03.2024;Alfa;;;;;;;\r\n"                                                               // 5
        "16.03.2024;Alfa;999;;;;;;\r\n"                                                            // 6
        "16.03.2024;Alfa;10a;;;;;;\r\n"                                                            // 7
        "16.03.2024;Alfa;;;;;12,345;;\r\n"                                                         // 8
        "16.03.2024;Alfa;;;;;tolv;;\r\n"                                                           // 9
        "16.03.2024;Alfa;;;;OLD;;;\r\n"                                                            // 10
        "16.03.2024;Alfa;;;;;;;;ekstra\r\n"                                                        // 11
        "16.03.2024;" + QByteArray(51, 'K') + ";;;;;;;\r\n"                                        // 12
        "17.03.2024;Siste;202;;;;;3;\r\n";                                                         // 13
    ComplaintImport imp(*engine);
    QString why;
    ASSERT_TRUE(imp.Open(writeFile(*dir, "in.csv", file), &why)) << why.toStdString();
    // Titles that name a field are mapped; others are left out until chosen.
    EXPECT_EQ(imp.Mapping(), (QStringList{"", "kunde", "kundenr", "", "beskrivelse", "kategori", "kreditert", "", ""}));
    // A remembered mapping is taken by the column's title.
    QStringList m = imp.GuessMapping("Dato=varseldato;Parti=partinummer;Kreditert=kreditert;Status=aktiv;kunde=kunde");
    // Columns that the remembered text does not mention, such as Kundenr and Beskrivelse, are
    // still matched by their own title, and Ukjent stays out.
    EXPECT_EQ(m, (QStringList{"varseldato", "kunde", "kundenr", "partinummer", "beskrivelse", "kategori", "kreditert",
                              "aktiv", ""}));
    imp.SetMapping(m);
    EXPECT_TRUE(imp.MappingText().startsWith("Dato=varseldato;Kunde=kunde;"));

    // Check succeeds even when rows are refused; the refusals are a result for the user, not a
    // failure of the call. Eleven records give three accepted and eight refused.
    ASSERT_TRUE(imp.Check(&why)) << why.toStdString();
    EXPECT_EQ(imp.Accepted(), 3);
    EXPECT_EQ(imp.RefusalCount(), 8);
    const struct {
        qint64 line;
        const char *reason;
    } refused[] = {
        {5, "Feltet varseldato har ingen gyldig dato: 32.03.2024"},
        {6, "Ukjent kundenummer 999"},
        {7, "Feltet kundenr er ikke et tall: 10a"},
        {8, "Kreditert kunde: Beløpet kan ha høyst to desimaler: 12,345"},
        {9, "Kreditert kunde: Ugyldig beløp: tolv"},
        {10, "Ukjent eller inaktiv kode for Kategori: OLD"},
        {11, "Raden har 10 felt, overskriften 9"},
        {12, "Feltet kunde er for langt (51 tegn, høyst 50)"},
    };
    // Must stop the test on a mismatch, since the loop below indexes all eight entries.
    ASSERT_EQ(imp.Refusals().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(imp.Refusals()[i].line, refused[i].line) << i;
        EXPECT_EQ(imp.Refusals()[i].reason.toStdString(), refused[i].reason) << i;
    }
    // Checking stores nothing.
    EXPECT_EQ(count("reklamasjon"), 1);

    qint64 first = 0, last = 0;
    ASSERT_TRUE(imp.Run(&why, &first, &last)) << why.toStdString();
    EXPECT_EQ(first, 42);
    EXPECT_EQ(last, 44);
    Table t(*FindTableDef("ReklamasjonTable"));
    t.SetEngine(engine.get());
    FailureRecorder recorder;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.SetFiltered(false));
    ASSERT_TRUE(t.SetIndexName("id"));
    ASSERT_TRUE(t.First());
    // In order of id the first row is the old complaint 41, so one step further is the first
    // imported one.
    ASSERT_TRUE(t.Next());
    EXPECT_EQ(t.FieldByName("id")->AsInteger(), 42);
    // The status was given as the text "Under behandling" and is stored as its number. The last
    // record gives the number 3 directly, and both forms are accepted.
    EXPECT_EQ(t.FieldByName("aktiv")->AsInteger(), 3);
    EXPECT_EQ(t.FieldByName("varseldato")->AsDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(t.FieldByName("kunde")->AsString(), "Bø AS");
    EXPECT_EQ(t.FieldByName("kundenr")->AsFloat(), 101);
    EXPECT_EQ(t.FieldByName("beskrivelse")->AsString(), "Knust\r\nved levering");
    ASSERT_TRUE(t.Next());
    EXPECT_EQ(t.FieldByName("aktiv")->AsInteger(), 1);   // no status given: registered
    EXPECT_EQ(t.FieldByName("varseldato")->AsDateTime(), QDateTime(QDate(2024, 3, 16), QTime(0, 0)));
    EXPECT_EQ(t.FieldByName("partinummer")->AsString(), "L2");
    ComplaintAnalysis a(*engine);
    ComplaintClassification c;
    bool found = false;
    ASSERT_TRUE(a.Load(42, c, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(c.kategori, "EMB");
    // The amount 1 250,50 is stored in øre as 125050.
    EXPECT_EQ(c.kost.kreditert, 125050);
    ASSERT_TRUE(a.Load(43, c, &found));
    // The second record has neither category nor amount, so no classification is stored for
    // complaint 43.
    EXPECT_FALSE(found);
}

TEST_P(Import, AFailureWhileStoringLeavesTheRegisterAsItWas)
{
    // Enough rows for several statements; a complaint stored in the middle of the run takes a
    // number the import gives in its third statement.
    QByteArray file = "kunde;beskrivelse\r\n";
    // Each record covers two lines because of the break inside its quotes, which the line number
    // of the refusal further down depends on.
    for (int i = 0; i < 1500; ++i)
        file += "Kunde " + QByteArray::number(i) + ";\"Rad\r\n" + QByteArray::number(i) + "\"\r\n";
    ComplaintImport imp(*engine);
    QString why;
    ASSERT_TRUE(imp.Open(writeFile(*dir, "big.csv", file), &why));
    ASSERT_TRUE(imp.Check(&why));
    EXPECT_EQ(imp.Accepted(), 1500);
    int calls = 0;
    EXPECT_FALSE(imp.Run(&why, nullptr, nullptr, [&](int) {
        // The table is empty, so the import gives the numbers 1 to 1500 and must collide with this
        // 1200. The insert uses the import's own engine and so falls inside its transaction.
        if (++calls == 3) {
            EXPECT_TRUE(engine->exec("INSERT INTO reklamasjon (id, aktiv) VALUES (1200, 1)"));
        }
        return true;
    }));
    EXPECT_GE(calls, 3);
    EXPECT_NE(why.indexOf("ingenting er lagret"), -1) << why.toStdString();
    // Zero and not one: the rollback also takes the complaint that the callback stored.
    EXPECT_EQ(count("reklamasjon"), 0);
    // Stopped by the user in the middle: the same.
    calls = 0;
    // The callback's answer decides whether the run goes on. It says yes twice and stops the
    // import at the third call, when rows have already been sent.
    EXPECT_FALSE(imp.Run(&why, nullptr, nullptr, [&](int) { return ++calls < 3; }));
    EXPECT_EQ(count("reklamasjon"), 0);
    // A refused row in the middle: the user sees it before anything is stored, and a run then
    // stores the others.
    QByteArray withBad = file;
    // The extra record has three fields under two titles. The semicolon in the search text makes
    // sure that only record 700 matches.
    withBad.insert(withBad.indexOf("Kunde 700;"), "Kunde X;a;b\r\n");
    ComplaintImport bad(*engine);
    ASSERT_TRUE(bad.Open(writeFile(*dir, "bad.csv", withBad), &why));
    ASSERT_TRUE(bad.Check(&why));
    EXPECT_EQ(bad.RefusalCount(), 1);
    EXPECT_EQ(bad.Refusals()[0].line, 2 + 700 * 2);
    EXPECT_EQ(count("reklamasjon"), 0);
    ASSERT_TRUE(bad.Run(&why)) << why.toStdString();
    EXPECT_EQ(count("reklamasjon"), 1500);
}

TEST_P(Import, ACsvExportReadsBackThroughTheImportUnchanged)
{
    const TableDef &def = *FindTableDef("ReklamasjonTable");
    const SqlDialect &d = engine->dialect();
    // Holds everything that could break a CSV field: comma, semicolon, quotes and line breaks, one
    // of them at the very end.
    const QString memo = "Linje 1, med komma\r\nLinje 2 med \"sitat\"; og semikolon\r\n";
    // The customer name has a space at both ends and the date a time of day, and both must survive
    // the trip. The second complaint leaves nearly all fields null to try those as well.
    ASSERT_TRUE(engine->exec("INSERT INTO reklamasjon (id, aktiv, varseldato, kunde, kundenr, ordrenr, partinummer, "
                             "beskrivelse, tiltak, pakkedato) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             {7, 3, d.toDb(QDateTime(QDate(2024, 5, 6), QTime(14, 30))), " Østlandet, Stål ", 101,
                              123.5, "L-1", memo, "æøå", d.toDb(QDateTime(QDate(2024, 5, 1), QTime(0, 0)))}));
    ASSERT_TRUE(engine->exec("INSERT INTO reklamasjon (id, aktiv, varseldato) VALUES (8, 1, ?)",
                             {d.toDb(QDateTime(QDate(2024, 5, 7), QTime(0, 0)))}));
    FailureRecorder recorder;
    Table t(def);
    t.SetEngine(engine.get());
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.SetFiltered(false));
    const QString path = dir->filePath("reklamasjon.csv");
    ASSERT_TRUE(TableExportCsv(t, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The titles are the field names themselves, which is why the import can map them without
    // help. The mark in front tells a reader that the text is UTF-8.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFid,aktiv,selger,"));
    EXPECT_NE(bytes.indexOf("\"Linje 1, med komma\r\nLinje 2 med \"\"sitat\"\"; og semikolon\r\n\""), -1);

    // Into a register of its own.
    tablebackends::Database second(GetParam());
    std::unique_ptr<DbEngine> target;
    RK_CONNECT_OR_SKIP(second, target);
    ASSERT_TRUE(target->ensureTable(*FindTableDef("FirmaTable")));
    // The exported complaint names customer 101, and without this company the import would refuse
    // its row.
    ASSERT_TRUE(target->exec("INSERT INTO \"Lever\" (\"Nr\") VALUES (101)"));
    ComplaintImport imp(*target);
    QString why;
    ASSERT_TRUE(imp.Open(path, &why)) << why.toStdString();
    QStringList m = imp.Mapping();
    EXPECT_EQ(m.first(), "");   // the number is the program's to give
    // No column after the first may be left unmapped, or its values would be lost without any
    // refusal.
    EXPECT_EQ(m.mid(1).indexOf(""), -1) << imp.MappingText().toStdString();
    ASSERT_TRUE(imp.Check(&why)) << why.toStdString();
    ASSERT_EQ(imp.RefusalCount(), 0) << imp.Refusals()[0].reason.toStdString();
    ASSERT_TRUE(imp.Run(&why)) << why.toStdString();
    Table back(def);
    back.SetEngine(target.get());
    ASSERT_TRUE(back.Open());
    ASSERT_TRUE(back.SetFiltered(false));
    // Both tables are walked in order of id and compared by position, because the new numbers
    // differ from the old 7 and 8.
    ASSERT_TRUE(back.SetIndexName("id"));
    ASSERT_TRUE(t.SetIndexName("id"));
    ASSERT_TRUE(t.First());
    ASSERT_TRUE(back.First());
    for (int row = 0; row < 2; ++row) {
        for (const FieldDef &fd : def.fields) {
            if (fd.name == "id")
                continue;
            EXPECT_EQ(back.FieldByName(fd.name)->Value(), t.FieldByName(fd.name)->Value())
                << row << " " << fd.name.toStdString();
        }
        t.Next();
        back.Next();
    }
    // The loop looks at two rows only, so the count is what shows that no further ones were
    // stored.
    EXPECT_EQ(back.RecordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, Import, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
