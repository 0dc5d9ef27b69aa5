// The table exports on a real table of each back end: the HTML page, the text file and both
// SQL scripts compared byte for byte with expected files, the rules behind them (widths,
// escaping, quoting, day numbers, padding), and how they fail.
#include "cp1252.h"
#include "datasource.h"
#include "exportwriter.h"
#include "field.h"
#include "htmlwriter.h"
#include "log.h"
#include "settings.h"
#include "table.h"
#include "tableexport.h"

#include "damageddb.h"
#include "modalwatch.h"
#include "tablebackends.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

// Google Test finds PrintTo by argument-dependent lookup, so both overloads stand in the global
// namespace beside QString and QByteArray, not in the unnamed namespace below. Without them a
// failed comparison would list the characters one by one instead of showing the text.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }

namespace {

using tablebackends::Backend;

// Two visible fields of display widths 10 and 30 and a hidden field of every other type.
TableDef exportLayout()
{
    // The order of the add calls is the column order of the exports, counted from 0: id is 0, Navn
    // is 2, Notat is 11 and Bilde is 12, 13 fields in all. Tests that split a line, and the
    // expected files, depend on it, so a field added in the middle shifts them.
    TableDef d;
    d.component = "EksportTable";
    d.tableName = "eksport";
    // Returns a reference into d.fields, which the next append may invalidate. It is therefore
    // used only within the statement that made the field.
    auto add = [&](const char *name, FieldType t, int size = 0, bool visible = false) -> FieldDef & {
        FieldDef f;
        f.name = name;
        f.type = t;
        f.size = size;
        f.visible = visible;
        d.fields << f;
        return d.fields.last();
    };
    add("id", FieldType::AutoInc);
    add("Nr", FieldType::Integer, 0, true).displayWidth = 10;
    // The ampersand in the label makes the heading need HTML escaping, and the text is longer than
    // 8 characters so that the listing test can cut it.
    add("Navn", FieldType::String, 30, true).displayLabel = "Kunde & navn";
    add("Antall", FieldType::SmallInt);
    add("Lager", FieldType::Word);
    add("Aktiv", FieldType::Boolean).boolText = "Ja;Nei";
    add("Pris", FieldType::Float, 8); // a float's size is not part of its type
    add("Belop", FieldType::Currency);
    add("Dag", FieldType::Date);
    add("Klokke", FieldType::Time);
    add("Dato", FieldType::DateTime);
    add("Notat", FieldType::Memo);
    add("Bilde", FieldType::Graphic);
    return d;
}

QByteArray expected(const QString &name)
{
    return testenv::readFile(testenv::sourceDir() + "/tests/data/export/" + name);
}

class TableExport : public ::testing::TestWithParam<Backend> {
protected:
    static void SetUpTestSuite()
    {
        // The raw static pointer takes over ownership, and TearDownTestSuite deletes it. Derived
        // suites run this function again through inheritance, which is why the pointer is set back
        // to null there.
        s_dir = testenv::scratchDir().release();
        // Set before SettingsStartup runs, so that what start-up takes from APPDATA lies in the
        // scratch folder and not with the user's own settings.
        qputenv("APPDATA", (s_dir->path() + "/appdata").toLocal8Bit());
        // The desktop's browser is a script of our own that notes what it was asked to open.
        const QString bin = s_dir->path() + "/bin";
        QDir().mkpath(bin);
        // Each argument goes on a line of its own and is appended, so a second opening would show
        // up as an extra line. The closing newline also tells a waiting test that the line is
        // complete.
        testenv::writeFile(bin + "/xdg-open",
                           QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1/opened.txt'\n").arg(s_dir->path()).toUtf8());
        QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script's folder goes first in the search path, so this xdg-open is found before an
        // installed one.
        qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        // Skips the test when the back end cannot be reached. The skip leaves only this SetUp, so
        // a derived SetUp has to ask IsSkipped() before it touches m_engine or m_table.
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        m_table = std::make_unique<Table>(exportLayout());
        m_table->SetEngine(m_engine.get());
        ASSERT_TRUE(m_table->Open()) << m_table->LastError().message.toStdString();
        m_out = testenv::scratchDir();
        // The record of opened pages is shared by the suite, so it is removed here; otherwise a
        // test that expects no opening would see an earlier test's line.
        QFile::remove(s_dir->path() + "/opened.txt");
    }

    // The first record gives every field except id a value. The second sets only Nr, Navn and
    // Aktiv, so that the exports also meet fields without a value. Ends on the first record, which
    // lets a test see from Eof() whether an export has walked the table.
    void fill()
    {
        Table &t = *m_table;
        ASSERT_TRUE(t.Append());
        t.FieldByName("Nr")->SetValue(1);
        t.FieldByName("Navn")->SetValue(QStringLiteral("Rør & <DN50>"));
        t.FieldByName("Antall")->SetValue(-3);
        // Above 32767, so the value survives only if the field is treated as unsigned 16-bit.
        t.FieldByName("Lager")->SetValue(65000);
        t.FieldByName("Aktiv")->SetValue(true);
        t.FieldByName("Pris")->SetValue(12.5);
        t.FieldByName("Belop")->SetValue(1234.5);
        t.FieldByName("Dag")->SetValue(QDate(2011, 12, 31));
        t.FieldByName("Klokke")->SetValue(QTime(6, 30));
        t.FieldByName("Dato")->SetValue(QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
        t.FieldByName("Notat")->SetValue(QStringLiteral("a\r\nb"));
        // The length is given because the data holds a zero byte: without it QByteArray would stop
        // after six bytes.
        t.FieldByName("Bilde")->SetValue(QByteArray("\x89PNG\r\n\x00\x01", 8));
        ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
        ASSERT_TRUE(t.Append());
        t.FieldByName("Nr")->SetValue(2);
        t.FieldByName("Navn")->SetValue(QStringLiteral("Åse O'Hara"));
        t.FieldByName("Aktiv")->SetValue(false);
        ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
        t.First();
    }

    QString out(const QString &name) const { return m_out->path() + "/" + name; }
    // Static, like opened() and s_dir, so that lambdas without a capture can use it.
    static inline const int m_fieldCount = int(exportLayout().fields.size());
    static QString opened() { return QString::fromUtf8(testenv::readFile(s_dir->path() + "/opened.txt")); }

    static inline QTemporaryDir *s_dir = nullptr;
    // Members are destroyed in reverse order, so the table goes before the engine it points to,
    // and the engine before its database. Keep this order when adding members.
    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<Table> m_table;
    std::unique_ptr<QTemporaryDir> m_out;
};

TEST_P(TableExport, FilesMatchTheExpectedBytes)
{
    fill();
    // Starts at a value that does not mean success, so the 0 below must have been stored by the
    // export.
    int rc = -1;
    ASSERT_TRUE(WriteTableHtml(*m_table, "Kunder & leverandører", out("eksport.htm"), &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(testenv::readFile(out("eksport.htm")), expected("eksport.htm"));
    EXPECT_TRUE(m_table->Eof()); // left at its end

    // The table stands at its end after the HTML export. The file can match only if the text
    // export goes back to the first record itself; the insert script below is tested in the same
    // way.
    ASSERT_TRUE(TableExportText(*m_table, out("eksport.txt")));
    EXPECT_EQ(testenv::readFile(out("eksport.txt")), expected("eksport.txt"));
    EXPECT_TRUE(m_table->Eof());

    ASSERT_TRUE(WriteSqlCreateScript(*m_table, "eksport", out("create.sql")));
    EXPECT_EQ(testenv::readFile(out("create.sql")), expected("eksport_create.sql"));
    ASSERT_TRUE(WriteSqlInsertScript(*m_table, "eksport", out("insert.sql")));
    EXPECT_EQ(testenv::readFile(out("insert.sql")), expected("eksport_insert.sql"));
    EXPECT_TRUE(m_table->Eof());

    // The string-list forms give the same lines.
    QStringList lines{"før"};
    SqlInsertScript(lines, *m_table, "eksport");
    // The line that was there, plus two lines for each of the two records: the insert line and its
    // values line. Index 4 is thus the values line of the second record.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "før"); // appended, not replaced
    // The auto-increment id is written as 0, not as its stored number. Fields without a value
    // become NULL, except the memo and the graphic, which are written as 0 whether or not they
    // hold something.
    EXPECT_EQ(lines[4], "values(0,2,'Åse O''Hara',NULL,NULL,0,NULL,NULL,NULL,NULL,NULL,0,0);");
    lines.clear();
    SqlCreateScript(lines, *m_table, "eksport");
    // Joining with CRLF, adding a last CRLF and converting to Windows-1252 must give the file's
    // bytes, so list and file cannot drift apart.
    EXPECT_EQ(toCp1252(lines.join("\r\n") + "\r\n"), expected("eksport_create.sql"));
}

TEST_P(TableExport, EmptyTableGivesHeaderOnlyPageAndEmptyFiles)
{
    ASSERT_TRUE(WriteTableHtml(*m_table, "Kunder & leverandører", out("tom.htm")));
    EXPECT_EQ(testenv::readFile(out("tom.htm")), expected("tom.htm"));
    ASSERT_TRUE(TableExportText(*m_table, out("tom.txt")));
    EXPECT_TRUE(QFile::exists(out("tom.txt")));
    // An empty table still creates the file. The text file and the insert script have no heading,
    // so theirs has no bytes at all, while the create script depends on the layout alone and is
    // the same as for a filled table.
    EXPECT_EQ(testenv::readFile(out("tom.txt")), QByteArray());
    ASSERT_TRUE(WriteSqlInsertScript(*m_table, "eksport", out("tom.sql")));
    EXPECT_EQ(testenv::readFile(out("tom.sql")), QByteArray());
    ASSERT_TRUE(WriteSqlCreateScript(*m_table, "eksport", out("create.sql")));
    EXPECT_EQ(testenv::readFile(out("create.sql")), expected("eksport_create.sql"));
}

TEST_P(TableExport, ExportsFollowFilterAndOrderAndEmptyTheFileFirst)
{
    fill();
    Table &t = *m_table;
    ASSERT_TRUE(t.Append());
    t.FieldByName("Nr")->SetValue(3);
    t.FieldByName("Navn")->SetValue(QStringLiteral("Berg"));
    ASSERT_TRUE(t.Post());
    // The filter drops the record with Nr 1, and the order by Navn puts Berg (Nr 3) before Åse (Nr
    // 2). The export therefore has to show 3 and then 2, the reverse of the order they were
    // entered in.
    ASSERT_TRUE(t.SetFilter("Nr>1"));
    ASSERT_TRUE(t.SetFiltered(true));
    ASSERT_TRUE(t.SetIndexFieldNames({"Navn"}));
    // A longer file of an earlier export is emptied, not written over in part.
    ASSERT_TRUE(testenv::writeFile(out("utvalg.txt"), QByteArray(4000, 'x')));
    ASSERT_TRUE(TableExportText(t, out("utvalg.txt")));
    const QList<QByteArray> lines = testenv::readFile(out("utvalg.txt")).split('\n');
    // Two records and the empty piece after the last line break. Any of the 4000 old bytes left
    // behind would make the last piece non-empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("3\t3\tBerg\t")) << lines[0].toStdString();
    // Åse begins with the single byte C5, since the text file is in Windows-1252. The apostrophe
    // stays single here; only the SQL script doubles it.
    EXPECT_TRUE(lines[1].startsWith("2\t2\t\xC5se O'Hara\t")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QByteArray());

    QStringList script;
    SqlInsertScript(script, t, "eksport");
    ASSERT_EQ(script.size(), 4);
    EXPECT_TRUE(script[1].startsWith("values(0,3,'Berg',"));
    EXPECT_TRUE(script[3].startsWith("values(0,2,'Åse O''Hara',"));
}

// Both the quote and the backslash are doubled. Take the value x\' as an example: with only the
// quote doubled it would become x\'', and a database that reads a backslash as an escape would
// take \' as a character and the next quote as the end of the string. With both doubled, x\\''
// reads as one backslash and one quote.
TEST_P(TableExport, NoStringValueCanEndItsQuotesInTheInsertScript)
{
    Table &t = *m_table;
    const struct {
        const char *value;
        const char *literal;
    } cases[] = {
        {"O'Hara", "'O''Hara'"},
        {"''", "''''''"},
        {"C:\\temp\\", "'C:\\\\temp\\\\'"},
        {"x\\'); DROP TABLE eksport; --", "'x\\\\''); DROP TABLE eksport; --'"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(t.Append());
        t.FieldByName("Navn")->SetValue(QString::fromLatin1(c.value));
        ASSERT_TRUE(t.Post());
    }
    QStringList script;
    SqlInsertScript(script, t, "eksport");
    // Two script lines per record, so record i has its values at index 2*i+1. Nr is not set, which
    // gives the NULL between the id's 0 and the text.
    ASSERT_EQ(script.size(), 2 * int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(script[int(2 * i + 1)].startsWith(QStringLiteral("values(0,NULL,%1,").arg(QLatin1String(cases[i].literal))))
            << script[int(2 * i + 1)].toStdString();
}

TEST_P(TableExport, TextFileKeepsEveryRecordAlsoEmptyOnesAndLongRuns)
{
    // One text field: an empty value gives an empty line, which still counts.
    TableDef d;
    d.component = "NotatTable";
    d.tableName = "notat";
    FieldDef f;
    f.name = "Tekst";
    f.type = FieldType::String;
    f.size = 40;
    d.fields << f;
    Table t(d);
    t.SetEngine(m_engine.get());
    ASSERT_TRUE(t.Open());
    QByteArray want;
    // One transaction around all 3000 records, so that each Post does not have to commit on its
    // own. It is committed before the export starts.
    ASSERT_TRUE(m_engine->begin());
    for (int n = 0; n < 3000; ++n) {
        // Every seventh text is empty, the first record's included, and its field is left unset.
        // With a single field such a record is only a CRLF, so an export that skipped blank lines
        // would fail the byte comparison.
        const QString text = n % 7 == 0 ? QString() : QStringLiteral("linje %1 æøå ÆØÅ").arg(n);
        ASSERT_TRUE(t.Append());
        if (!text.isEmpty())
            t.FieldByName("Tekst")->SetValue(text);
        ASSERT_TRUE(t.Post());
        want += toCp1252(text) + "\r\n";
    }
    ASSERT_TRUE(m_engine->commit());
    ASSERT_TRUE(TableExportText(t, out("notat.txt")));
    EXPECT_EQ(testenv::readFile(out("notat.txt")), want);
}

TEST_P(TableExport, TextFileThatCannotBeCreatedIsReportedAndNothingIsRead)
{
    fill();
    QString shown;
    // The export shows a modal box and waits for it. The watch notes the title and text and
    // accepts the box, without which the test would hang.
    ModalWatch watch([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            shown = box->windowTitle() + "|" + box->text();
            box->accept();
        }
    });
    const QString target = out("mangler/eksport.txt");
    EXPECT_FALSE(TableExportText(*m_table, target));
    // The number in brackets is the system's error number, here 2 (ENOENT), because the folder
    // "mangler" does not exist.
    EXPECT_EQ(shown, "FEIL|Feil under oppretting av ny fil: " + target + "  (2)");
    EXPECT_FALSE(QFile::exists(target));
    // fill() left the table on its first record. Eof() is still false, so the file is created
    // before any record is read.
    EXPECT_FALSE(m_table->Eof()); // the table was not walked
}

TEST_P(TableExport, HtmlPageIsWrittenToTheWorkingFolderAndOpened)
{
    fill();
    const QString before = QDir::currentPath();
    // ExportTableHtml takes no path: it makes the file name from the table name and writes to the
    // current folder. The old folder is restored before the first check, so a failed check cannot
    // leave the process in a folder that is about to be deleted.
    ASSERT_TRUE(QDir::setCurrent(m_out->path()));
    QString error;
    const bool ok = ExportTableHtml(*m_table, "Kunder & leverandører", &error);
    QDir::setCurrent(before);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(testenv::readFile(out("eksport.htm")), expected("eksport.htm"));
    // The browser starts on its own.
    EXPECT_TRUE(QTest::qWaitFor([] { return opened().endsWith('\n'); }, 10000));
    EXPECT_EQ(opened().trimmed(), out("eksport.htm"));
}

TEST_P(TableExport, HtmlPageThatCannotBeWrittenIsNotOpened)
{
    fill();
    // A read-only page of an earlier export stays as it is.
    ASSERT_TRUE(testenv::writeFile(out("eksport.htm"), "gammel"));
    // Replacing a file by renaming another over it needs write access to the folder, not to the
    // file. The export must therefore respect the read-only mark itself, and name the file in its
    // error.
    QFile::setPermissions(out("eksport.htm"), QFile::ReadOwner);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_out->path()));
    QString error;
    const bool ok = ExportTableHtml(*m_table, "Kunder", &error);
    QDir::setCurrent(before);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(out("eksport.htm")))) << error.toStdString();
    EXPECT_EQ(testenv::readFile(out("eksport.htm")), "gammel");
    EXPECT_EQ(opened(), QString());
}

TEST_P(TableExport, LongCellsOfThePageAreCutWithTheirMarkupWhole)
{
    Table &t = *m_table;
    // The memo is hidden in the layout, and the page shows only visible fields.
    t.FieldByName("Notat")->SetVisible(true);
    ASSERT_TRUE(t.Append());
    t.FieldByName("Nr")->SetValue(9);
    t.FieldByName("Notat")->SetValue(QString(220, 'x') + "<" + QString(100, 'y'));
    ASSERT_TRUE(t.Post());
    ASSERT_TRUE(WriteTableHtml(t, "Lang", out("lang.htm")));
    const QList<QByteArray> lines = testenv::readFile(out("lang.htm")).split('\n');
    // The entity for "<" would cross the 255th character: the text stops before it.
    const QByteArray cell = "<td align=left valign=top>" + QByteArray(220, 'x') + " </td>\r";
    EXPECT_TRUE(lines.contains(cell));
    for (const QByteArray &line : lines)
        EXPECT_LE(line.size(), 256) << line.toStdString(); // with its CR
}

TEST_P(TableExport, ListingLinesPadCutAndAlignNumbers)
{
    fill();
    Table &t = *m_table;
    t.FieldByName("Pris")->SetVisible(true);   // display width 10, right-aligned
    t.FieldByName("Navn")->SetDisplayWidth(8); // the name is cut
    // Each column is filled or cut to its display width and followed by one blank: 10+1, 8+1 and
    // 10+1 characters. The heading stands to the left in every column, also above the
    // right-aligned Pris.
    EXPECT_EQ(TablePrintHeading(t), "Nr         Kunde &  Pris       ");
    t.First();
    EXPECT_EQ(TablePrintRecordLine(t), "1          Rør & <D       12.5 ");
    t.Next();
    // The second record has no price, so its column is ten blanks and the columns after it would
    // keep their place.
    EXPECT_EQ(TablePrintRecordLine(t), "2          Åse O'Ha            ");
    // Lines stop at 255 characters.
    t.FieldByName("Navn")->SetDisplayWidth(300);
    // The widths now add up to 10+1+300+1+10+1 = 323 characters, well past the limit, for heading
    // and record alike.
    EXPECT_EQ(TablePrintHeading(t).size(), 255);
    EXPECT_EQ(TablePrintRecordLine(t).size(), 255);
}

TEST_P(TableExport, ExportsRunTheCalculatedFieldsOfEachRecordWithTheControlsStill)
{
    fill();
    // The same table with a visible calculated field at the end.
    TableDef d = exportLayout();
    FieldDef kode;
    kode.name = "Kode";
    kode.type = FieldType::String;
    kode.size = 12;
    kode.calculated = true;
    kode.visible = true;
    d.fields << kode;
    // A second Table object on the rows that fill() stored through m_table. Kode is calculated, so
    // the database needs no column for it.
    Table t(d);
    t.SetEngine(m_engine.get());
    t.OnCalcFields = [](Table &x) {
        x.FieldByName("Kode")->SetAsString("K-" + x.FieldByName("Nr")->AsString());
    };
    ASSERT_TRUE(t.Open());
    DataSource source(&t);
    // The spies stand in for bound controls: they count what a form attached to this source would
    // be told during an export.
    QSignalSpy moved(&source, &DataSource::RecordMoved);
    QSignalSpy changed(&source, &DataSource::DataChange);
    QSignalSpy layout(&source, &DataSource::LayoutChange);

    // The texts searched for span the end of a record, so they prove both that Kode is the last
    // field and that it was worked out for that very record. A value left from the record before
    // would give K-1 twice.
    const struct {
        const char *name;
        std::function<QByteArray()> run;
        QByteArray first, second;
    } exports[] = {
        {"text",
         [&] { return TableExportText(t, out("k.txt")) ? testenv::readFile(out("k.txt")) : QByteArray(); },
         "\t(GRAPHIC)\tK-1\r\n", "\tK-2\r\n"},
        {"html", [&] { return WriteTableHtml(t, "K", out("k.htm")) ? testenv::readFile(out("k.htm")) : QByteArray(); },
         "<td align=left valign=top>K-1 </td>\r\n</tr>", "<td align=left valign=top>K-2 </td>\r\n</tr>"},
        {"insert",
         [&] { return WriteSqlInsertScript(t, "eksport", out("k.sql")) ? testenv::readFile(out("k.sql")) : QByteArray(); },
         ",0,0,'K-1');\r\n", ",0,0,'K-2');\r\n"},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        t.First();
        // First() may itself send signals, so the counts are cleared after it and cover the export
        // alone.
        moved.clear();
        changed.clear();
        layout.clear();
        const QByteArray file = e.run();
        const qsizetype first = file.indexOf(e.first);
        EXPECT_GE(first, 0) << file.toStdString();
        EXPECT_GT(file.indexOf(e.second), first) << file.toStdString();
        EXPECT_TRUE(t.Eof());
        // Bound controls hear nothing per record, and are woken once the walk is over.
        EXPECT_EQ(moved.count(), 0);
        // The disabling of the controls has to be undone on the way out; a form would otherwise
        // stay frozen after the export.
        EXPECT_FALSE(t.ControlsDisabled());
        EXPECT_EQ(layout.count(), 1);
        EXPECT_EQ(changed.count(), 1); // the wake-up's
    }
}

TEST_P(TableExport, APendingEditIsPostedBeforeTheExportReadsTheTable)
{
    fill();
    Table &t = *m_table;
    const struct {
        const char *name;
        std::function<QByteArray()> run;
    } exports[] = {
        {"text", [&] { return TableExportText(t, out("e.txt")) ? testenv::readFile(out("e.txt")) : QByteArray(); }},
        {"html", [&] { return WriteTableHtml(t, "E", out("e.htm")) ? testenv::readFile(out("e.htm")) : QByteArray(); }},
        {"insert",
         [&] { return WriteSqlInsertScript(t, "eksport", out("e.sql")) ? testenv::readFile(out("e.sql")) : QByteArray(); }},
    };
    int n = 0;
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        // A new name in each round, so that a value posted by the round before cannot pass for
        // this one's.
        const QString name = QStringLiteral("Endret %1").arg(++n);
        t.Last();
        ASSERT_TRUE(t.Edit());
        t.FieldByName("Navn")->SetValue(name);
        const QByteArray file = e.run();
        EXPECT_TRUE(file.contains(name.toLatin1())) << file.toStdString();
        EXPECT_FALSE(file.contains("O'Hara")) << file.toStdString();
        EXPECT_EQ(t.State(), TableState::Browse);
        // Stored, not only shown.
        Table check(exportLayout());
        check.SetEngine(m_engine.get());
        ASSERT_TRUE(check.Open());
        check.Last();
        EXPECT_EQ(check.FieldByName("Navn")->AsString(), name);
    }
}

// A tab separates fields and a line break ends a record, so either one inside a value would shift
// the columns or split the record. Each control character becomes one blank, which keeps the
// length of a text; in a memo the line breaks are dropped instead, so "a\r\nb" gives "a  b" as
// Navn but "ab" as Notat. The emoji is two UTF-16 units but gives a single question mark.
TEST_P(TableExport, TextFileWritesControlCharactersOfATextAsBlanks)
{
    // Values as another program may have stored them, straight into the table.
    const bool sqlite = GetParam() == Backend::SQLite;
    const struct {
        QString navn, notat;
        QByteArray line;
    } cases[] = {
        {"a\tb", "c\td", "a b\tc d"},
        {"a\r\nb", "c\r\nd", "a  b\tcd"},        // a memo loses its line breaks, a text keeps their room
        {"linje1\nlinje2\r", "\n", "linje1 linje2 \t"},
        {"\x0b\x0c\x1b\x7f|", "x\x01y", "    |\tx y"},
        {QString(QChar(0x85)) + QChar(0x81) + QChar(0x9d), QString(QChar(0x80)) + "é", "   \t \xe9"},
        {"Ω€Ø😀", "ĳ✓", "?\x80\xd8?\t??"},        // outside Windows-1252: "?"
        {"", "", "\t"},
        {"plain", "tekst", "plain\ttekst"},
    };
    QByteArray want;
    for (const auto &c : cases) {
        // The field names are quoted because PostgreSQL folds unquoted names to lower case and
        // would not find Navn. The SQLite statement further down can leave the quotes out, as
        // SQLite ignores case in names.
        ASSERT_TRUE(m_engine->exec("INSERT INTO eksport (" + m_engine->dialect().quote("Navn") + ", "
                                       + m_engine->dialect().quote("Notat") + ") VALUES (?, ?)",
                                   {c.navn, c.notat}))
            << m_engine->lastError().detail.toStdString();
        want += c.line + "\r\n";
    }
    if (sqlite) {
        // A NUL, which only the single-user engine keeps.
        ASSERT_TRUE(m_engine->exec("INSERT INTO eksport (Navn, Notat) VALUES ('a' || char(0) || 'b', char(0, 9, 0))"));
        want += "a b\t   \r\n";
    }
    // The rows were added behind the table's back, so it has to read them again.
    ASSERT_TRUE(m_table->Refresh());
    // Only the two texts are visible here; the line holds every field, the others empty.
    auto textsOf = [](const QByteArray &file) {
        QByteArray out;
        for (const QByteArray &line : file.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.chopped(1).split('\t');
            EXPECT_EQ(fields.size(), m_fieldCount) << line.toStdString();
            if (fields.size() == m_fieldCount)
                out += fields[2] + '\t' + fields[11] + "\r\n";
        }
        return out;
    };
    // An OnCalcFields handler makes the export walk the table record by record, even when it does
    // nothing; with no handler the export reads in one scan. The two ways must give the same
    // bytes, so later tests also run both.
    for (const bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "record by record" : "one scan");
        m_table->OnCalcFields = walk ? Table::Event([](Table &) {}) : Table::Event();
        ASSERT_TRUE(TableExportText(*m_table, out("kontroll.txt")));
        const QByteArray file = testenv::readFile(out("kontroll.txt"));
        // The cast is needed where char is signed: Windows-1252 letters such as 0xE9 would
        // otherwise be negative and fail the comparison.
        for (const char c : file)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\r' || c == '\n') << int(c);
        // Equal counts mean that each LF belongs to a CRLF and none stands alone.
        EXPECT_EQ(file.count('\n'), file.count("\r\n"));
        EXPECT_EQ(textsOf(file), want);
    }
}

