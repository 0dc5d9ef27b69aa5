// What the bound grid reads from the database: a screen after the rows are laid out anew
// costs about a screen of rows, and scrolling through the table reads each row about once.
#include "boundfixture.h"
#include "dbgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Grid {
    explicit Grid(BoundDb &db)
    {
        grid.SetDataSource(&db.complaintSource);
        grid.SetColumns({{QStringLiteral("id"), QString(), 56, {}}, {QStringLiteral("kunde"), QString(), 150, {}}});
        grid.resize(400, 30 * grid.verticalHeader()->defaultSectionSize());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }
    int visibleRows() const
    {
        const int last = grid.rowAt(grid.viewport()->height() - 1);
        return (last < 0 ? grid.model()->rowCount() - 1 : last) - grid.rowAt(0) + 1;
    }
    DBGrid grid;
};

} // namespace

class GridReadsTest : public QObject {
    Q_OBJECT
private slots:
    void aScreenAfterALayoutChangeReadsAboutAScreen_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::newRow("a filter on") << QStringLiteral("aktiv=1") << 1000;
        QTest::newRow("the filter off") << QString() << 4000;
    }
    void aScreenAfterALayoutChangeReadsAboutAScreen()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        BoundDb db(4000);
        QVERIFY(db.ok);
        Grid g(db);
        // Start from the other state, so that every case is a change.
        QVERIFY(db.complaint->SetFilter(QStringLiteral("aktiv=1")));
        QVERIFY(db.complaint->SetFiltered(filter.isEmpty()));
        g.grid.viewport()->repaint();
        const int shown = g.visibleRows();
        QVERIFY2(shown >= 20, qPrintable(QString::number(shown)));

        const qint64 before = db.engine.rowsRead();
        QVERIFY(db.complaint->SetFiltered(!filter.isEmpty()));
        g.grid.viewport()->repaint();
        QCOMPARE(g.grid.model()->rowCount(), rows);
        QCOMPARE(g.grid.model()->index(0, 0).data().toString(), QStringLiteral("1"));
        const qint64 read = db.engine.rowsRead() - before;
        // The count, the cursor's record and the rows on the screen, with a margin below it.
        QVERIFY2(read <= 2 * shown, qPrintable(QStringLiteral("%1 rows read for %2 shown").arg(read).arg(shown)));
    }

    void aSortOrASearchOverTheSameRecordsShowsThemWithoutRebuildingTheRows()
    {
        // A reset makes the views rebuild an entry for each row, which at a million rows costs
        // more than the reads: the same number of rows in another order, or the cursor moved
        // while the controls were still, keeps the rows and shows what the new order holds.
        BoundDb db(400);
        QVERIFY(db.ok);
        Grid g(db);
        QVERIFY(db.complaint->AddIndex(QStringLiteral("kunde"), QStringLiteral("kunde")));
        QVERIFY(db.complaint->SetRecNo(37));
        g.grid.viewport()->repaint();
        QSignalSpy resets(g.grid.model(), &QAbstractItemModel::modelReset);

        // The vertical header walks every row it is told of; only the indicator's rows change.
        QSignalSpy headers(g.grid.model(), &QAbstractItemModel::headerDataChanged);

        QVERIFY(db.complaint->SetIndexName(QStringLiteral("kunde")));
        g.grid.viewport()->repaint();
        QCOMPARE(resets.count(), 0);
        for (const QList<QVariant> &h : headers)
            if (h.at(0).value<Qt::Orientation>() == Qt::Vertical)
                QVERIFY2(h.at(2).toInt() - h.at(1).toInt() < 2, qPrintable(QStringLiteral("rows %1..%2").arg(h.at(1).toInt()).arg(h.at(2).toInt())));
        QCOMPARE(g.grid.model()->rowCount(), 400);
        // Customers 1..5 in turn: "Firma 2" holds 2, 7, 12, ..., after the 80 of "Firma 1".
        const int row = 80 + (37 - 2) / 5;
        QCOMPARE(db.complaint->RecNo(), row + 1);
        for (int r : {row - 1, row, row + 1})
            QCOMPARE(g.grid.model()->index(r, 0).data().toString(), QString::number(2 + 5 * (r - 80)));
        QCOMPARE(g.grid.model()->index(0, 1).data().toString(), QStringLiteral("Firma 1"));
        // The indicator moved with the record, from row 36 where it stood.
        QCOMPARE(g.grid.model()->headerData(row, Qt::Vertical).toString(), QString(QChar(0x25B6)));
        QCOMPARE(g.grid.model()->headerData(36, Qt::Vertical).toString(), QString());
        bool toldOld = false, toldNew = false;
        for (const QList<QVariant> &h : headers) {
            if (h.at(0).value<Qt::Orientation>() != Qt::Vertical)
                continue;
            toldOld = toldOld || (h.at(1).toInt() <= 36 && 36 <= h.at(2).toInt());
            toldNew = toldNew || (h.at(1).toInt() <= row && row <= h.at(2).toInt());
        }
        QVERIFY(toldOld && toldNew);

        db.complaint->DisableControls();
        QVERIFY(db.complaint->SetRecNo(390));
        db.complaint->EnableControls();
        g.grid.viewport()->repaint();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(g.grid.currentIndex().row(), 389);
        QCOMPARE(g.grid.model()->index(389, 1).data().toString(), QStringLiteral("Firma 5"));

        // A filter with another number of records is laid out anew.
        QVERIFY(db.complaint->SetFilter(QStringLiteral("aktiv=1")));
        QVERIFY(db.complaint->SetFiltered(true));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(g.grid.model()->rowCount(), 100);
    }

    void theLastScreenIsOneReadAndEveryRowIsInItsPlace_data()
    {
        // Row counts on and beside the page size, and one whose halves split inside a page.
        QTest::addColumn<int>("rows");
        for (int n : {31, 64, 65, 200, 417, 1000})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void theLastScreenIsOneReadAndEveryRowIsInItsPlace()
    {
        QFETCH(int, rows);
        BoundDb db(rows);
        QVERIFY(db.ok);
        Grid g(db);
        g.grid.viewport()->repaint();
        const qint64 before = db.engine.rowsRead();
        db.complaint->Last();
        g.grid.viewport()->repaint();
        const qint64 read = db.engine.rowsRead() - before;
        const int shown = g.visibleRows();
        QCOMPARE(g.grid.currentIndex().row(), rows - 1);
        // The cursor's record and the screen above it, not the parts of two pages.
        QVERIFY2(read <= qMax(shown, DBGridModel::PageRows) + 2,
                 qPrintable(QStringLiteral("%1 rows read for %2 shown").arg(read).arg(shown)));
        // Every row, read in pages from both ends, in the cursor's order.
        for (int r = rows - 1; r >= 0; --r)
            QCOMPARE(g.grid.model()->index(r, 0).data().toString(), QString::number(r + 1));
        for (int r = 0; r < rows; ++r)
            QCOMPARE(g.grid.GridModel()->RowValue(r, QStringLiteral("kunde")).toString(), db.stored(r + 1, QStringLiteral("kunde")).toString());
    }

    void theTitleRowFollowsItsTitlesAndFontWhileTheRowsMove()
    {
        BoundDb db(300);
        QVERIFY(db.ok);
        Grid g(db);
        QHeaderView *h = g.grid.horizontalHeader();
        const int one = h->height();
        QVERIFY(one > 0);
        // The view lays itself out at every move; the titles keep their height meanwhile.
        db.complaint->Last();
        QVERIFY(db.complaint->SetRecNo(150));
        QApplication::processEvents();
        QCOMPARE(h->height(), one);
        // Other titles, then a larger font.
        g.grid.SetColumns({{QStringLiteral("kunde"), QStringLiteral("Kunden"), 150, {}}});
        QApplication::processEvents();
        QCOMPARE(h->height(), one);
        QCOMPARE(g.grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kunden"));
        QFont big = g.grid.font();
        big.setPointSizeF(big.pointSizeF() * 2);
        g.grid.setFont(big);
        QApplication::processEvents();
        QVERIFY2(h->height() > one, qPrintable(QStringLiteral("%1, was %2").arg(h->height()).arg(one)));
    }

    void scrollingThroughTheTableReadsEachRowAboutOnce()
    {
        BoundDb db(3000);
        QVERIFY(db.ok);
        Grid g(db);
        QScrollBar *bar = g.grid.verticalScrollBar();
        const qint64 before = db.engine.rowsRead();
        for (int v = bar->minimum(); v < bar->maximum(); v += qMax(1, bar->pageStep())) {
            bar->setValue(v);
            g.grid.viewport()->repaint();
        }
        bar->setValue(bar->maximum());
        g.grid.viewport()->repaint();
        QCOMPARE(g.grid.model()->index(2999, 0).data().toString(), QStringLiteral("3000"));
        const qint64 read = db.engine.rowsRead() - before;
        QVERIFY2(read >= 3000 - 2 * g.visibleRows() && read <= 3000 * 3 / 2, qPrintable(QString::number(read)));
    }
};

QTEST_MAIN(GridReadsTest)
#include "wtest_gridreads.moc"
