// The record window's classification, costs and similar-case line, driven with clicks and keys
// on a small SQLite register: a picked code and a typed amount are stored at once, bad amounts
// are refused and leave the stored value, the net cost follows, the similar-case line counts
// the other complaints of the last year and warns of a supplier's open complaints on one lot,
// and a deleted complaint takes its classification with it.
#include "complaintanalysis.h"
#include "complaintwindowtest.h"
#include "dbengine.h"
#include "settings.h"
#include "tdatafiler.h"
#include "trekldata.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

class AnalysisPanelTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<Trekldata> m_form;

    TAvvikAnalyse &panel() { return *m_form->Analyse; }

    void pageTo(int id)
    {
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        for (int i = 0; i < 20 && m_df->ReklamasjonTableid->AsInteger() != id; ++i)
            QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbNext), Qt::LeftButton);
        QCOMPARE(m_df->ReklamasjonTableid->AsInteger(), qint64(id));
    }

    void pick(QComboBox *box, const QString &code)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        const int row = box->findData(code);
        QVERIFY2(row >= 0, qPrintable(code));
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
    }

    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    ComplaintClassification stored(qint64 id)
    {
        ComplaintClassification c;
        ComplaintAnalysis a(*m_engine);
        a.Load(id, c);
        return c;
    }

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }

    void init()
    {
        openRegister();
        const QDate today = QDate::currentDate();
        const struct {
            int id, aktiv, daysAgo;
            const char *leverandor, *parti, *kunde;
        } rows[] = {
            {1, 1, 1, "Lev A", "L1", "Kunde 1"},  {2, 3, 10, "Lev A", "L1", "Kunde 2"},
            {3, 5, 20, "Lev A", "L1", "Kunde 1"}, {4, 1, 400, "Lev A", "L1", "Kunde 1"},
            {5, 1, 5, "Lev B", "L7", "Kunde 3"},
        };
        for (const auto &r : rows)
            put(rekl().Def(), {{"id", r.id}, {"aktiv", r.aktiv},
                               {"varseldato", QDateTime(today.addDays(-r.daysAgo), QTime(0, 0))},
                               {"leverandor", r.leverandor}, {"partinummer", r.parti}, {"kunde", r.kunde}});
        ComplaintAnalysis a(*m_engine);
        QVERIFY(a.EnsureTables());
        QVERIFY(a.SaveCode(CodeList::Kategori, {"EMB", "Emballasje", true}));
        QVERIFY(a.SaveCode(CodeList::Kategori, {"TRA", "Transport", true}));
        QVERIFY(a.SaveCode(CodeList::Kategori, {"OLD", "Gammel", false}));
        QVERIFY(a.SaveCode(CodeList::Arsak, {"LEV", "Leverandørfeil", true}));
        QVERIFY(rekl().Open());
        m_form = std::make_unique<Trekldata>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanup()
    {
        m_form.reset();
        closeRegister();
        QCOMPARE(takeModals(), QStringList());
    }

    void pickedCodesAndTypedAmountsAreStoredAtOnce()
    {
        pageTo(1);
        QVERIFY(panel().isEnabled());
        // The inactive code is not offered for a new pick.
        QCOMPARE(panel().cbKategori->findData("OLD"), -1);
        pick(panel().cbKategori, "TRA");
        pick(panel().cbArsak, "LEV");
        QCOMPARE(stored(1).kategori, QString("TRA"));
        QCOMPARE(stored(1).arsak, QString("LEV"));

        type(panel().eKreditert, "1 500,5");
        type(panel().eTimer, "250");
        type(panel().eGjenvunnet, "300.25");
        QCOMPARE(stored(1).kost, (ComplaintCosts{150050, 25000, 0, 0, 30025}));
        QCOMPARE(panel().eKreditert->text(), QString("1 500.50"));
        QCOMPARE(panel().lNetto->text(), QString("1 450.25"));

        // Refused amounts stay for the user to mend and change nothing stored.
        const struct {
            const char *text;
            const char *why;
        } bad[] = {{"12,345", "to desimaler"}, {"12kr", "Ugyldig"}, {"-4", "negativt"}};
        for (const auto &b : bad) {
            type(panel().eTimer, b.text);
            QVERIFY2(panel().lMelding->isVisible(), b.text);
            QVERIFY2(panel().lMelding->text().contains(QString::fromUtf8(b.why)), qPrintable(panel().lMelding->text()));
            QCOMPARE(panel().eTimer->text(), QString::fromUtf8(b.text));
            QCOMPARE(stored(1).kost.timer, Ore(25000));
        }
        type(panel().eTimer, "");
        QVERIFY(!panel().lMelding->isVisible());
        QCOMPARE(stored(1).kost.timer, Ore(0));

        // Another complaint shows its own (none); coming back shows the stored ones.
        pageTo(2);
        QCOMPARE(panel().eKreditert->text(), QString());
        QCOMPARE(panel().cbKategori->currentData().toString(), QString());
        pageTo(1);
        QCOMPARE(panel().cbKategori->currentData().toString(), QString("TRA"));
        QCOMPARE(panel().lNetto->text(), QString("1 200.25"));

        // A code deleted on another desk in the meantime is refused, and the box goes back.
        pageTo(2);
        QVERIFY(m_engine->exec("DELETE FROM reklkode WHERE kode = 'EMB'"));
        pick(panel().cbKategori, "EMB");
        QVERIFY(panel().lMelding->isVisible());
        QCOMPARE(stored(2).kategori, QString());
        QCOMPARE(panel().cbKategori->currentData().toString(), QString());

        // Deleting the complaint removes its classification: the number may come again.
        WriteSetting("Bekreft_Slett", "Nei");
        pageTo(1);
        QVERIFY(rekl().Delete());
        bool found = true;
        ComplaintClassification gone;
        ComplaintAnalysis a(*m_engine);
        QVERIFY(a.Load(1, gone, &found));
        QVERIFY(!found);
    }

    void similarCasesShowAsALineThatOpensTheirList()
    {
        using By = ComplaintAnalysis::SimilarBy;
        pageTo(1);
        // 2 and 3 share lot and supplier within the year; 4 is too old; 2 is open.
        QCOMPARE(panel().SimilarShown(By::Parti).antall, qint64(2));
        QCOMPARE(panel().SimilarShown(By::Parti).apne, qint64(1));
        QCOMPARE(panel().SimilarShown(By::LeverandorParti).apne, qint64(1));
        QCOMPARE(panel().SimilarShown(By::Kunde).antall, qint64(1));
        QVERIFY2(panel().lLike->text().contains("Mulig partifeil"), qPrintable(panel().lLike->text()));
        QVERIFY(panel().lLike->text().contains("samme parti: 2</a> (1 åpent)"));

        // The lot typed anew on the complaint changes the line at once.
        m_form->DBEdit9->setFocus();
        QTest::keyClick(m_form->DBEdit9, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m_form->DBEdit9, "L7");
        QTest::keyClick(m_form->DBEdit9, Qt::Key_Tab);
        QCOMPARE(m_df->ReklamasjonTablepartinummer->AsString(), QString("L7"));
        QCOMPARE(panel().SimilarShown(By::Parti).antall, qint64(1));
        QCOMPARE(panel().SimilarShown(By::LeverandorParti).antall, qint64(0));
        QVERIFY(!panel().lLike->text().contains("Mulig partifeil"));
        QVERIFY(rekl().Cancel());

        // The link opens the list of them, open ones first.
        QCOMPARE(m_df->ReklamasjonTablepartinummer->AsString(), QString("L1"));
        panel().LikeLinkActivated("parti");
        QTableWidget *grid = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "LikeAvvikForm" && w->isVisible())
                    grid = w->findChild<QTableWidget *>("LikeGrid");
            return grid != nullptr;
        }));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QString("2"));
        QCOMPARE(grid->item(0, 2)->text(), QString("Under behandling"));
        QCOMPARE(grid->item(1, 0)->text(), QString("3"));
        grid->window()->close();
    }
};

QTEST_MAIN(AnalysisPanelTest)
#include "wtest_avvikanalyse.moc"