// --- Exports that cannot be finished -----------------------------------------------------

// The files an export leaves in a folder, beside an earlier file of the same name.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// The log's text, from start-up's log file.
QString logText()
{
    return fromCp1252(testenv::readFile(LogFilePath()));
}

// One export of the table to `path`; true when the export said it succeeded. `rc` is the
// system's error number the export gave back, where it gives one.
struct ExportCase {
    const char *name;
    std::function<bool(Table &, const QString &path, int &rc)> run;
    const char *file;
};

// TableExportText has no error number to give, so its entry sets rc to -1. The tests use that
// value to tell the text export from the other two and expect different behaviour from it.
QList<ExportCase> fileExports()
{
    return {
        {"text", [](Table &t, const QString &p, int &rc) { rc = -1; return TableExportText(t, p); }, "eksport.txt"},
        {"html", [](Table &t, const QString &p, int &rc) { return WriteTableHtml(t, "E", p, &rc); }, "eksport.htm"},
        {"insert", [](Table &t, const QString &p, int &rc) { return WriteSqlInsertScript(t, "eksport", p, &rc); },
         "eksport.sql"},
    };
}

// TEST_P only describes the tests; this line creates one set per back end. A derived fixture is a
// suite of its own and needs its own line, as the two below have.
INSTANTIATE_TEST_SUITE_P(Backends, TableExport, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);

