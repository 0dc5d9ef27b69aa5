// The bound grid on a real SQLite table: rows read by position in pages, the cursor and the
// grid following each other, editing in place, Tab, inserting and the untouched new record,
// row colours and the selected cell's background, title clicks.
#include "boundcontrols.h"
#include "boundfixture.h"
#include "dbedit.h"
#include "dbgrid.h"
#include "modalwatch.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// A window with the grid over the complaints and a plain field to move the focus to.
struct GridWindow {
    // A test that gives no columns gets four, which the tests address by position: 0 id, 1 kunde,
    // 2 ordrenr, 3 leverandor. The window is shown and exposed before the grid gets the focus,
    // because cell positions and key events need a visible window.
    explicit GridWindow(BoundDb &db, QList<DBGridColumn> columns = {})
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new DBGrid(&window);
        other = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->SetDataSource(&db.complaintSource);
        if (columns.isEmpty())
            columns = {{QStringLiteral("id"), QString(), 56, {}},
                       {QStringLiteral("kunde"), QString(), 150, {}},
                       {QStringLiteral("ordrenr"), QString(), 80, Qt::AlignLeft},
                       {QStringLiteral("leverandor"), QStringLiteral("leverandør"), -1, {}}};
        grid->SetColumns(columns);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        grid->setFocus();
    }
    // Centre of a cell.
    QPoint cell(int row, int column) const
    {
        const QModelIndex i = grid->model()->index(row, column);
        // visualRect depends on the scroll position, so the cell is brought into view first.
        // Asking for a cell can therefore scroll the grid.
        grid->scrollTo(i);
        return grid->visualRect(i).center();
    }
    void click(int row, int column) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(row, column)); }
    QString text(int row, int column) const { return grid->model()->index(row, column).data().toString(); }

    ModalWatch watch;   // an unexpected error window is closed and counted, never left to hang
    QWidget window;
    DBGrid *grid = nullptr;
    QLineEdit *other = nullptr;
};

