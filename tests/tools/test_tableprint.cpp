// The printed listing of a table, printed to PDF and read back, and the table window keys
// that print, export and show the information window.
#include "damageddb.h"
#include "tablebackends.h"
#include "modalwatch.h"
#include "../print/pdftools.h"

#include "datawindows.h"
#include "field.h"
#include "log.h"
#include "printer.h"
#include "printjob.h"
#include "settings.h"
#include "sqliteengine.h"
#include "table.h"
#include "tableops.h"
#include "tableprint.h"
#include "testenv.h"
#include "tinfodialog.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Three visible columns of 6, 12 and 9 characters and one hidden field. Navn may hold 40
// characters but shows 12, which lets the tests see the cutting.
TableDef listLayout()
{
    TableDef d;
    d.component = "VareTable";
    d.tableName = "varer";
    auto add = [&](const char *name, FieldType t, int size, int width, bool visible = true) {
        FieldDef f;
        f.name = name;
        f.type = t;
        f.size = size;
        f.displayWidth = width;
        f.visible = visible;
        d.fields << f;
    };
    add("Nr", FieldType::Integer, 0, 6);
    add("Navn", FieldType::String, 40, 12);
    add("Pris", FieldType::Float, 0, 9);
    add("Notat", FieldType::Memo, 0, 0, false);
    // Only this field has a label of its own; the others are headed by their field names, which
    // gives the text in Heading.
    d.fields[1].displayLabel = "Varenavn";
    return d;
}

class TablePrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InstallDataWindows(); // as the program does at start: Shift+F1 shows the table information
        // release() hands the folder over to the raw pointer, so it lives across the tests until
        // TearDownTestSuite deletes it.
        s_dir = testenv::scratchDir().release();
        qputenv("APPDATA", (s_dir->path() + "/appdata").toLocal8Bit());
        const QString bin = s_dir->path() + "/bin";
        QDir().mkpath(bin);
        testenv::writeFile(bin + "/xdg-open",
                           QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1/opened.txt'\n").arg(s_dir->path()).toUtf8());
        QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
        m_out = testenv::scratchDir();
        ASSERT_TRUE(m_engine.open(m_out->path() + "/varer.db"));
        m_table = std::make_unique<Table>(listLayout());
        m_table->SetEngine(&m_engine);
        ASSERT_TRUE(m_table->Open());
        // The settings live in the suite's shared folder, so the ones the page layout depends on
        // are written again before each test.
        WriteSetting("Firma_Navn", "Myrvang Mek AS");
        WriteSettingInt("Skriver_VenstreMarg", 20);
        WriteSettingInt("Skriver_ToppMarg", 10);
        WriteSettingInt("Skriver_BunnMarg", 20);
        WriteSettingInt("Skriver_Sidenummer", 1);
    }
    // The action for Ctrl+P is not part of the fixture's table, so it is taken away here and does
    // not reach the next test.
    void TearDown() override { SetTableKeyAction(Qt::ControlModifier, Qt::Key_P, {}); }

    // A failed ASSERT in here leaves only this function, not the test that called it.
    void fill(int rows)
    {
        for (int n = 1; n <= rows; ++n) {
            ASSERT_TRUE(m_table->Append());
            m_table->FieldByName("Nr")->SetValue(n);
            // The number is padded to three digits, so "Vare 001 med" is exactly the 12 characters
            // the column shows and the rest of the name must be cut.
            m_table->FieldByName("Navn")->SetValue(QStringLiteral("Vare %1 med langt navn").arg(n, 3, 10, QLatin1Char('0')));
            m_table->FieldByName("Pris")->SetValue(n * 1.5);
            m_table->FieldByName("Notat")->SetValue(QStringLiteral("skjult"));
            ASSERT_TRUE(m_table->Post());
        }
        // Leaves the table on its first record, so that Eof() afterwards tells whether a listing
        // walked through it.
        m_table->First();
    }

    QString out(const QString &name) const { return m_out->path() + "/" + name; }
    static QString opened() { return QString::fromUtf8(testenv::readFile(s_dir->path() + "/opened.txt")); }

    static inline QTemporaryDir *s_dir = nullptr;
    // The order matters: members are destroyed from the last to the first, so the table goes
    // before the engine it points to, and the folder with the database file goes last.
    std::unique_ptr<QTemporaryDir> m_out;
    SqliteEngine m_engine;
    std::unique_ptr<Table> m_table;
};