// A table whose reading fails part way: on SQLite a damaged copy of the database file, on
// PostgreSQL the server ending the desk's connection while the rows come.
class ExportReadFailure : public TableExport {
protected:
    static constexpr int Rows = 2000;
    // With notes of 300 characters the table comes to more than 30 million characters, so that the
    // scan is still under way when the second connection ends it.
    static constexpr int ServerRows = 100000;

    void SetUp() override
    {
        TableExport::SetUp();
        // A skip or a fatal failure returns only from the base SetUp. Going on would use an engine
        // that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetLogSwitch(true);
        LogFileName();
        const SqlDialect &d = m_engine->dialect();
        if (GetParam() == Backend::SQLite) {
            // Records smaller than a page, so that each lies in a leaf of the table's b-tree.
            ASSERT_TRUE(m_engine->exec(
                "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " + QString::number(Rows)
                + ") INSERT INTO eksport (Nr, Navn, Notat) SELECT n, printf('rad %05d|', n), "
                  "printf('%.150c', 'x') FROM g"))
                << m_engine->lastError().detail.toStdString();
            m_rows = Rows;
            // The file as the program left it, copied with a page in the middle destroyed.
            m_table.reset();
            m_engine.reset();
            const QString good = m_db->folder() + "/test.db";
            const QString bad = m_db->folder() + "/skadet.db";
            ASSERT_TRUE(damageddb::CopyWithDamagedPage(good, bad, "rad 01000|"));
            auto damaged = std::make_unique<SqliteEngine>();
            // Opening the damaged copy must still succeed, and so must Open() below. The failure
            // is to come when the scan reaches the destroyed page, not before.
            ASSERT_TRUE(damaged->open(bad)) << damaged->lastError().detail.toStdString();
            m_engine = std::move(damaged);
        } else {
            ASSERT_TRUE(m_engine->exec("INSERT INTO eksport (" + d.quote("Nr") + ", " + d.quote("Navn") + ", "
                                       + d.quote("Notat") + ") SELECT g, 'rad ' || g, repeat('x', 300) "
                                         "FROM generate_series(1, " + QString::number(ServerRows) + ") g"))
                << m_engine->lastError().detail.toStdString();
            m_rows = ServerRows;
            std::string why;
            // A separate connection, since the desk's own is busy with the scan and is the one to
            // be ended. It stays open through all rounds of a test.
            m_admin = m_db->connect(why);
            ASSERT_TRUE(m_admin) << why;
            m_table.reset();
        }
        m_table = std::make_unique<Table>(exportLayout());
        m_table->SetEngine(m_engine.get());
        ASSERT_TRUE(m_table->Open()) << m_table->LastError().message.toStdString();
    }

