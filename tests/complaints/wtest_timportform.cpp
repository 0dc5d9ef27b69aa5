// The import window driven with clicks and keys: the file's first rows with a field chosen per
// column, the check listing the refused rows, Avbryt leaving the register as it was, the import
// of the accepted rows numbered after the highest, and the mapping remembered for the next file.
#include "complaintwindowtest.h"
#include "dbengine.h"
#include "settings.h"
#include "timportform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Takes one CSV file through the import window twice and reads the result back from the database.
// The first round maps the columns, runs the check and closes the window, which must leave the
// register untouched; the second relies on the mapping left by the first and imports. An empty
// file ends the test. The window reaches the database through a function that returns the engine
// and reports a finished import through a callback, which the test counts.
class ImportWindowTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TImportForm> m_form;
    int m_imported = 0;

    // Counts in the database itself, so the result does not depend on what the window says.
    qint64 complaints()
    {
        QVariant v;
        m_engine->queryValue("SELECT COUNT(*) FROM reklamasjon", {}, v);
        return v.toLongLong();
    }

    // Each call overwrites the same inn.csv, so a path from an earlier call then leads to the new
    // content. The file is flushed and closed when f goes out of scope, before the window opens
    // it.
    QString file(const QByteArray &bytes)
    {
        const QString path = m_dbDir->filePath("inn.csv");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Picks a field by its data, not its caption, with the keys a user would press: for a field at
    // row 3, Home and then three times Down. A failed check here leaves this helper only; the test
    // itself runs on.
    void choose(QComboBox *box, const QString &field)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        // The keys go to the popup's list, so it has to be on screen first.
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        const int row = box->findData(field);
        QVERIFY(row >= 0);
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
    }

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }

    void init()
    {
        openRegister();
        // One complaint numbered 9, so imported rows must start at 10 and not at 1 or 2.
        put(rekl().Def(), {{"id", 9}, {"aktiv", 1}});
        m_imported = 0;
        m_form = std::make_unique<TImportForm>([this] { return m_engine.get(); }, [this] { ++m_imported; });
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanup()
    {
        m_form.reset();
        closeRegister();
        QCOMPARE(takeModals(), QStringList());
    }

    void checksShowsRefusalsAndImportsTheAcceptedRows()
    {
        // A mapping remembered from an earlier run would fill column 0 and break the check below
        // that it starts without a field.
        WriteSetting(TImportForm::MappingKey(), QString());
        // Two ways of writing a date that must both be accepted in one file, and one text ("i
        // går") that is no date.
        const QString path = file("Meldt;Kunde;Lot\r\n"
                                  "01.02.2024;Alfa AS;L1\r\n"
                                  "2024-02-02;Beta AS;L2\r\n"
                                  "i går;Gamma AS;L3\r\n");
        QVERIFY(m_form->OpenFile(path));
        QVERIFY(m_form->lFormat->text().contains("semikolon"));
        QVERIFY(m_form->lFormat->text().contains("UTF-8"));
        // The title row is shown as row 0, so the first complaint is row 1.
        QCOMPARE(m_form->Forhandsvisning->rowCount(), 4);
        QCOMPARE(m_form->Forhandsvisning->item(1, 1)->text(), QString("Alfa AS"));
        // The title "Kunde" finds its field by itself; "Meldt" matches none and is left for the
        // user.
        QCOMPARE(m_form->MappingBox(1)->currentData().toString(), QString("kunde"));
        QCOMPARE(m_form->MappingBox(0)->currentData().toString(), QString());
        choose(m_form->MappingBox(0), "varseldato");
        choose(m_form->MappingBox(2), "partinummer");
        QVERIFY(!m_form->ImporterKnapp->isEnabled());

        QTest::mouseClick(m_form->KontrollerKnapp, Qt::LeftButton);
        QVERIFY2(m_form->lResultat->text().startsWith("2 rader kan importeres, 1 avvises."),
                 qPrintable(m_form->lResultat->text()));
        QCOMPARE(m_form->Avviste->rowCount(), 1);
        // Rows are numbered as lines of the file with the title line as 1, which makes the third
        // complaint 4.
        QCOMPARE(m_form->Avviste->item(0, 0)->text(), QString("4"));
        QVERIFY(m_form->Avviste->item(0, 1)->text().contains("ingen gyldig dato"));
        QVERIFY(m_form->ImporterKnapp->isEnabled());

        // Avbryt: nothing stored.
        QTest::mouseClick(m_form->LukkKnapp, Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(complaints(), qint64(1));
        QCOMPARE(m_imported, 0);

        // Again, and this time imported; the next file with the same titles gets the mapping.
        m_form->show();
        QVERIFY(m_form->OpenFile(path));
        // The mapping has been kept although the first round ended without an import.
        QCOMPARE(m_form->MappingBox(0)->currentData().toString(), QString("varseldato"));
        QCOMPARE(m_form->MappingBox(2)->currentData().toString(), QString("partinummer"));
        // Opening the file again calls for a new check before the import.
        QTest::mouseClick(m_form->KontrollerKnapp, Qt::LeftButton);
        QTest::mouseClick(m_form->ImporterKnapp, Qt::LeftButton);
        // The highest number was 9 and two rows were accepted, giving 10 and 11.
        QCOMPARE(m_form->lResultat->text(), QString("2 avvik er importert, nr. 10–11."));
        QCOMPARE(complaints(), qint64(3));
        // The callback comes once per import, not once per row.
        QCOMPARE(m_imported, 1);
        // Stops a second click from storing the same rows again.
        QVERIFY(!m_form->ImporterKnapp->isEnabled());
        QVariant lot;
        // Numbers follow the order of the file: L1 became 10 and L2 became 11.
        QVERIFY(m_engine->queryValue("SELECT partinummer FROM reklamasjon WHERE id = 11", {}, lot));
        QCOMPARE(lot.toString(), QString("L2"));

        // A file that cannot be read says so and offers nothing.
        QVERIFY(!m_form->OpenFile(file("")));
        QVERIFY(m_form->lResultat->text().contains("tom"));
        QVERIFY(!m_form->KontrollerKnapp->isEnabled());
    }
};

QTEST_MAIN(ImportWindowTest)
#include "wtest_timportform.moc"
