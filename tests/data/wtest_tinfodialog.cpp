// The table information window driven with keys and clicks on a real SQLite table: the
// labels, the two scripts in the memo and back, closing it, and the insert script of a
// damaged database file.
#include "damageddb.h"
#include "field.h"
#include "modalwatch.h"
#include "settings.h"
#include "sqliteengine.h"
#include "table.h"
#include "tinfodialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The definition is built by hand rather than looked up, so the expected scripts follow from these
// two fields alone: the integer Nr becomes "Nr INT" and Navn with size 30 becomes "VARCHAR(30)".
// The shared table and both tables of the damaged-file test are made from it.
TableDef layout()
{
    TableDef d;
    d.component = "FirmaTable";
    d.tableName = "Lever";
    FieldDef nr;
    nr.name = "Nr";
    nr.type = FieldType::Integer;
    FieldDef navn;
    navn.name = "Navn";
    navn.type = FieldType::String;
    navn.size = 30;
    d.fields << nr << navn;
    return d;
}

} // namespace

class TestTInfoDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order: the table goes first, then the engine it points to,
    // then the directory that holds the database file. Keep this order of declaration.
    SqliteEngine m_engine;
    std::unique_ptr<Table> m_table;

    QStringList shownLines(const TInfoDialog &d) { return d.Memo1->toPlainText().split('\n'); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The variable has to be set before SettingsStartup runs, so that a settings path taken
        // from it falls in the temporary directory.
        qputenv("APPDATA", m_dir.filePath("appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        QVERIFY(m_engine.open(m_dir.filePath("firma.ff2")));
        m_table = std::make_unique<Table>(layout());
        m_table->SetEngine(&m_engine);
        m_table->SetDatabaseName("Verkstua");
        QVERIFY(m_table->Open());
        const char *names[] = {"Bråten Bygg", "O'Neill Rør", "Åsheim AS"};
        // The records get Nr 1 to 3. The apostrophe in the second name makes the insert script
        // show its quoting, and the Norwegian letters show that the text passes through unharmed.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(m_table->Append());
            m_table->FieldByName("Nr")->SetValue(i + 1);
            m_table->FieldByName("Navn")->SetValue(QString::fromUtf8(names[i]));
            QVERIFY(m_table->Post());
        }
    }

    void labelsDescribeTheTable_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("exclusive");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown"); // emodus, rModus, RecordCount, filterstatus, filterstring
        QTest::newRow("shared, all") << false << false << QString()
                                     << QStringList{"Delt", "Les/Skriv", "3", "AV", ""};
        // The filter Nr>1 leaves records 2 and 3 of the three, hence the count "2".
        QTest::newRow("exclusive, read-only, filtered")
            << true << true << "Nr>1" << QStringList{"Eksklusiv", "Skrivebeskyttet", "2", "PÅ", "Nr>1"};
    }
    void labelsDescribeTheTable()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, exclusive);
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        // The modes are set between Close and Open, so the table opens with them. The filter is
        // set on the open table.
        m_table->Close();
        m_table->SetReadOnly(readOnly);
        m_table->SetExclusive(exclusive);
        QVERIFY(m_table->Open());
        if (!filter.isEmpty()) {
            QVERIFY(m_table->SetFilter(filter));
            QVERIFY(m_table->SetFiltered(true));
        }
        TInfoDialog d(*m_table);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QString("Database informasjon"));
        QCOMPARE(d.Alias->text(), QString("Verkstua"));
        QCOMPARE(d.lSession->text(), QString("VarnholtSession"));
        QCOMPARE(d.Navn->text(), QString("Lever"));
        QCOMPARE(d.FilType->text(), QString("FlashFiler b-tree"));
        QCOMPARE((QStringList{d.emodus->text(), d.rModus->text(), d.RecordCount->text(), d.filterstatus->text(),
                              d.filterstring->text()}),
                 shown);
        QCOMPARE(d.ComboBox1->currentText(), QString("Databaseinformasjon"));
        QVERIFY(!d.Memo1->isVisible());

        // The table is shared by the whole class, and the script test expects all three records,
        // so filter and modes are put back before it is opened again.
        m_table->SetFiltered(false);
        m_table->SetFilter(QString());
        m_table->Close();
        m_table->SetReadOnly(false);
        m_table->SetExclusive(false);
        QVERIFY(m_table->Open());
    }

    void scriptsAreChosenInTheBoxAndOkCloses()
    {
        TInfoDialog d(*m_table);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.ComboBox1->setFocus();

        QTest::keyClick(d.ComboBox1, Qt::Key_Down);
        QCOMPARE(d.ComboBox1->currentText(), QString("SQL Create"));
        QVERIFY(d.Memo1->isVisible());
        QCOMPARE(shownLines(d), (QStringList{"DROP TABLE IF EXISTS Lever;",
                                             "CREATE TABLE Lever ( id INT NOT NULL AUTO_INCREMENT, ",
                                             "Nr INT default NULL,", "Navn VARCHAR(30) default NULL,",
                                             "PRIMARY KEY (id)", " )"}));

        QTest::keyClick(d.ComboBox1, Qt::Key_Down);
        QCOMPARE(d.ComboBox1->currentText(), QString("SQL Insert"));
        // Each record gives two lines, so three records give six. The apostrophe in O'Neill is
        // doubled, as an SQL text literal needs.
        QVERIFY(d.Memo1->isVisible());
        // The memo is emptied first: only this script is shown.
        QCOMPARE(shownLines(d), (QStringList{"INSERT INTO Lever(Nr,Navn)", "values(1,'Bråten Bygg');",
                                             "INSERT INTO Lever(Nr,Navn)", "values(2,'O''Neill Rør');",
                                             "INSERT INTO Lever(Nr,Navn)", "values(3,'Åsheim AS');"}));
        // The insert script is written by running the shared table itself to its end, and the
        // cursor is left there.
        QVERIFY(m_table->Eof());

        QTest::keyClick(d.ComboBox1, Qt::Key_Home);
        QCOMPARE(d.ComboBox1->currentText(), QString("Databaseinformasjon"));
        QVERIFY(!d.Memo1->isVisible());

        // The ampersand is part of the text: it makes k the shortcut letter.
        QCOMPARE(d.OKBtn->text(), QString("O&k"));
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void insertScriptOfADamagedTableIsReportedAndNotShown()
    {
        // A copy of a real database file with a page in the middle of the table destroyed.
        {
            // The engine and table live only in this block, so both are gone before the file is
            // copied.
            SqliteEngine good;
            QVERIFY(good.open(m_dir.filePath("stor.ff2")));
            Table t(layout());
            t.SetEngine(&good);
            QVERIFY(t.Open());
            // The recursive query numbers 2000 records in one statement. The number is padded to
            // five digits, so record 1000, halfway through, reads "firma 01000|", the text by
            // which the page to destroy is found.
            QVERIFY(good.exec("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 2000) "
                              "INSERT INTO Lever (Nr, Navn) SELECT n, printf('firma %05d|', n) FROM g"));
        }
        QVERIFY(damageddb::CopyWithDamagedPage(m_dir.filePath("stor.ff2"), m_dir.filePath("skadet.ff2"),
                                               "firma 01000|"));
        SqliteEngine damaged;
        QVERIFY(damaged.open(m_dir.filePath("skadet.ff2")));
        Table t(layout());
        t.SetEngine(&damaged);
        // Opening succeeds in spite of the damage, so the failure has to come later, when the
        // insert script reads its way to the destroyed page.
        QVERIFY(t.Open());

        TInfoDialog d(t);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.ComboBox1->setFocus();
        QTest::keyClick(d.ComboBox1, Qt::Key_Down);
        QVERIFY(d.Memo1->isVisible()); // the create script needs no record
        // The watch has to exist before the key is pressed, because the error is reported while
        // that key is being handled.
        ModalWatch watch;
        QTest::keyClick(d.ComboBox1, Qt::Key_Down);
        QCOMPARE(d.ComboBox1->currentText(), QString("SQL Insert"));
        QCOMPARE(watch.errors.size(), 1);
        QCOMPARE(watch.errors[0].heading, QString("Feil under eksport av Lever"));
        // Part of the script would pass for all of it.
        QVERIFY(!d.Memo1->isVisible());
        // Hiding the memo is not enough: the lines already written for records before the damaged
        // page must be gone from it too.
        QCOMPARE(d.Memo1->toPlainText(), QString());
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output is included after it.
QTEST_MAIN(TestTInfoDialog)
#include "wtest_tinfodialog.moc"