    // Runs `read` while the failure happens. On PostgreSQL a second connection ends the
    // desk's connection: record by record after the 100th record, in the one scan as soon
    // as the server is sending the whole table (a page read of the cursor has a LIMIT; the
    // scan has none).
    void failing(const std::function<void()> &read, bool walk = false)
    {
        if (GetParam() == Backend::SQLite) {
            read();
            return;
        }
        QVariant pid;
        // Asked on every call, because a connection made after an earlier one was ended has
        // another process number.
        ASSERT_TRUE(m_engine->queryValue("SELECT pg_backend_pid()", {}, pid));
        if (walk) {
            int n = 0;
            bool ended = false;
            m_table->AfterScroll = [&](Table &) {
                QVariant v;
                if (++n == 100)
                    ended = m_admin->queryValue("SELECT pg_terminate_backend(?::int)", {pid}, v) && v.toBool();
            };
            read();
            // The handler refers to n and ended by reference, so it must be gone before they are.
            m_table->AfterScroll = nullptr;
            EXPECT_TRUE(ended) << "the connection was not ended while the table was read";
            return;
        }
        // Atomic because the terminator thread and the test's own thread both use them.
        std::atomic<bool> stop{false}, ended{false};
        std::thread terminator([&] {
            // The time limit lets the thread end by itself if the scan is never seen.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!stop && std::chrono::steady_clock::now() < until) {
                QVariant n;
                // The function is called for the rows that pass the conditions, so a count above 0
                // means that the scan was found running and its connection told to end. Until
                // join() returns, m_admin belongs to this thread, and `read` must not use it.
                if (m_admin->queryValue("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE pid = ? "
                                        "AND state = 'active' AND query ILIKE '%FROM \"eksport\"%' "
                                        "AND query NOT ILIKE '%LIMIT%'",
                                        {pid.toInt()}, n)
                    && n.toInt() > 0) {
                    ended = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        read();
        // Set before join(), or the test would wait out the 30 seconds whenever the scan was
        // missed.
        stop = true;
        terminator.join();
        EXPECT_TRUE(ended) << "the connection was not ended while the table was read";
    }

    // The error window of a table that could not be read: the export's heading with the
    // database's own words, as the other table operations show their failures.
    void expectReported(const ModalWatch &watch)
    {
        ASSERT_EQ(watch.errors.size(), 1);
        const SeenError &e = watch.errors[0];
        if (GetParam() == Backend::SQLite) {
            EXPECT_EQ(e.heading, "Feil under eksport av eksport");
            EXPECT_TRUE(e.second.contains("malformed")) << e.second.toStdString();
            EXPECT_EQ(e.panel[1], "13");
            EXPECT_EQ(e.panel[2], "Feil i data");
        } else {
            EXPECT_EQ(e.second, "Feil under eksport av eksport");
            EXPECT_EQ(e.panel[1], "4099");
            EXPECT_TRUE(e.panel[2].startsWith("Forbindelsen til databaseserveren er brutt")) << e.panel[2].toStdString();
        }
    }

    // Google Test runs this also when SetUp skipped or failed, so logging does not stay on for the
    // tests that follow.
    void TearDown() override { SetLogSwitch(false); }

    std::unique_ptr<DbEngine> m_admin;
    int m_rows = 0;
};

TEST_P(ExportReadFailure, TheScanFailsPartWay)
{
    // The failure lies in the middle: rows come before it, and not all of them.
    int rows = 0;
    bool read = true;
    ModalWatch watch;
    // Each record gives two script lines, and only the values line is counted, so rows can be
    // compared with the number of records.
    failing([&] { read = SqlInsertScript([&](const QString &line) { rows += line.startsWith("values("); return true; },
                                         *m_table, "eksport"); });
    EXPECT_FALSE(read);
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, m_rows);
    expectReported(watch);
}

TEST_P(ExportReadFailure, IsReportedAndLogsAnErrorAndLeavesNoFileThatLooksWhole)
{
    for (const bool walk : {false, true}) {
        m_table->OnCalcFields = walk ? Table::Event([](Table &) {}) : Table::Event();
        for (const ExportCase &e : fileExports()) {
            SCOPED_TRACE(std::string(e.name) + (walk ? ", record by record" : ", one scan"));
            // An earlier export of the same name stays as it was.
            const QString path = out(e.file);
            ASSERT_TRUE(testenv::writeFile(path, "gammel"));
            const int errorsBefore = LogErrorCount();
            // Stays -1 for the text export, whose rc says nothing. The other two must store 0
            // here: the failure was not one of the file.
            int rc = -1;
            bool ok = true;
            ModalWatch watch;
            failing([&] { ok = e.run(*m_table, path, rc); }, walk);
            EXPECT_FALSE(ok);
            if (rc != -1) {
                EXPECT_EQ(rc, 0); // no file error: the table's, reported already
            }
            expectReported(watch);
            EXPECT_EQ(watch.others, 0); // no second box
            EXPECT_EQ(testenv::readFile(path), "gammel");
            // Only the earlier file may remain; an unfinished one beside it would show up in this
            // list.
            EXPECT_EQ(filesIn(m_out->path()), QStringList{e.file});
            // The log holds the error window's lines and an error of its own, which the
            // closing summary counts.
            EXPECT_EQ(LogErrorCount(), errorsBefore + 1);
            EXPECT_TRUE(logText().contains("FEIL: Eksport av eksport til " + path + " avbrutt, ingenting skrevet: "))
                << logText().right(600).toStdString();
            // Each export uses a file name of its own, so this one has to go before the next round
            // lists the folder.
            QFile::remove(path);
        }
    }
}

TEST_P(ExportReadFailure, HtmlPageIsNotOpenedAndTheInsertScriptShowsNoLines)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_out->path()));
    // Starts non-empty to show that the export clears it. An empty error together with a false
    // result tells the caller that the user has already been shown the cause.
    QString error = "x";
    bool ok = true;
    {
        ModalWatch watch;
        failing([&] { ok = ExportTableHtml(*m_table, "Kunder", &error); });
        QDir::setCurrent(before);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, QString()); // nothing more for the caller to show
        expectReported(watch);
    }
    EXPECT_EQ(filesIn(m_out->path()), QStringList());
    // Nothing signals that a browser was not started, so one started by mistake gets a little time
    // to leave its line.
    QTest::qWait(200);
    EXPECT_EQ(opened(), QString());

    QStringList lines{"før"};
    ModalWatch watch;
    failing([&] { ok = SqlInsertScript(lines, *m_table, "eksport"); });
    EXPECT_FALSE(ok);
    // The lines read before the failure are not handed over: the list is unchanged rather than
    // holding half a script.
    EXPECT_EQ(lines, QStringList{"før"});
    expectReported(watch);
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportReadFailure, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);

