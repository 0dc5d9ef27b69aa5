// The list's category box beside the status filter, driven with clicks and keys: a category
// narrows the status entry's records through the same filter, "Ikke klassifisert" shows those
// without one, and "Alle kategorier" gives the status entry back as it was.
#include "complaintanalysis.h"
#include "complaintwindowtest.h"
#include "dbengine.h"
#include "tkategorifilter.h"
#include "treklamasjonform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

// Checks that the category box and the status box of the complaint list combine into one table
// filter. Before a case runs, init() fills a register with six records, two categories and four
// classifications and then shows the form. The case picks entries through choose() and compares
// the filter text, the record count and the status panel after each pick. cleanup() fails the case
// if a modal window turned up, then drops the form before the register is closed.
class CategoryFilterTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklamasjonform> m_form;

    void choose(QComboBox *box, const QString &text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        const int row = box->findText(text);
        QVERIFY2(row >= 0, qPrintable(text));
        // Home puts the popup on its first row whatever was chosen before, so the number of Down
        // presses equals the row found by text.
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
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        // 1-4 registered, 5-6 finished.
        for (int id = 1; id <= 6; ++id)
            QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv) VALUES (?, ?)", {id, id <= 4 ? 1 : 5}));
        ComplaintAnalysis a(*m_engine);
        QVERIFY(a.EnsureTables());
        QVERIFY(a.SaveCode(CodeList::Kategori, {"EMB", "Emballasje", true}));
        QVERIFY(a.SaveCode(CodeList::Kategori, {"O'K", "Med apostrof", true}));
        // Records 1, 2 and 5 get EMB, 3 gets O'K, while 4 and 6 stay without a category. Of the
        // four unfinished records that leaves two, one and one, the counts the case expects.
        for (int id : {1, 2, 5}) {
            ComplaintClassification c;
            c.kategori = "EMB";
            QVERIFY(a.Save(id, c));
        }
        ComplaintClassification q;
        q.kategori = "O'K";
        QVERIFY(a.Save(3, q));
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

    void aCategoryNarrowsTheStatusEntry()
    {
        QCOMPARE(m_form->ValgBox->currentText(), QString("Registrerte og under behandling"));
        QCOMPARE(rekl().RecordCount(), qint64(4));
        const struct {
            const char *category;
            const char *filter;
            qint64 count;
        } cases[] = {
            {"EMB – Emballasje", "(aktiv<5) AND kategori='EMB'", 2},
            {"O'K – Med apostrof", "(aktiv<5) AND kategori='O''K'", 1},
            {"Ikke klassifisert", "(aktiv<5) AND kategori=''", 1},
            {"Alle kategorier", "aktiv<5", 4},
        };
        for (const auto &c : cases) {
            choose(m_form->KategoriBox, QString::fromUtf8(c.category));
            QCOMPARE(rekl().Filter(), QString::fromUtf8(c.filter));
            QCOMPARE(rekl().RecordCount(), c.count);
            QCOMPARE(m_form->StatusPanel[0]->text(), QString("%1 poster").arg(c.count));
        }
        // With every status: the category alone.
        choose(m_form->KategoriBox, "EMB – Emballasje");
        choose(m_form->ValgBox, "Alle reklamasjoner");
        // The category outlives the change of status entry, and without a status condition there
        // are no brackets and no AND. Record 5 is finished, so it joins 1 and 2 here and makes
        // three.
        QCOMPARE(rekl().Filter(), QString("kategori='EMB'"));
        QVERIFY(rekl().Filtered());
        QCOMPARE(rekl().RecordCount(), qint64(3));
        choose(m_form->KategoriBox, "Alle kategorier");
        QVERIFY(!rekl().Filtered());
        QCOMPARE(rekl().RecordCount(), qint64(6));
    }
};

QTEST_MAIN(CategoryFilterTest)
#include "wtest_categoryfilter.moc"
