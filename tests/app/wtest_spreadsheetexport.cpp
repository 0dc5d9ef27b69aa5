// "Eksporter tabell" in the main window: the save dialog offers the text format first, as it
// always was, and "CSV (UTF-8)", which proposes the table's name with its extension and writes
// the spreadsheet file.
#include "complaintwindowtest.h"
#include "dbengine.h"
#include "treklamasjonform.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QtTest>

// Triggers the export action of a complaint list over a one-row register and checks both the save
// dialog and the file left behind. init opens the register and stores the row before the form is
// built on m_df, and cleanup drops the form before the register is closed. The callback in
// m_onModal reads and operates the dialog while trigger() is still running, so its findings are
// compared only after trigger() has returned.
class SpreadsheetExportTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklamasjonform> m_form;

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }

    void init()
    {
        openRegister();
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        // The customer holds a comma and tiltak a line break, two values a comma-separated file
        // can only carry inside quotes.
        QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv, kunde, tiltak) VALUES (1, 1, 'Bø, AS', ?)",
                               {QString("Linje 1\r\nLinje 2")}));
        m_form = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        m_form.reset();
        closeRegister();
    }

    void theDialogOffersTextFirstAndCsvWithItsName()
    {
        QStringList filters;
        QString firstFilter, proposed;
        m_onModal = [&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog)
                return false;
            filters = dialog->nameFilters();
            firstFilter = dialog->selectedNameFilter();
            auto *types = dialog->findChild<QComboBox *>("fileTypeCombo");
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            if (!types || !name)
                return false;
            types->setFocus();
            // One step down goes from the text format to the CSV entry. The name is read before
            // Return is pressed, since Return accepts the dialog.
            QTest::keyClick(types, Qt::Key_Down);
            proposed = name->text();
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        };
        m_form->Eksportertabell1->trigger();
        QCOMPARE(filters, (QStringList{"Tekst (tabulatorseparert) (*)", "CSV (UTF-8) (*.csv)"}));
        QCOMPARE(firstFilter, QString("Tekst (tabulatorseparert) (*)"));
        QCOMPARE(proposed, QString("reklamasjon.csv"));
        QFile f(m_base.filePath("reklamasjon.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The UTF-8 byte order mark must be the very first bytes, with the heading row directly
        // after it.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFid,aktiv,selger,"));
        // The columns between aktiv and kunde got no value in the INSERT and come out as empty
        // fields.
        QVERIFY2(bytes.contains("1,1,,,,,,,\"Bø, AS\","), bytes.constData());
        QVERIFY(bytes.contains("\"Linje 1\r\nLinje 2\""));
    }
};

QTEST_MAIN(SpreadsheetExportTest)
#include "wtest_spreadsheetexport.moc"