// pdftotext does not keep the blanks of a line exactly: texts are compared with their blanks
// run together, and the columns by the words' positions.
const QString Heading = QStringLiteral("Nr Varenavn Pris");

TEST_F(TablePrint, EveryPageStartsWithTheHeadingAndTheRecordsFollowInOrder)
{
    // Enough records to fill at least three pages, so there is a page between the first and the
    // last.
    fill(200);
    const QString pdf = out("liste.pdf");
    DirectToPdf(pdf);
    ASSERT_TRUE(PrintTable(*m_table, "Vareliste"));
    EXPECT_FALSE(PrintJob::instance().Active());
    EXPECT_TRUE(m_table->Eof());

    const int pages = pdftools::pages(pdf);
    ASSERT_GE(pages, 3);
    EXPECT_EQ(pdftools::infoField(pdf, "Title"), "Vareliste");
    int from = 0;
    const QString all = pdftools::text(pdf).simplified();
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdftools::text(pdf, page).simplified();
        EXPECT_TRUE(text.contains("Myrvang Mek AS"));
        EXPECT_TRUE(text.contains(Heading));
        EXPECT_TRUE(text.contains(QString("-%1-").arg(page)));
        // The heading comes before the page's first record.
        const int first = int(text.indexOf(QRegularExpression("\\b\\d+ +Vare \\d{3} med")));
        // A page without a record gives -1 for first, so this fails then as well.
        EXPECT_GT(first, int(text.indexOf(Heading)));
    }
    // Every record once, in order, with its name cut to 12 characters.
    for (int n = 1; n <= 200; ++n) {
        // Record 1 reads "1 Vare 001 med 1.5". The price right after "med" shows that the name was
        // cut there.
        const QString line = QString("%1 Vare %2 med %3").arg(n).arg(n, 3, 10, QLatin1Char('0')).arg(n * 1.5);
        const int at = int(all.indexOf(line, from));
        ASSERT_GE(at, 0) << line.toStdString();
        // The next search starts where this record was found, so a record printed too early is not
        // found and the order is checked too.
        from = at;
    }
    EXPECT_FALSE(all.contains("skjult")); // hidden fields stay out
    // A float column is right-aligned (the prices 1.5 and 15 of records 1 and 10 end at the
    // same place), the others left-aligned (the numbers 1 and 100 start at the same place).
    const auto words = pdftools::words(pdf);
    // Finds a word on the same printed line as the name, less than one point apart in height, on
    // the side asked for. The side is needed because a text such as 15 can be a record number on
    // the left or a price on the right. If nothing fits, the failure is recorded and the anchor
    // returned, so the test can go on.
    auto onLineOf = [&](const QString &name, const QString &text, bool afterName) {
        const pdftools::Word anchor = pdftools::find(words, name);
        for (const pdftools::Word &w : words)
            if (w.page == anchor.page && std::abs(w.yMin - anchor.yMin) < 1 && w.text == text
                && (afterName ? w.xMin > anchor.xMax : w.xMax < anchor.xMin))
                return w;
        ADD_FAILURE() << text.toStdString() << " not beside " << name.toStdString();
        return anchor;
    };
    EXPECT_NEAR(onLineOf("001", "1.5", true).xMax, onLineOf("010", "15", true).xMax, 0.5);
    // "15" is narrower than "1.5", so with equal right edges it must start further right. In a
    // left-aligned column both would start at the same place.
    EXPECT_GT(onLineOf("010", "15", true).xMin, onLineOf("001", "1.5", true).xMin + 1);
    // The same text can stand in several columns, as 100 does in both the number and the name of
    // record 100. The smallest xMin belongs to the number column.
    auto leftmost = [&](const QString &text) {
        double x = 1e9;
        for (const pdftools::Word &w : words)
            if (w.text == text)
                x = std::min(x, w.xMin);
        return x;
    };
    EXPECT_NEAR(leftmost("1"), leftmost("100"), 0.5);
}