// Exports onto a full disk: a small tmpfs of their own.
class ExportFullDisk : public TableExport {
protected:
    void SetUp() override
    {
        TableExport::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetLogSwitch(true);
        LogFileName();
        // Far more than the disk holds.
        ASSERT_TRUE(m_engine->begin());
        // The text file alone gets 1500 x 200 = 300,000 characters from the notes, against 65,536
        // bytes on the disk. The page does not show the hidden memo and the insert script writes 0
        // for it, so those two depend on the number of records: they overflow once a record takes
        // 44 bytes (1500 x 44 = 66,000). Keep this in mind before lowering the count.
        for (int n = 1; n <= 1500; ++n) {
            ASSERT_TRUE(m_table->Append());
            m_table->FieldByName("Nr")->SetValue(n);
            m_table->FieldByName("Navn")->SetValue(QStringLiteral("rad %1").arg(n));
            m_table->FieldByName("Notat")->SetValue(QString(200, QLatin1Char('x')));
            ASSERT_TRUE(m_table->Post());
        }
        ASSERT_TRUE(m_engine->commit());
        m_disk = m_out->path() + "/liten";
        ASSERT_TRUE(QDir().mkpath(m_disk));
        m_mount = QFile::encodeName(m_disk);
        // Mounting needs administrator rights; without them the test fails here instead of being
        // skipped.
        ASSERT_EQ(::mount("tmpfs", m_mount.constData(), "tmpfs", 0, "size=64k"), 0)
            << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    void TearDown() override
    {
        // Unmounted before the fixture's members are destroyed, as m_out could not remove its
        // folder with a file system still mounted in it. The path is empty when SetUp never got as
        // far as the mount.
        if (!m_mount.isEmpty())
            ::umount(m_mount.constData());
        SetLogSwitch(false);
    }

    QString m_disk;
    QByteArray m_mount;
};

TEST_P(ExportFullDisk, NamesTheFileAndTheCauseAndLeavesTheEarlierFile)
{
    const QString cause = QStringLiteral("(%1: %2)").arg(ENOSPC).arg(QString::fromLocal8Bit(std::strerror(ENOSPC)));
    for (const bool walk : {false, true}) {
        m_table->OnCalcFields = walk ? Table::Event([](Table &) {}) : Table::Event();
        for (const ExportCase &e : fileExports()) {
            SCOPED_TRACE(std::string(e.name) + (walk ? ", record by record" : ", one scan"));
            const QString path = m_disk + "/" + e.file;
            ASSERT_TRUE(testenv::writeFile(path, "gammel"));
            const int errorsBefore = LogErrorCount();
            QStringList boxes;
            ModalWatch watch([&](QWidget *w) {
                if (auto *box = qobject_cast<QMessageBox *>(w)) {
                    boxes << box->windowTitle() + "|" + box->text();
                    box->accept();
                }
            });
            int rc = -1;
            EXPECT_FALSE(e.run(*m_table, path, rc));
            const QString message = "Feil under skriving av fil: " + path + "  " + cause;
            // The text export shows the failure itself and logs it. The other two stay silent and
            // return ENOSPC, leaving it to their caller to tell the user.
            if (rc == -1) {
                // The text file shows its box itself, as the text-file operations do.
                EXPECT_EQ(boxes, QStringList{"FEIL|" + message});
                EXPECT_EQ(LogErrorCount(), errorsBefore + 1);
                EXPECT_TRUE(logText().contains("FEIL: " + message));
            } else {
                EXPECT_EQ(rc, ENOSPC);
                EXPECT_EQ(boxes, QStringList());
            }
            EXPECT_TRUE(watch.errors.isEmpty());
            // Nothing of the export is left to fill the disk or pass for a whole file.
            EXPECT_EQ(testenv::readFile(path), "gammel");
            EXPECT_EQ(filesIn(m_disk), QStringList{e.file});
            QFile::remove(path);
        }
    }

    // The page the table window opens: its message names the file and the cause too.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_disk));
    QString error;
    const bool ok = ExportTableHtml(*m_table, "Kunder", &error);
    // Also needed for TearDown: a file system cannot be unmounted while it holds the process's
    // current folder.
    QDir::setCurrent(before);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Feil under skriving av fil: " + m_disk + "/eksport.htm  " + cause);
    EXPECT_TRUE(logText().contains("FEIL: " + error));
    EXPECT_EQ(filesIn(m_disk), QStringList());
    QTest::qWait(200);
    EXPECT_EQ(opened(), QString());
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportFullDisk, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);

// --- Rules without a table -------------------------------------------------------------------

TEST(ExportRules, HtmlFileNameReplacesTheExtension)
{
    const struct {
        const char *table, *file;
    } cases[] = {
        {"reklamasjon", "reklamasjon.htm"},
        {"Lever.ff2", "Lever.htm"},
        {"a.b.c", "a.b.htm"},
        {"kat.v2/tabell", "kat.v2/tabell.htm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlExportFileName(c.table), c.file) << c.table;
}

TEST(ExportRules, AFileIsWrittenBesideItsTargetAndTakesItsPlaceWhenWhole)
{
    const auto dir = testenv::scratchDir();
    const QString target = dir->filePath("ut.txt");
    ASSERT_TRUE(testenv::writeFile(target, "gammel"));
    // Gives 0640, a mode that a newly created file would hardly have by chance, so the check after
    // closing shows that the mode was carried over.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    {
        ExportWriter w;
        ASSERT_EQ(w.create(target), 0);
        ASSERT_EQ(w.writeLine("første"), 0);
        // writeLine converts to Windows-1252 and adds the CRLF, while writeBytes writes exactly
        // what it is given, line break included.
        ASSERT_EQ(w.writeBytes("andre\r\n"), 0);
        // While it is written, and after a kill, only the unfinished file has the lines.
        EXPECT_EQ(testenv::readFile(target), "gammel");
        EXPECT_TRUE(QFile::exists(target + ExportWriter::IncompleteSuffix));
        ASSERT_EQ(w.close(), 0);
    }
    EXPECT_EQ(testenv::readFile(target), "f\xf8rste\r\nandre\r\n");
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files), QStringList{"ut.txt"});
    // The file written again keeps its permissions.
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Abandoned, or never closed: the target stays as it was.
    {
        ExportWriter w;
        ASSERT_EQ(w.create(target), 0);
        w.writeLine("ny");
        w.abandon();
        EXPECT_EQ(testenv::readFile(target), "f\xf8rste\r\nandre\r\n");
        // A writer can be used again after abandon(). This time it goes out of scope without
        // close(), and its destructor has to discard the unfinished file.
        ASSERT_EQ(w.create(target), 0);
        w.writeLine("ny");
    }
    EXPECT_EQ(testenv::readFile(target), "f\xf8rste\r\nandre\r\n");
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files), QStringList{"ut.txt"});

    // A link is written through: the file it names gets the lines, the link stays.
    const QString link = dir->filePath("lenke.txt");
    // Renaming the finished file over the link's own name would replace the link with a plain file
    // and leave its target as it was, so the writer has to follow the link first.
    ASSERT_TRUE(QFile::link(target, link));
    {
        ExportWriter w;
        ASSERT_EQ(w.create(link), 0);
        w.writeLine("via lenke");
        ASSERT_EQ(w.close(), 0);
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testenv::readFile(target), "via lenke\r\n");

    // A folder cannot become an export, nor can a file in a missing folder.
    ExportWriter w;
    // create() returns the system's error number, and 0 for success.
    EXPECT_EQ(w.create(dir->path()), EISDIR);
    EXPECT_EQ(w.create(dir->filePath("mangler/ut.txt")), ENOENT);
}

