// The status summary's second view, driven with clicks and keys: the Pareto of the chosen year
// by category in descending count with the cumulative line, by cost, by cause, the month table
// of costs with its sum, and the CSV export of both.
#include "complaintanalysis.h"
#include "complaintwindowtest.h"
#include "dbengine.h"
#include "treklstatusform.h"
#include "tparetoview.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtTest>

// Checks what the status window's second tab shows for a small fixed set of complaints. init()
// stores two category codes, one cause code and five classified complaints in a fresh register,
// then opens the window on them. The single test walks one path through the tab: count by
// category, cost by category, cost by cause, the month table, then the export. The steps build on
// each other, since each selection stays in force for the next, so the CSV holds the view by
// cause.
class ParetoViewTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklStatusForm> m_form;

    // Reads one column top to bottom, so a single comparison checks both the values and the sort
    // order. Each cell in the column must have an item, as item() is used without a null check.
    QStringList column(QTableWidget *g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, c)->text();
        return out;
    }

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }

    void init()
    {
        openRegister();
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        ComplaintAnalysis a(*m_engine);
        QVERIFY(a.EnsureTables());
        QVERIFY(a.SaveCode(CodeList::Kategori, {"EMB", "Emballasje", true}));
        QVERIFY(a.SaveCode(CodeList::Kategori, {"TRA", "Transport", true}));
        QVERIFY(a.SaveCode(CodeList::Arsak, {"LEV", "Leverandør", true}));
        // The test never picks a year, so the rows have to fall in the year the view opens with.
        // Run in January, the March rows lie in the future and must still be counted.
        const int year = QDate::currentDate().year();
        // Three of EMB with small credits in January, one of TRA with a large one in March,
        // one without a category.
        const struct {
            int id, month;
            const char *kategori;
            // Amounts are in hundredths: 10000 shows as 100.00 and 200000 as 2 000.00.
            Ore kreditert;
        } rows[] = {{1, 1, "EMB", 10000}, {2, 1, "EMB", 5000}, {3, 1, "EMB", 0}, {4, 3, "TRA", 200000}, {5, 3, "", 0}};
        for (const auto &r : rows) {
            put(rekl().Def(), {{"id", r.id}, {"aktiv", 1}, {"varseldato", QDateTime(QDate(year, r.month, 10), QTime(0, 0))}});
            ComplaintClassification c;
            c.kategori = r.kategori;
            c.arsak = "LEV";
            c.kost.kreditert = r.kreditert;
            // Gives each complaint an internal cost of 10.00, so even those with no credit have a
            // net cost: complaint 3 costs 0.00 + 10.00.
            c.kost.timer = 1000;
            QVERIFY(a.Save(r.id, c));
        }
        QVERIFY(rekl().Open());
        m_form = std::make_unique<TReklStatusForm>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanup()
    {
        // The window was built on m_df and goes before the register is closed under it.
        m_form.reset();
        closeRegister();
        QCOMPARE(takeModals(), QStringList());
    }

    void theParetoAndTheCostsOfTheYear()
    {
        QTabBar *tabs = m_form->ViewTabs->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(m_form->ViewTabs->currentWidget(), static_cast<QWidget *>(m_form->Pareto));
        TParetoView &p = *m_form->Pareto;
        // TRA and the unclassified row both count 1; the one without a code comes last.
        QCOMPARE(column(p.ParetoGrid, 0), (QStringList{"EMB", "TRA", ""}));
        QCOMPARE(column(p.ParetoGrid, 2), (QStringList{"3", "1", "1"}));
        // Cumulative share of the five complaints: 3/5, then 4/5, then 5/5.
        QCOMPARE(column(p.ParetoGrid, 4), (QStringList{"60.0", "80.0", "100.0"}));
        QCOMPARE(p.ParetoGrid->item(2, 1)->text(), QString("Ikke klassifisert"));
        // The chart: bars in the same order, the cumulative line on its own axis.
        auto *bars = qobject_cast<QBarSeries *>(p.ParetoChart->chart()->series().at(0));
        auto *line = qobject_cast<QLineSeries *>(p.ParetoChart->chart()->series().at(1));
        QVERIFY(bars && line);
        QCOMPARE(bars->barSets().at(0)->at(0), 3.0);
        QCOMPARE(bars->barSets().at(0)->at(2), 1.0);
        QCOMPARE(line->at(1).y(), 80.0);

        p.MeasureBox->setFocus();
        QTest::keyClick(p.MeasureBox, Qt::Key_Down);
        QCOMPARE(p.MeasureBox->currentText(), QString("Kostnad"));
        QCOMPARE(column(p.ParetoGrid, 0), (QStringList{"TRA", "EMB", ""}));
        // TRA is 2 000.00 credited plus 10.00 internal; EMB is 100.00 + 50.00 + 0.00 credited plus
        // three times 10.00. One large credit thus overtakes three small ones.
        QCOMPARE(column(p.ParetoGrid, 3), (QStringList{"2 010.00", "180.00", "10.00"}));

        p.ByBox->setFocus();
        QTest::keyClick(p.ByBox, Qt::Key_Down);
        // All five complaints have the cause LEV, so they fall into one row.
        QCOMPARE(column(p.ParetoGrid, 0), (QStringList{"LEV"}));

        // Costs by month: credited, internal, recovered, net; empty months empty.
        QCOMPARE(p.CostGrid->item(0, 0)->text(), QString("Januar"));
        QCOMPARE(p.CostGrid->item(0, 1)->text(), QString("150.00"));
        QCOMPARE(p.CostGrid->item(0, 2)->text(), QString("30.00"));
        QCOMPARE(p.CostGrid->item(0, 4)->text(), QString("180.00"));
        QCOMPARE(p.CostGrid->item(1, 1)->text(), QString());
        // March holds complaints 4 and 5: 2 000.00 credited and twice 10.00 internal.
        QCOMPARE(p.CostGrid->item(2, 4)->text(), QString("2 020.00"));
        // Rows 0 to 11 are the months, so the sum is row 12.
        QCOMPARE(p.CostGrid->item(12, 0)->text(), QString("SUM"));
        QCOMPARE(p.CostGrid->item(12, 4)->text(), QString("2 200.00"));

        const QString path = m_base.filePath("pareto.csv");
        // Must be set before the export is triggered, because the file dialog runs inside
        // trigger(). "fileNameEdit" is the name field of Qt's own file dialog; returning false
        // leaves a window without it unhandled.
        m_onModal = [&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            auto *name = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
            if (!name)
                return false;
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        };
        m_form->EksporterPareto1->trigger();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Lines end in CR LF, so splitting at the line feed leaves the CR on each one.
        QCOMPARE(lines.at(1), QByteArray("Kode,Tekst,Antall,Netto kostnad,Kumulativ %\r"));
        QCOMPARE(lines.at(2), QByteArray("LEV,Leverandør,5,2200.00,100.0\r"));
        QCOMPARE(lines.at(5), QByteArray("Januar,150.00,30.00,0.00,180.00\r"));
        QCOMPARE(lines.at(17), QByteArray("SUM,2150.00,50.00,0.00,2200.00\r"));
    }
};

QTEST_MAIN(ParetoViewTest)
#include "wtest_paretoview.moc"
