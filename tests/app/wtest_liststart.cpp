// The list as it opens on a register: the records are counted once, under the filter the list
// shows, not first under the standing filter it replaces at once; and a register made before
// the list's own indexes gets them under the progress window, where Esc stops and the next
// start goes on.
#include "complaintwindowtest.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "treklamasjonform.h"
#include "tvisprosessform.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

#include <memory>

class ListStartTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklamasjonform> m_list;
    QStringList m_counts;   // the complaint counts the engine ran, parameters in place

    static int traced(unsigned, void *self, void *stmt, void *)
    {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        const QString text = QString::fromUtf8(sql ? sql : "");
        sqlite3_free(sql);
        if (text.startsWith(QLatin1String("SELECT COUNT(*) FROM \"reklamasjon\"")))
            static_cast<ListStartTest *>(self)->m_counts << text;
        return 0;
    }

    // complaints records, aktiv 1, 3, 5, 10 in turn, in a register whose complaint table has
    // the layout's indexes, or (old) only those a register had before the list's own.
    void makeRegister(int complaints, bool old)
    {
        openRegister();
        TableDef def = rekl().Def();
        if (old) {
            def.indexes.clear();
            QVERIFY(m_engine->ensureTable(def));
            QVERIFY(m_engine->addIndex(def.tableName, def, rekl().Def().indexes.first()));
        } else {
            QVERIFY(m_engine->ensureTable(def));
        }
        QVERIFY(m_engine->begin());
        static const int codes[] = {1, 3, 5, 10};
        for (int i = 1; i <= complaints; ++i)
            QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv) VALUES (?, ?)", {i, codes[(i - 1) % 4]}));
        QVERIFY(m_engine->commit());
    }

    void showList()
    {
        m_list = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
        QVERIFY(rekl().Active());
    }

    int missingIndexes()
    {
        QList<IndexDef> missing;
        return m_engine->missingLaterIndexes(rekl().Def(), missing) ? int(missing.size()) : -1;
    }

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }

    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        m_list.reset();
        closeRegister();
        m_counts.clear();
    }

    void theListCountsOnceUnderTheFilterItShows_data()
    {
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("opened by the list") << false;
        QTest::newRow("opened by the data module") << true;
    }
    void theListCountsOnceUnderTheFilterItShows()
    {
        QFETCH(bool, openedBefore);
        makeRegister(400, false);
        if (openedBefore)
            QVERIFY(rekl().Open());   // as the table groups open it at start, on its last record
        sqlite3_trace_v2(m_engine->handle(), SQLITE_TRACE_STMT, &ListStartTest::traced, this);
        showList();
        m_list->DBGrid->viewport()->repaint();
        sqlite3_trace_v2(m_engine->handle(), 0, nullptr, nullptr);
        QCOMPARE(m_counts, QStringList{"SELECT COUNT(*) FROM \"reklamasjon\" WHERE (\"aktiv\" < 5)"});
        QCOMPARE(m_list->StatusPanel[0]->text(), QStringLiteral("200 poster"));
        QCOMPARE(m_list->DBGrid->model()->rowCount(), 200);
        QCOMPARE(m_list->DBGrid->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    }

    void anOldRegisterGetsTheListsIndexesOnceEscStopsAndTheNextStartGoesOn()
    {
        makeRegister(3000, true);
        QVERIFY(missingIndexes() > 1);
        const int all = missingIndexes();
        // Esc as soon as the progress window asks whether to go on.
        QString caption;
        std::function<void()> pressEsc = [&] {
            if (!VisProsessForm) {
                QTimer::singleShot(0, pressEsc);
                return;
            }
            caption = VisProsessForm->windowTitle();
            QTest::keyClick(VisProsessForm, Qt::Key_Escape);
        };
        QTimer::singleShot(0, pressEsc);
        showList();
        QCOMPARE(caption, QStringLiteral("Bygger indekser, vent ......"));
        QVERIFY(!VisProsessForm);
        QCOMPARE(missingIndexes(), all);
        // Without them the list is as right.
        QCOMPARE(m_list->StatusPanel[0]->text(), QStringLiteral("1500 poster"));

        // The next start builds them all.
        m_list.reset();
        rekl().Close();
        caption.clear();
        showList();
        QCOMPARE(missingIndexes(), 0);
        QCOMPARE(m_list->StatusPanel[0]->text(), QStringLiteral("1500 poster"));
        // One unique index on the number, which still refuses a second 7.
        QVERIFY(!m_engine->exec("INSERT INTO reklamasjon (id, aktiv) VALUES (7, 1)"));
    }
};

QTEST_MAIN(ListStartTest)
#include "wtest_liststart.moc"