// Types as a user does: each key goes to whatever has the focus (the grid, then its editor).
void type(const QString &text)
{
    // The focus widget is looked up again for each character: the first key opens a cell editor
    // that takes the focus, and the rest must go there and not to the grid. Something must have
    // the focus when this is called.
    for (QChar c : text)
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

// The colour most pixels of a rectangle have.
QColor mostCommon(const QImage &img, const QRect &r)
{
    // Counts each colour, with both edges included since QRect's right and bottom lie inside the
    // rectangle. Starting from -1 lets the first colour win at once; an empty rectangle gives
    // black.
    QHash<QRgb, int> n;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            ++n[img.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = n.begin(); it != n.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor(best);
}

int currentId(BoundDb &db)
{
    // Reads the table's cursor, not the grid's. The fixture's ids run from 1 in table order, so an
    // unfiltered grid should stand on row id - 1.
    return int(db.complaint->FieldByName(QStringLiteral("id"))->AsInteger());
}

} // namespace

// Each test function builds its own BoundDb and window, so none depends on the rows, filter or
// options another one left.
class BoundGridTest : public QObject {
    Q_OBJECT
private slots:
    void readsPagesOnlyAndShowsEveryRowByPosition()
    {
        BoundDb db(5000);
        QVERIFY(db.ok);
        GridWindow w(db);
        QCOMPARE(w.grid->model()->rowCount(), 5000);
        // Rows anywhere in the table, in the table's order, without holding the table.
        for (int row : {0, 63, 64, 2500, 4998, 4999})
            QCOMPARE(w.text(row, 0), QString::number(row + 1));
        // Scrolling and painting make the grid fetch the last pages, and older ones have to give
        // way: the cache may hold 12 pages at most, however long the table is.
        w.grid->scrollToBottom();
        w.grid->viewport()->repaint();
        QCOMPARE(w.text(4999, 1), QStringLiteral("Firma 5"));
        QVERIFY2(w.grid->GridModel()->CachedRows() <= 12 * DBGridModel::PageRows,
                 qPrintable(QString::number(w.grid->GridModel()->CachedRows())));
        // Scrolling alone leaves the cursor where it was.
        QCOMPARE(currentId(db), 1);
        // Typing where nothing can be edited neither moves nor reads the table.
        w.grid->SetOptions(w.grid->GridOptions() & ~DBGrid::Editing);
        // Qt's item views take typed text as a search for a matching row. A search for "49" would
        // move the cursor and read through the table, so the cursor and the cache size are checked
        // afterwards.
        QTest::keyClicks(w.grid, QStringLiteral("49"));
        QCoreApplication::processEvents();
        QCOMPARE(currentId(db), 1);
        QVERIFY(w.grid->GridModel()->CachedRows() <= 12 * DBGridModel::PageRows);
        // A filter lays the rows out anew.
        QVERIFY(db.complaint->SetFilter(QStringLiteral("aktiv=10")) && db.complaint->SetFiltered(true));
        // Every fourth record has aktiv 10, so 5000 / 4 = 1250 rows remain, with ids from 4 to
        // 5000. Nothing cached for the unfiltered table may show up here.
        QCOMPARE(w.grid->model()->rowCount(), 1250);
        QCOMPARE(w.text(0, 0), QStringLiteral("4"));
        QCOMPARE(w.text(1249, 0), QStringLiteral("5000"));
    }

    void columnsTakeTitlesWidthsAndAlignment()
    {
        BoundDb db(3);
        QVERIFY(db.ok);
        GridWindow w(db);
        QHeaderView *h = w.grid->horizontalHeader();
        QCOMPARE(w.grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
        QCOMPARE(w.grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("leverandør"));
        QCOMPARE(h->sectionSize(0), 56);
        QCOMPARE(h->sectionSize(2), 80);
        // A column without a width gets the field's display width (50 characters here).
        QVERIFY(h->sectionSize(3) > 50 * w.grid->fontMetrics().horizontalAdvance(QLatin1Char('0')));
        // The mask removes the vertical part of the alignment, which could otherwise make the
        // comparisons below fail.
        auto align = [&](int col) {
            return w.grid->model()->index(0, col).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
        };
        QCOMPARE(align(0), Qt::AlignRight);   // a number by default
        QCOMPARE(align(1), Qt::AlignLeft);    // a text by default
        QCOMPARE(align(2), Qt::AlignLeft);    // a number told to sit left
        QCOMPARE(w.text(0, 2), QStringLiteral("10"));
        // Widths, also one the user changed, stay when the rows are laid out anew.
        h->resizeSection(1, 123);
        const int leverandor = h->sectionSize(3);
        QVERIFY(db.complaint->SetFilter(QStringLiteral("aktiv=1")) && db.complaint->SetFiltered(true));
        // Filter and refresh each lay the rows out again, and neither may put the widths back to
        // those in the column list, where column 1 has 150.
        QVERIFY(db.complaint->Refresh());
        QCOMPARE(w.grid->model()->rowCount(), 1);
        QCOMPARE(h->sectionSize(0), 56);
        QCOMPARE(h->sectionSize(1), 123);
        QCOMPARE(h->sectionSize(3), leverandor);
    }

    void linesBetweenRowsOrColumnsAlone_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("rowLine");
        QTest::addColumn<bool>("colLine");
        QTest::newRow("rows") << int(DBGrid::RowLines) << true << false;
        QTest::newRow("columns") << int(DBGrid::ColLines) << false << true;
        QTest::newRow("none") << 0 << false << false;
    }
    void linesBetweenRowsOrColumnsAlone()
    {
        QFETCH(int, options);
        QFETCH(bool, rowLine);
        QFETCH(bool, colLine);
        BoundDb db(3);
        QVERIFY(db.ok);
        GridWindow w(db);
        w.grid->SetOptions(DBGrid::Titles | DBGrid::Options(options));
        // Qt's own grid draws both directions at once, so it must be off for one direction to be
        // drawn alone. With it off, visualRect covers the whole section, and its bottom and right
        // edges are the pixels a line would take.
        QVERIFY(!w.grid->showGrid());
        const QRect r = w.grid->visualRect(w.grid->model()->index(1, 1));
        const QImage img = w.grid->viewport()->grab().toImage();
        QStyleOptionViewItem opt;
        // The style is asked for the same colour QTableView uses for its lines; it comes as a
        // plain int that holds an RGB value.
        const QColor line = QColor::fromRgb(uint(w.grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &opt, w.grid)));
        // One pixel is taken on the bottom edge and one on the right edge. Both keep away from the
        // corner, where a row line and a column line meet and one could be taken for the other.
        QCOMPARE(QColor(img.pixel(r.center().x() + 20, r.bottom())) == line, rowLine);
        QCOMPARE(QColor(img.pixel(r.right(), r.center().y() - 2)) == line, colLine);
    }

    void gridAndCursorFollowEachOther()
    {
        BoundDb db(300);
        QVERIFY(db.ok);
        GridWindow w(db);
        // A second control on the same data source shows whether a move in the grid reaches the
        // others too.
        DBEdit edit(&w.window);
        edit.SetDataSource(&db.complaintSource);
        edit.SetDataField(QStringLiteral("kunde"));

        w.click(7, 1);
        QCOMPARE(currentId(db), 8);
        QCOMPARE(edit.text(), QStringLiteral("Firma 3"));
        QCOMPARE(w.grid->currentIndex().row(), 7);
        QCOMPARE(w.grid->SelectedField()->FieldName(), QStringLiteral("kunde"));

        // An id of -1 marks a step whose target depends on how many rows fit in the window; there
        // only the agreement of grid and cursor is checked. Each step starts where the one before
        // ended, so the order counts: Down from 8 gives 9, two Ups give 7.
        struct Step { Qt::Key key; Qt::KeyboardModifiers mods; int id; };
        const Step steps[] = {
            {Qt::Key_Down, Qt::NoModifier, 9},
            {Qt::Key_Up, Qt::NoModifier, 8},
            {Qt::Key_Up, Qt::NoModifier, 7},
            {Qt::Key_End, Qt::ControlModifier, 300},
            {Qt::Key_Up, Qt::NoModifier, 299},
            {Qt::Key_Home, Qt::ControlModifier, 1},
            {Qt::Key_Up, Qt::NoModifier, 1},
            {Qt::Key_PageDown, Qt::NoModifier, -1},
        };
        for (const Step &s : steps) {
            QTest::keyClick(w.grid, s.key, s.mods);
            if (s.id > 0)
                QCOMPARE(currentId(db), s.id);
            QCOMPARE(w.grid->currentIndex().row(), currentId(db) - 1);
            QCOMPARE(w.grid->currentIndex().column(), 1);
        }
        QVERIFY(currentId(db) > 2);

        // Moves made elsewhere show in the grid, also far away.
        QVERIFY(db.complaint->SetRecNo(250));
        QCOMPARE(w.grid->currentIndex().row(), 249);
        QVERIFY(w.grid->visualRect(w.grid->currentIndex()).intersects(w.grid->viewport()->rect()));
        QVERIFY(db.complaint->Next());
        QCOMPARE(w.grid->currentIndex().row(), 250);
    }

    void editsInPlaceTabsOnAndPostsWhenMovingOn()
    {
        BoundDb db(10);
        QVERIFY(db.ok);
        GridWindow w(db);
        w.click(2, 1);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        // Typing opens the editor and puts the record into edit state at once.
        type(QStringLiteral("Ny kunde"));
        QCOMPARE(db.complaint->State(), TableState::Edit);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w.grid);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(w.grid->currentIndex().column(), 2);
        // Tab has handed the text to the field, but the record is not posted, so the table still
        // holds the old name.
        QCOMPARE(db.complaint->FieldByName(QStringLiteral("kunde"))->AsString(), QStringLiteral("Ny kunde"));
        QCOMPARE(db.stored(3, QStringLiteral("kunde")).toString(), QStringLiteral("Firma 3"));
        // Tab ended in the next cell's editor: a number this time.
        editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w.grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("77"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return is handed on by Qt's delegate through the event loop, so the field gets its value
        // a little later and is polled for.
        QTRY_COMPARE(db.complaint->FieldByName(QStringLiteral("ordrenr"))->AsFloat(), 77.0);
        // Moving to another record posts the edit.
        QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        QCOMPARE(currentId(db), 4);
        QCOMPARE(db.stored(3, QStringLiteral("kunde")).toString(), QStringLiteral("Ny kunde"));
        QCOMPARE(db.stored(3, QStringLiteral("ordrenr")).toDouble(), 77.0);
        QCOMPARE(w.text(2, 1), QStringLiteral("Ny kunde"));
        // Esc gives up an edit.
        QTest::keyClick(w.grid, Qt::Key_Left);
        type(QStringLiteral("X"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(db.complaint->FieldByName(QStringLiteral("kunde"))->AsString(), QStringLiteral("X"));
        // Return has closed the editor and left the record in edit state, so this Esc reaches the
        // grid itself, where it cancels the whole record and not just an open cell.
        QTest::keyClick(w.grid, Qt::Key_Escape);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        QCOMPARE(w.text(3, 1), QStringLiteral("Firma 4"));
        QVERIFY(w.watch.errors.isEmpty());
    }

    void refusedValueIsReportedAndNotStored()
    {
        BoundDb db(3);
        QVERIFY(db.ok);
        GridWindow w(db);
        w.click(0, 2);
        // A word in a number field: the failed conversion is reported once the editor hands it
        // over, and the record is left to the test to cancel.
        type(QStringLiteral("tolv"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(w.watch.errors.size(), 1);
        QVERIFY(db.complaint->Cancel());
        QCOMPARE(db.stored(1, QStringLiteral("ordrenr")).toDouble(), 10.0);
    }

    void aRefusedDateStaysInTheCellToBePutRight()
    {
        BoundDb db(3);
        QVERIFY(db.ok);
        GridWindow w(db, {{QStringLiteral("id"), QString(), 56, {}},
                          {QStringLiteral("varseldato"), QString(), 90, {}},
                          {QStringLiteral("kunde"), QString(), 150, {}}});
        w.click(0, 1);
        // Day and month are enough; the current year is filled in, so the expected dates are built
        // from today's year too.
        type(QStringLiteral("1.12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(db.complaint->FieldByName(QStringLiteral("varseldato"))->AsDateTime().date(),
                     QDate(QDate::currentDate().year(), 12, 1));
        QCOMPARE(w.watch.errors.size(), 0);

        // 31 April: reported, and the editor stays open on what was typed, whichever way the
        // user leaves it.
        const struct {
            const char *name;
            std::function<void(QWidget *)> leave;
        } ways[] = {
            {"Enter", [](QWidget *e) { QTest::keyClick(e, Qt::Key_Return); }},
            {"Tab", [](QWidget *e) { QTest::keyClick(e, Qt::Key_Tab); }},
            {"click elsewhere", [&w](QWidget *) { QTest::mouseClick(w.other, Qt::LeftButton); }},
        };
        int reported = 0;
        QLineEdit *editor = nullptr;
        for (const auto &way : ways) {
            // In the first round no editor is open and the first key opens one. From the second
            // on, the editor from the round before still holds the refused text, which is selected
            // so that typing replaces it.
            if (!editor) {
                type(QStringLiteral("31.4"));
            } else {
                editor->selectAll();
                QTest::keyClicks(editor, QStringLiteral("31.4"));
            }
            way.leave(QApplication::focusWidget());
            ++reported;
            // Exactly one more report per way: a commit tried twice, say on Tab and again on the
            // loss of focus, would show up here.
            QTRY_VERIFY2(w.watch.errors.size() == reported, way.name);
            QCOMPARE(w.watch.errors.last().heading, QStringLiteral("'31.4' er ikke en gyldig dato"));
            // The error window may have taken the activation, so the window is activated again
            // before asking where the focus is.
            w.window.activateWindow();
            QTRY_VERIFY2(qobject_cast<QLineEdit *>(QApplication::focusWidget())
                             && QApplication::focusWidget() != w.other, way.name);
            editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY2(editor->text() == QStringLiteral("31.4"), way.name);
            QCOMPARE(w.grid->currentIndex().column(), 1);
            QCOMPARE(db.complaint->FieldByName(QStringLiteral("varseldato"))->AsDateTime().date(),
                     QDate(QDate::currentDate().year(), 12, 1));
        }
        // Put right, it goes in and the record can be posted.
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_Right);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, QStringLiteral("0"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(db.complaint->FieldByName(QStringLiteral("varseldato"))->AsDateTime().date(),
                     QDate(QDate::currentDate().year(), 4, 30));
        QVERIFY(db.complaint->Post());
        QCOMPARE(w.watch.errors.size(), reported);
    }

    void aNewRecordTypedIntoInAnotherWindowIsNotTakenForUntouched()
    {
        // The record window's fields write their text when they are left or before a post;
        // leaving the grid for the search field must count what they still hold.
        BoundDb db(5);
        QVERIFY(db.ok);
        GridWindow w(db);
        w.click(2, 1);
        QTest::keyClick(w.grid, Qt::Key_Insert);
        QCOMPARE(db.complaint->State(), TableState::Insert);
        QWidget record;
        auto *edit = new DBEdit(&record);
        edit->SetDataSource(&db.complaintSource);
        edit->SetDataField(QStringLiteral("kunde"));
        record.show();
        QVERIFY(QTest::qWaitForWindowExposed(&record));
        record.activateWindow();
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, QStringLiteral("Ny kunde"));
        w.window.activateWindow();
        w.grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.grid);
        // Leaving the grid for a field of its own window is the moment at which an untouched new
        // record is cancelled. The state must still be insert, since the name typed in the other
        // window counts.
        QTest::mouseClick(w.other, Qt::LeftButton);
        QCOMPARE(db.complaint->State(), TableState::Insert);
        QCOMPARE(db.complaint->FieldByName(QStringLiteral("kunde"))->AsString(), QStringLiteral("Ny kunde"));
    }

    void untouchedNewRecordIsCancelledWhenTheGridIsLeft()
    {
        BoundDb db(5);
        QVERIFY(db.ok);
        GridWindow w(db);
        w.click(2, 1);
        QTest::keyClick(w.grid, Qt::Key_Insert);
        QCOMPARE(db.complaint->State(), TableState::Insert);
        QCOMPARE(w.grid->model()->rowCount(), 6);
        QCOMPARE(w.grid->currentIndex().row(), 2);
        QVERIFY(w.grid->GridModel()->IsInsertRow(2));
        QCOMPARE(w.text(3, 0), QStringLiteral("3"));   // the record that was current moved down
        // Another window taking the focus (the record window opened on the new record) does
        // not count as leaving the grid.
        QLineEdit elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        elsewhere.activateWindow();
        elsewhere.setFocus();
        // Waited for, because the change of focus is the very event tested: it must have happened
        // before the state is read.
        QTRY_COMPARE(QApplication::focusWidget(), &elsewhere);
        QCOMPARE(db.complaint->State(), TableState::Insert);
        w.window.activateWindow();
        w.grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.grid);
        // The same window this time, so the grid counts as left and the empty record goes, without
        // having been stored.
        QTest::mouseClick(w.other, Qt::LeftButton);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        QCOMPARE(w.grid->model()->rowCount(), 5);
        QCOMPARE(db.storedCount(), 5);

        // A new record with something typed in it stays, and is posted by the next move.
        w.grid->setFocus();
        QTest::keyClick(w.grid, Qt::Key_Insert);
        type(QStringLiteral("Helt ny"));
        // Return commits the typed text to the record before the grid is left; from then on the
        // record counts as touched.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(w.other, Qt::LeftButton);
        QCOMPARE(db.complaint->State(), TableState::Insert);
        w.grid->setFocus();
        // Up moves to another record, and the move posts the new one: 5 stored become 6.
        QTest::keyClick(w.grid, Qt::Key_Up);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        QCOMPARE(db.storedCount(), 6);
        QCOMPARE(w.grid->model()->rowCount(), 6);
    }

    void downOnTheLastRecordAppendsAndUpGivesItUp()
    {
        BoundDb db(4);
        QVERIFY(db.ok);
        GridWindow w(db);
        QTest::keyClick(w.grid, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(db.complaint->State(), TableState::Insert);
        QCOMPARE(w.grid->currentIndex().row(), 4);
        QTest::keyClick(w.grid, Qt::Key_Down);   // an untouched new record does not make another
        QCOMPARE(w.grid->model()->rowCount(), 5);
        QTest::keyClick(w.grid, Qt::Key_Up);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        QCOMPARE(w.grid->model()->rowCount(), 4);
        QCOMPARE(currentId(db), 4);
        // Without editing the grid only moves.
        w.grid->SetOptions(w.grid->GridOptions() & ~DBGrid::Editing);
        // Neither key may start a new record once the Editing option is off, and typing may not
        // put the current one into edit state.
        QTest::keyClick(w.grid, Qt::Key_Down);
        QTest::keyClick(w.grid, Qt::Key_Insert);
        QCOMPARE(db.complaint->State(), TableState::Browse);
        QTest::keyClicks(w.grid, QStringLiteral("x"));
        QCOMPARE(db.complaint->State(), TableState::Browse);
    }

    void rowColoursAndSelectedCellBackground()
    {
        BoundDb db(8);
        QVERIFY(db.ok);
        GridWindow w(db);
        const QColor blue(0, 0, 255), red(255, 0, 0), yellow(255, 255, 102);
        // Asked with the row's number, so the row's value is read by position and not from the
        // cursor. Rows with another aktiv value return early and keep both the normal text colour
        // and the system highlight.
        w.grid->SetCellStyleHook([&](int row, int, DBGridCellStyle &s) {
            const int aktiv = w.grid->RowValue(row, QStringLiteral("aktiv")).toInt();
            if (aktiv == 1)
                s.Font = blue;
            else if (aktiv == 10)
                s.Font = red;
            else
                return;
            s.SelectedBackground = yellow;
        });
        auto fg = [&](int row, int col) { return w.grid->model()->index(row, col).data(Qt::ForegroundRole).value<QColor>(); };
        QCOMPARE(fg(0, 1), blue);   // aktiv 1
        QCOMPARE(fg(3, 3), red);    // aktiv 10, every column alike
        QVERIFY(!w.grid->model()->index(1, 1).data(Qt::ForegroundRole).isValid());
        // Painted: the selected cell of a coloured row on light yellow, another row's on the
        // system highlight.
        w.click(3, 1);
        const QRect r = w.grid->visualRect(w.grid->model()->index(3, 1));
        QImage img = w.grid->viewport()->grab().toImage();
        QCOMPARE(mostCommon(img, r), yellow);
        // Looks for strongly red pixels, with a margin for the smoothed edges of the letters. The
        // yellow background also has red 255, but its green of 255 keeps it from matching.
        bool redText = false;
        for (int x = r.left(); x < r.right() && !redText; ++x)
            for (int y = r.top(); y < r.bottom() && !redText; ++y)
                redText = QColor(img.pixel(x, y)).red() > 200 && QColor(img.pixel(x, y)).green() < 80;
        QVERIFY(redText);
        w.click(1, 1);
        const QRect r1 = w.grid->visualRect(w.grid->model()->index(1, 1));
        img = w.grid->viewport()->grab().toImage();
        const QColor sys = w.grid->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor got = mostCommon(img, r1);
        // Adds up the differences of the three channels and lets up to 6 pass, so a slightly
        // shifted painted colour does not fail the test.
        QVERIFY2(qAbs(got.red() - sys.red()) + qAbs(got.green() - sys.green()) + qAbs(got.blue() - sys.blue()) <= 6,
                 qPrintable(got.name()));
    }

    void detailGridFollowsItsMasterAndShowsTheRecordState()
    {
        BoundDb db(1);
        QVERIFY(db.ok);
        TableDef def = *FindTableDef(QStringLiteral("KontaktTable"));
        Table contacts(def);
        contacts.SetEngine(&db.engine);
        // Set before opening, so the first read is already limited to the master's current
        // company.
        contacts.SetMasterSource(&db.firmaSource);
        QVERIFY(contacts.Open());
        DataSource contactSource(&contacts);
        // Two contacts for the first company, one for the second.
        for (const auto &[firm, name] : QList<QPair<int, QString>>{{0, "Ola"}, {0, "Kari"}, {1, "Per"}}) {
            // The new contact takes its company from the master's current record, so the master is
            // moved first: First for 0, First and Next for 1.
            QVERIFY(db.firma->First());
            if (firm == 1)
                QVERIFY(db.firma->Next());
            QVERIFY(contacts.Insert());
            QVERIFY(contacts.FieldByName(QStringLiteral("Kontakt"))->SetAsString(name));
            QVERIFY(contacts.Post());
        }
        QVERIFY(db.firma->First());
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Lives on the stack though the layout makes it a child of the window; being declared
        // later it is destroyed first and takes itself out of the parent.
        DBGrid grid;
        layout->addWidget(&grid);
        grid.SetDataSource(&contactSource);
        grid.SetColumns({{QStringLiteral("Kontakt")}, {QStringLiteral("Telefon")}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        grid.setFocus();
        QCOMPARE(grid.model()->rowCount(), 2);
        QVERIFY(db.firma->Next());
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("Per"));
        // The indicator column shows where the cursor is and what it is doing.
        auto indicator = [&](int row) { return grid.model()->headerData(row, Qt::Vertical).toString(); };
        QVERIFY(grid.verticalHeader()->isVisible());
        QCOMPARE(indicator(0), QString(QChar(0x25B6)));
        QTest::keyClick(&grid, Qt::Key_Insert);
        QCOMPARE(indicator(0), QStringLiteral("*"));
        // The first letter goes to the grid and opens the editor, the other two go to that editor.
        // Tab commits them and opens the next cell, Esc closes that editor without giving up the
        // record, and Down posts it.
        QTest::keyClicks(&grid, QStringLiteral("P"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("al"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(contacts.State(), TableState::Browse);
        QCOMPARE(grid.model()->rowCount(), 2);
        // The new contact took the company's number through the link.
        QVERIFY(db.firma->First());
        QVERIFY(db.firma->Next());
        QVERIFY(LocateRecord(contacts, QStringLiteral("Kontakt"), QStringLiteral("Pal")));
        QCOMPARE(contacts.FieldByName(QStringLiteral("Nr"))->AsInteger(), 12002);
        QVERIFY(contacts.Edit());
        QCOMPARE(indicator(grid.currentIndex().row()), QStringLiteral("I"));
        QVERIFY(contacts.Cancel());
    }

    void titleClickNamesTheField()
    {
        BoundDb db(3);
        QVERIFY(db.ok);
        GridWindow w(db);
        QList<QPair<int, QString>> clicks;
        QObject::connect(w.grid, &DBGrid::TitleClick, [&](int c, const QString &f) { clicks.append({c, f}); });
        QHeaderView *h = w.grid->horizontalHeader();
        // Ten pixels into the section keeps the press clear of the border, where it would start a
        // resize.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 10, h->height() / 2));
        QCOMPARE(clicks, (QList<QPair<int, QString>>{{3, QStringLiteral("leverandor")}}));
        QCOMPARE(currentId(db), 1);
        int dbl = 0;
        QObject::connect(w.grid, &DBGrid::DblClick, [&] { ++dbl; });
        QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, w.cell(1, 1));
        QCOMPARE(dbl, 1);
        // The double click moves the cursor to its row like a single one, but must not put the
        // record into edit state.
        QCOMPARE(currentId(db), 2);
        QCOMPARE(db.complaint->State(), TableState::Browse);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(BoundGridTest)
#include "wtest_boundgrid.moc"