TEST_F(TablePrint, TheHeadingLineIsFilledYellowOnEveryPageAndTheRecordsAreNot)
{
    fill(200);
    const QString pdf = out("gul.pdf");
    DirectToPdf(pdf);
    ASSERT_TRUE(PrintTable(*m_table, "Vareliste"));
    const int pages = pdftools::pages(pdf);
    ASSERT_GE(pages, 2);
    const auto words = pdftools::words(pdf);
    constexpr int Dpi = 72; // one pixel a point, as the word boxes
    // The first and the last page stand for all, as rendering and scanning each page pixel by
    // pixel is slow work.
    for (int page : {1, pages}) {
        SCOPED_TRACE(page);
        const pdftools::Word heading = pdftools::find(words, "Varenavn", page);
        const pdftools::Word nr = pdftools::find(words, "Nr", page);
        ASSERT_EQ(heading.page, page);
        const QImage image = pdftools::render(pdf, page, Dpi, m_out->path());
        ASSERT_FALSE(image.isNull());
        // The limits leave room for colour changes in rendering, but white fails on its blue and
        // black on its red and green.
        auto yellow = [&](int x, int y) {
            const QColor c = image.pixelColor(x, y);
            return c.red() > 200 && c.green() > 200 && c.blue() < 100;
        };
        // The edges start at the opposite ends, so the first yellow pixel sets them all. A bottom
        // still at -1 means that none was found.
        int top = image.height(), bottom = -1, left = image.width();
        // The whole page is scanned, not only the heading: a yellow record further down would
        // stretch the band and break the height limit below.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (yellow(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                }
        ASSERT_GE(bottom, 0) << "no yellow on the page";
        // The band lies behind the heading's words, from its first column, and nowhere else.
        EXPECT_LE(top, int(heading.yMin) + 1);
        EXPECT_GE(bottom, int(heading.yMax) - 1);
        // At most twice the height of the heading's word plus two pixels, which leaves no room for
        // a second filled line.
        EXPECT_LE(bottom - top, 2 * int(heading.yMax - heading.yMin) + 2);
        EXPECT_NEAR(left, nr.xMin, 2);
        // The company name stands above the band and must not be covered by it.
        EXPECT_GT(top, int(pdftools::find(words, "Myrvang", page).yMax));
    }
}

TEST_F(TablePrint, EmptyTablePrintsOnlyTheHeading)
{
    // No fill() here, so the table is open but without records. The printing still succeeds and
    // gives one page.
    const QString pdf = out("tom.pdf");
    DirectToPdf(pdf);
    ASSERT_TRUE(PrintTable(*m_table, "Vareliste"));
    ASSERT_EQ(pdftools::pages(pdf), 1);
    const QString text = pdftools::text(pdf).simplified();
    EXPECT_TRUE(text.endsWith(Heading)) << text.toStdString(); // nothing under the heading
    EXPECT_FALSE(text.contains("-1-")); // one page carries no number
}

