// The complaint list's grid on both engines. Sorting by a title click: the first click on a
// column without an index builds it under the progress window and leaves the user on the
// complaint they were on; the sorted column's title carries the sort indicator. Columns: a
// number column is as wide as the largest number it holds, the last column ends at the
// grid's edge, and the horizontal scroll bar shows only when the columns do not fit.
#include "tablebackends.h"
#include "dbgrid.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "treklamasjonform.h"
#include "tvisprosessform.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(tablebackends::Backend)

namespace {

// The progress windows shown, each with its caption and the last text painted in it.
struct ProgressWatch : QObject {
    QStringList shown;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!VisProsessForm)
            return false;
        if (e->type() == QEvent::Show && o == VisProsessForm.data())
            shown << VisProsessForm->windowTitle() + QStringLiteral(" | ");
        else if (e->type() == QEvent::Paint && o == VisProsessForm->VisLabel && !shown.isEmpty())
            shown.last() = VisProsessForm->windowTitle() + QStringLiteral(" | ") + VisProsessForm->VisLabel->text();
        return false;
    }
};

} // namespace

class ListGridTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    QString m_oldCwd;
    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<TDataFiler> m_df;
    std::unique_ptr<TReklamasjonform> m_form;

    Table &rekl() { return *m_df->ReklamasjonTable; }
    qint64 currentId() { return m_df->ReklamasjonTableid->AsInteger(); }
    DBGrid *grid() { return m_form->DBGrid; }
    QAbstractItemModel *model() { return grid()->model(); }

    int sectionOf(const QString &title)
    {
        for (int c = 0; c < model()->columnCount(); ++c)
            if (model()->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        return -1;
    }
    void clickTitle(const QString &title)
    {
        QHeaderView *header = grid()->horizontalHeader();
        const int section = sectionOf(title);
        QVERIFY2(section >= 0, qPrintable(title));
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // The header's own reaction to the click comes back through the event loop.
        QCoreApplication::processEvents();
    }
    int rowOfId(qint64 id)
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->data(model()->index(r, 0)).toString() == QString::number(id))
                return r;
        return -1;
    }
    // The column whose title shows the indicator, -1 for none; descending when it points down.
    QPair<int, bool> indicator()
    {
        QHeaderView *h = grid()->horizontalHeader();
        if (!h->isSortIndicatorShown())
            return {-1, false};
        return {h->sortIndicatorSection(), h->sortIndicatorOrder() == Qt::DescendingOrder};
    }

    void backends()
    {
        QTest::addColumn<tablebackends::Backend>("backend");
        QTest::newRow("SQLite") << tablebackends::Backend::SQLite;
        QTest::newRow("PostgreSQL") << tablebackends::Backend::PostgreSQL;
    }

    struct Row {
        int id, aktiv;
        const char *kunde, *leverandor;
        double ordrenr;
    };
    // The list on a register of these complaints; m_form stays empty when the case cannot run.
    void openList(tablebackends::Backend backend, const QList<Row> &rows)
    {
        m_db = std::make_unique<tablebackends::Database>(backend);
        std::string why;
        m_engine = m_db->connect(why);
        if (!m_engine) {
            if (backend == tablebackends::Backend::PostgreSQL && qgetenv("CI") != "true"
                && qEnvironmentVariableIsEmpty("RK_PG_HOST"))
                QSKIP("no PostgreSQL test server");
            QFAIL(why.c_str());
        }
        m_df = std::make_unique<TDataFiler>();
        m_df->SetEngineForAll(m_engine.get());
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        const SqlDialect &d = m_engine->dialect();
        for (const Row &r : rows)
            QVERIFY(m_engine->exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, ?)")
                                       .arg(d.quote("reklamasjon"), d.quote("id"), d.quote("aktiv"), d.quote("kunde"),
                                            d.quote("leverandor"), d.quote("ordrenr")),
                                   {r.id, r.aktiv, QString::fromUtf8(r.kunde), QString::fromUtf8(r.leverandor), r.ordrenr}));
        m_form = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_form->resize(TReklamasjonform::MaxClientWidth, 480);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(rekl().Active());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_base.isValid());
        qputenv("APPDATA", QFile::encodeName(m_base.path()));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_base.path());
        SettingsStartup(QStringList{"reklamasjon", "--user", "tester"});
    }

    void cleanupTestCase()
    {
        SettingsShutdown();
        QDir::setCurrent(m_oldCwd);
    }

    void cleanup()
    {
        m_form.reset();
        m_df.reset();
        m_engine.reset();
        m_db.reset();
    }

    void firstClickKeepsTheComplaintAndShowsProgressAndIndicator_data() { backends(); }
    void firstClickKeepsTheComplaintAndShowsProgressAndIndicator()
    {
        QFETCH(tablebackends::Backend, backend);
        openList(backend, {{1, 1, "Østby", "Moen", 1}, {2, 3, "Andersen", "Berg", 2}, {3, 1, "Zeta", "Ås", 3},
                           {4, 3, "Berg", "Lie", 4},   {5, 1, "Ås", "Dahl", 5},       {6, 3, "Dahl", "Aune", 6}});
        if (!m_form)
            return;
        // The table's own order: no column carries the indicator.
        QCOMPARE(indicator(), qMakePair(-1, false));

        ProgressWatch progress;
        qApp->installEventFilter(&progress);
        // The user is on complaint 3, chosen with a click.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(model()->index(rowOfId(3), 2)).center());
        QCOMPARE(currentId(), qint64(3));

        const int kunde = sectionOf("kunde");
        clickTitle("kunde");
        QVERIFY(rekl().HasIndex("kunde"));
        QCOMPARE(progress.shown, QStringList{"Bygger sorteringsindeks, vent ...... | Sorterer etter kunde"});
        QVERIFY(!VisProsessForm || !VisProsessForm->isVisible());
        QCOMPARE(currentId(), qint64(3));
        QCOMPARE(grid()->GridModel()->CurrentRow(), 3);   // Andersen, Berg, Dahl, Zeta
        QCOMPARE(grid()->currentIndex().row(), 3);
        QCOMPARE(indicator(), qMakePair(kunde, false));

        // A second click changes nothing: no build, ascending still.
        clickTitle("kunde");
        QCOMPARE(progress.shown.size(), 1);
        QCOMPARE(indicator(), qMakePair(kunde, false));
        QCOMPARE(currentId(), qint64(3));

        // Another column: built once, the indicator moves; a column with its index already
        // there switches without the window.
        clickTitle("leverandør");
        QCOMPARE(progress.shown.size(), 2);
        QCOMPARE(progress.shown.last(), QStringLiteral("Bygger sorteringsindeks, vent ...... | Sorterer etter leverandør"));
        QCOMPARE(currentId(), qint64(3));
        QCOMPARE(grid()->GridModel()->CurrentRow(), 5);   // Aune, Berg, Dahl, Lie, Moen, Ås
        QCOMPARE(indicator(), qMakePair(sectionOf("leverandør"), false));
        clickTitle("id");
        QCOMPARE(progress.shown.size(), 2);
        QCOMPARE(indicator(), qMakePair(0, false));
        QCOMPARE(currentId(), qint64(3));
        QCOMPARE(grid()->GridModel()->CurrentRow(), 2);
        qApp->removeEventFilter(&progress);
    }

    void columnsFitOrScroll_data() { backends(); }
    void columnsFitOrScroll()
    {
        QFETCH(tablebackends::Backend, backend);
        openList(backend, {{1, 1, "Berg", "Lie", 12}, {1234567, 3, "Dahl", "Moe", 4711}, {999, 1, "Ås", "Aune", 8}});
        if (!m_form)
            return;
        QHeaderView *h = grid()->horizontalHeader();
        const QFontMetrics fm(grid()->font());
        const int margins = 2 * (grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid()) + 1) + 1;
        // The seven-digit number is read whole; the column was designed for fewer.
        const int row = rowOfId(1234567);
        QVERIFY(row >= 0);
        // As the cell paints it: its text area is the cell less a text margin on each side.
        const int textArea = grid()->visualRect(model()->index(row, 0)).width() - margins + 1;
        QCOMPARE(model()->data(model()->index(row, 0)).toString(), QStringLiteral("1234567"));
        QCOMPARE(fm.elidedText(QStringLiteral("1234567"), Qt::ElideRight, textArea), QStringLiteral("1234567"));
        QVERIFY(h->sectionSize(0) >= 56);

        // The last sortable title whole, also once it carries the sort indicator (the
        // deadline after it is read from a table of its own and is not sorted by).
        const int last = model()->columnCount() - 1;
        const int handler = sectionOf("saksbehandler");
        QCOMPARE(handler, last - 1);
        clickTitle("saksbehandler");
        QCOMPARE(indicator(), qMakePair(handler, false));
        QVERIFY2(h->sectionSizeHint(handler) <= h->sectionSize(handler),
                 qPrintable(QStringLiteral("%1 > %2").arg(h->sectionSizeHint(handler)).arg(h->sectionSize(handler))));
        clickTitle("Frist");
        QCOMPARE(indicator(), qMakePair(handler, false));

        // Whether the columns fit decides the scroll bar: narrowed, as by a drag on the title's
        // edge, they fit and the last one reaches the grid's edge; widened again, the bar comes.
        auto total = [h] {
            int w = 0;
            for (int i = 0; i < h->count(); ++i)
                w += h->sectionSize(i);
            return w;
        };
        const int kunde = sectionOf("kunde");
        const int designed = h->sectionSize(kunde);
        for (const int width : {designed - 150, designed, designed - 150}) {
            h->resizeSection(kunde, width);
            QTRY_COMPARE(grid()->horizontalScrollBar()->isVisible(), total() > grid()->viewport()->width());
            if (!grid()->horizontalScrollBar()->isVisible())
                QCOMPARE(h->sectionViewportPosition(last) + h->sectionSize(last), grid()->viewport()->width());
            else
                QVERIFY(h->sectionSizeHint(last) <= h->sectionSize(last));
        }
        QVERIFY(!grid()->horizontalScrollBar()->isVisible());
        QVERIFY(h->sectionSize(last) > h->sectionSizeHint(last));
    }
};

QTEST_MAIN(ListGridTest)
#include "wtest_listgrid.moc"