// Each share is rounded by itself, so the sum may miss 100: of 1 and 7 the shares are 12.5 and
// 87.5, which become 13 and 88. Shares below 10 are padded with a blank, and widths that add up to
// 0 give 0% instead of a division by zero.
TEST(ExportRules, ColumnWidthsAreRoundedSharesInTwoPlaces)
{
    const struct {
        QList<int> widths;
        QStringList pct;
    } cases[] = {
        {{10, 30}, {"25%", "75%"}},
        {{1, 2}, {"33%", "67%"}},
        {{1, 19}, {" 5%", "95%"}},
        {{1, 7}, {"13%", "88%"}}, // halves round up
        {{7}, {"100%"}},
        {{0, 0}, {" 0%", " 0%"}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlColumnWidths(c.widths), c.pct) << c.widths.size();
}

TEST(ExportRules, HtmlLinesStopAt255WithTheirMarkupWhole)
{
    EXPECT_EQ(HtmlEscape("a<b>&c\"d'"), "a&lt;b&gt;&amp;c\"d'");
    const QString prefix = "<td align=left valign=top>";
    const QString suffix = " </td>";
    // 255 - 26 - 6 = 223 characters for the text. In the third case 221 x's and the four of "&lt;"
    // make 225, so the entity goes; in the fourth 219 + 4 fill the room exactly and only the y is
    // lost.
    const int room = 255 - int(prefix.size() + suffix.size());
    const struct {
        QString text;
        QString kept;
    } cases[] = {
        {QString(room, 'x'), QString(room, 'x')},
        {QString(room + 1, 'x'), QString(room, 'x')},
        // An entity that would be cut is left out whole.
        {QString(room - 2, 'x') + "<", QString(room - 2, 'x')},
        {QString(room - 4, 'x') + "<y", QString(room - 4, 'x') + "&lt;"},
    };
    for (const auto &c : cases) {
        // The text is escaped before the cell cuts it, so the limit counts the characters as
        // written to the page.
        const QString line = HtmlCell(HtmlEscape(c.text));
        EXPECT_LE(line.size(), 255);
        EXPECT_EQ(line, prefix + c.kept + suffix) << c.text.size();
    }
}

TEST(ExportRules, PadCutFillsOrCuts)
{
    const struct {
        const char *text;
        int width;
        bool right;
        const char *out;
    } cases[] = {
        {"abc", 5, false, "abc  "}, {"abc", 5, true, "  abc"}, {"abcdef", 4, false, "abcd"},
        {"abcdef", 4, true, "abcd"}, {"abc", 3, true, "abc"},  {"abc", 0, false, ""},
    };
    // A text that is too long loses its end also when right-aligned, and width 0 gives an empty
    // text.
    for (const auto &c : cases)
        EXPECT_EQ(PadCut(c.text, c.width, c.right), c.out) << c.text << c.width;
}

TEST(ExportRules, FloatTextsKeepFifteenDigits)
{
    // The table is never opened and has no engine: TextOf formats the value it is given, so the
    // layout is enough.
    Table t(exportLayout());
    const Field *pris = t.FieldByName("Pris");
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {12345.0, "12345"}, {-7.0, "-7"}, {0.0, "0"}, {-0.0, "0"}, {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"}, {1e15, "1e+15"}, {4503599627370496.0, "4.5035996273705e+15"},
        {12.5, "12.5"}, {0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {-2.75, "-2.75"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pris->TextOf(c.value), c.text) << c.value;
}

TEST(ExportRules, DateTextsAreDayMonthYear)
{
    Table t(exportLayout());
    const Field *dag = t.FieldByName("Dag");
    const Field *klokke = t.FieldByName("Klokke");
    const Field *dato = t.FieldByName("Dato");
    const struct {
        const Field *field;
        QVariant value;
        const char *text;
    } cases[] = {
        {dag, QDate(2011, 12, 31), "31.12.2011"},
        {dag, QDate(5, 1, 2), "02.01.0005"},
        {dag, QDate(-44, 3, 15), "15.03.-0044"},
        {dag, QDate(), ""},
        {klokke, QTime(6, 30), "06:30:00"},
        {klokke, QTime(23, 59, 59, 500), "23:59:59"},
        {dato, QDateTime(QDate(2000, 1, 1), QTime(12, 0)), "01.01.2000 12:00:00"},
        {dato, QDateTime(QDate(2000, 1, 1), QTime(7, 8, 9, 999)), "01.01.2000 07:08:09"},
        {dato, QDateTime(QDate(1999, 12, 31), QTime(0, 0)), "31.12.1999"}, // midnight: the day alone
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.field->TextOf(c.value), c.text) << c.text;
}

TEST(ExportRules, DaysCountFrom30December1899)
{
    const struct {
        QDate date;
        QTime time;
        double serial;
    } cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1900, 1, 1), QTime(0, 0), 2.0},
        {QDate(2000, 1, 1), QTime(12, 0), 36526.5},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25},
        {QDate(2011, 12, 31), QTime(18, 0), 40908.75},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(DateTimeSerial(c.date, c.time), c.serial) << c.date.toString(Qt::ISODate).toStdString();
}

} // namespace