TEST_F(TablePrint, CancelledPrinterDialogPrintsNothing)
{
    fill(3);
    int dialogs = 0;
    // The dialog is modal and holds up PrintTable until it is closed, so the watch that rejects it
    // must be in place before the call.
    ModalWatch watch([&](QWidget *w) {
        ++dialogs;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    // No PDF target is set in this test, and the dialog is expected once even with this setting at
    // 0.
    WriteSettingInt("Skriver_VisDialog", 0);
    EXPECT_FALSE(PrintTable(*m_table, "Vareliste"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(PrintJob::instance().Active());
    EXPECT_FALSE(m_table->Eof()); // the table was not walked
}

TEST_F(TablePrint, TableKeysPrintExportAndShowTheInformationWindow)
{
    fill(2);
    // Ctrl+P does its work through an action that has to be installed first; the fixture's
    // TearDown removes it.
    InstallTablePrintKey();
    const QString pdf = out("tast.pdf");
    DirectToPdf(pdf);
    TableKeyCommand(*m_table, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(pdftools::pages(pdf), 1);
    EXPECT_EQ(pdftools::infoField(pdf, "Title"), "varer"); // the table name is the title
    EXPECT_TRUE(pdftools::text(pdf).contains("Vare 002"));

    // The export writes varer.htm to the working folder, so that is moved to the test's own folder
    // for the one key press and put back at once.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_out->path()));
    QFile::remove(s_dir->path() + "/opened.txt");
    TableKeyCommand(*m_table, Qt::Key_F8, Qt::ControlModifier);
    QDir::setCurrent(before);
    const QByteArray page = testenv::readFile(out("varer.htm"));
    EXPECT_TRUE(page.contains("<title>varer</title>"));
    EXPECT_TRUE(page.contains("<font size=6><b>varer</b></font>"));
    // The page carries the full name, unlike the printout, which cuts it to 12 characters.
    EXPECT_TRUE(page.contains("<td align=left valign=top>Vare 001 med langt navn </td>"));
    EXPECT_TRUE(QTest::qWaitFor([] { return opened().endsWith('\n'); }, 10000));
    EXPECT_EQ(opened().trimmed(), out("varer.htm"));

    QString shown;
    // Shift+F1 does not return until its window is closed, so the watch reads the labels and
    // clicks OK while the key command is still running.
    ModalWatch watch([&](QWidget *w) {
        if (auto *d = qobject_cast<TInfoDialog *>(w)) {
            shown = d->windowTitle() + "|" + d->Navn->text() + "|" + d->RecordCount->text();
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        }
    });
    TableKeyCommand(*m_table, Qt::Key_F1, Qt::ShiftModifier);
    // Window title, table name and number of records, the 2 from fill().
    EXPECT_EQ(shown, "Database informasjon|varer|2");
    EXPECT_EQ(watch.leftOpen, 0);
}

// A table whose reading fails part way through the listing: on SQLite a damaged copy of the
// database file, on PostgreSQL the server ending the desk's connection after the 100th record.
class ListingReadFailure : public TablePrint, public ::testing::WithParamInterface<tablebackends::Backend> {};

TEST_P(ListingReadFailure, IsReportedLoggedAndLeavesNoPrintout)
{
    const bool sqlite = GetParam() == tablebackends::Backend::SQLite;
    tablebackends::Database db(GetParam());
    std::unique_ptr<DbEngine> engine;
    RK_CONNECT_OR_SKIP(db, engine);
    auto table = std::make_unique<Table>(listLayout());
    table->SetEngine(engine.get());
    ASSERT_TRUE(table->Open()) << table->LastError().message.toStdString();
    const SqlDialect &d = engine->dialect();
    // The names are quoted by the engine's own dialect, as PostgreSQL would turn unquoted names
    // into lower case.
    const QString columns = d.quote("Nr") + ", " + d.quote("Navn") + ", " + d.quote("Pris");
    std::unique_ptr<DbEngine> admin;
    QVariant pid;
    int scrolled = 0;   // outlives the branch: the scroll event counts during the listing
    if (sqlite) {
        // The zeros and the closing bar make "rad 01000|" a text that occurs in one record only,
        // so the damage can be aimed at the page that holds it, halfway through the 2000 records.
        ASSERT_TRUE(engine->exec("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 2000) "
                                 "INSERT INTO varer (" + columns + ") SELECT n, printf('rad %05d|', n), n FROM g"));
        // The table goes before the engine it points to, and both before the copying, so the
        // database file is closed by then.
        table.reset();
        engine.reset();
        const QString bad = db.folder() + "/skadet.db";
        ASSERT_TRUE(damageddb::CopyWithDamagedPage(db.folder() + "/test.db", bad, "rad 01000|"));
        auto damaged = std::make_unique<SqliteEngine>();
        ASSERT_TRUE(damaged->open(bad));
        engine = std::move(damaged);
        table = std::make_unique<Table>(listLayout());
        table->SetEngine(engine.get());
        // Opening still succeeds: the failure must come during the listing, after records have
        // been read.
        ASSERT_TRUE(table->Open());
    } else {
        ASSERT_TRUE(engine->exec("INSERT INTO varer (" + columns + ") SELECT g, 'rad ' || g, g FROM generate_series(1, 2000) g"));
        std::string why;
        // A second connection ends the first one, which is busy with the listing by then.
        admin = db.connect(why);
        ASSERT_TRUE(admin) << why;
        // Asked over the connection of the table itself, so the number is that of the server
        // process to be ended.
        ASSERT_TRUE(engine->queryValue("SELECT pg_backend_pid()", {}, pid));
        table->AfterScroll = [&](Table &) {
            QVariant v;
            // Only the 100th scroll ends the connection. Later events pass by, so it is not tried
            // twice.
            if (++scrolled == 100) {
                EXPECT_TRUE(admin->queryValue("SELECT pg_terminate_backend(?::int)", {pid}, v) && v.toBool());
            }
        };
    }
    SetLogSwitch(true);
    LogFileName();
    // The error count runs on from earlier tests, so only the difference is compared.
    const int errorsBefore = LogErrorCount();
    const QString pdf = out("skadet.pdf");
    DirectToPdf(pdf);
    // With no callback of its own the watch just collects the error windows shown.
    ModalWatch watch;
    const bool printed = PrintTable(*table, "Vareliste");
    SetLogSwitch(false);
    EXPECT_FALSE(printed);
    EXPECT_FALSE(PrintJob::instance().Active());
    // An assertion, since the first element is read right below.
    ASSERT_EQ(watch.errors.size(), 1);
    const SeenError &e = watch.errors[0];
    // The two backends show this text in different places of the error window: SQLite in the
    // heading, PostgreSQL in the second text.
    EXPECT_EQ(sqlite ? e.heading : e.second, "Feil under utskrift av varer");
    EXPECT_EQ(e.panel[1], sqlite ? "13" : "4099");
    // Half a listing would pass for the whole table.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(LogErrorCount(), errorsBefore + 1);
    EXPECT_TRUE(QString::fromLatin1(testenv::readFile(LogFilePath())).contains("FEIL: Utskrift av varer avbrutt, ingenting skrevet ut: "));
}

// Runs the test once for each backend that tablebackends::all() lists, with the backend's name in
// the test name.
INSTANTIATE_TEST_SUITE_P(Backends, ListingReadFailure, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);

TEST_F(TablePrint, HtmlKeyShowsWhyThePageCouldNotBeWrittenAndOpensNothing)
{
    fill(2);
    // A read-only page of an earlier export in the working folder cannot be written over.
    ASSERT_TRUE(testenv::writeFile(out("varer.htm"), "gammel"));
    QFile::setPermissions(out("varer.htm"), QFile::ReadOwner);
    // Removed so that an address found at the end can only come from this test.
    QFile::remove(s_dir->path() + "/opened.txt");
    QString shown;
    ModalWatch watch([&](QWidget *w) {
        // The message box is modal, so it is read and accepted from within the watch while the key
        // command waits.
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            shown = box->windowTitle() + "|" + box->text();
            box->accept();
        }
    });
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_out->path()));
    TableKeyCommand(*m_table, Qt::Key_F8, Qt::ControlModifier);
    QDir::setCurrent(before);
    EXPECT_TRUE(shown.startsWith("FEIL|")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(out("varer.htm")))) << shown.toStdString();
    EXPECT_EQ(watch.leftOpen, 0);
    // The failed export must leave the earlier page as it was, neither emptied nor cut short.
    EXPECT_EQ(testenv::readFile(out("varer.htm")), "gammel");
    QTest::qWait(200); // a browser started by mistake would have noted its page by now
    EXPECT_EQ(opened(), QString());
}

} // namespace
