// The complaint list in the main window, driven with clicks and keys on a small SQLite register:
// the status filter's entries and counts, the colours by status (from the model and from the
// painted grid), sorting by a title click, the text and number searches, the record window's
// hooks and the export through the save dialog.
#include "complaintstatus.h"
#include "dbgrid.h"
#include "dbnavigator.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "textindex.h"
#include "treklamasjonform.h"
#include "tvisprosessform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Drives the complaint list as a user would and compares what the table, the grid and the status
// bar then show. The rows declared here are written to a new SQLite file before each case, and the
// form is opened on top of them, so a case may change the data freely. Small helpers turn entries,
// titles and ids into clicks and keys, and read the grid back as text. A timer watches for modal
// windows during the whole run: a case can answer one through a callback, and one left unanswered
// is closed and fails the case in cleanup().
struct Complaint {
    int id;
    int aktiv;
    const char *kunde;
    // An empty text here and in the invoice number is stored as NULL by init(), not as an empty
    // string.
    const char *tiltak;
    const char *fakturanr;
};

// Stored in this order (the list's order until a title is clicked).
const Complaint kComplaints[] = {
    {1, 1, "Berg Elektro", "", ""},
    {2, 3, "Zeta Rør", "Sendt til Østlandet", ""},
    {3, 5, "Ødegård Bygg", "østlandet igjen", ""},
    {4, 10, "Æbler og Co", "", ""},
    {5, 100, "Åsheim AS", "", ""},
    {123, 1, "Dahl", "", ""},
    {6, 1, "Østlandet Trelast", "", ""},
    {7, 3, "Haugen", "Møte på Østlandet", ""},
    {8, 2, "Lie", "", ""},
    {9, 5, "Nygård", "", "123"},
    {10, 3, "Andersen", "", ""},
};

} // namespace

class ComplaintListTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    QString m_oldCwd;
    // These four build on one another in the order declared: the file's directory, the engine that
    // opens it, the tables that use the engine, and the form that shows the tables. init() creates
    // them in this order and cleanup() releases them in the reverse one.
    std::unique_ptr<QTemporaryDir> m_dbDir;
    std::unique_ptr<SqliteEngine> m_engine;
    std::unique_ptr<TDataFiler> m_df;
    std::unique_ptr<TReklamasjonform> m_form;
    // Modal windows nobody expected, with their texts; closed so that a fault fails the test
    // instead of leaving it waiting. A case that expects one sets m_onModal.
    QStringList m_modals;
    // Returns true when it has dealt with the window. On false the guard notes the window's texts
    // and closes it, which makes cleanup() fail the case.
    std::function<bool(QWidget *)> m_onModal;
    QTimer m_modalGuard;

    Table &rekl() { return *m_df->ReklamasjonTable; }
    qint64 currentId() { return m_df->ReklamasjonTableid->AsInteger(); }
    QAbstractItemModel *model() { return m_form->DBGrid->model(); }

    // Opens the filter box with a click and picks the entry with the arrow keys and Enter.
    void pickFilter(int entry)
    {
        QComboBox *box = m_form->ValgBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        // Home makes the start independent of the current entry, so entry 3 is reached with three
        // Down presses from row 0.
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
        QCOMPARE(box->currentIndex(), entry);
    }

    // Finds the column by its visible title, which may differ from the field name ("leverandør"
    // shows leverandor), and clicks the middle of that header section, away from the edges where a
    // drag would resize it.
    void clickTitle(const QString &title)
    {
        QHeaderView *header = m_form->DBGrid->horizontalHeader();
        int section = -1;
        for (int c = 0; c < model()->columnCount(); ++c)
            if (model()->headerData(c, Qt::Horizontal).toString() == title)
                section = c;
        QVERIFY2(section >= 0, qPrintable(title));
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    QRect cellRect(int row, int column)
    {
        return m_form->DBGrid->visualRect(model()->index(row, column));
    }

    // Compares the whole text of the first column, so 12 does not match 123. Gives -1 when the
    // current filter hides the record.
    int rowOfId(int id)
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->data(model()->index(r, 0)).toString() == QString::number(id))
                return r;
        return -1;
    }

    // The texts come in the order shown, so comparing the list checks the sorting as well as which
    // records are there.
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->data(model()->index(r, c)).toString();
        return out;
    }

    // Replaces whatever the box held and leaves the focus in it, so a case can press Enter there
    // straight afterwards. The search itself is not started here.
    void typeSearch(const QString &text)
    {
        QLineEdit *e = m_form->LetEdit;
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

    QString statusText() { return m_form->StatusPanel[0]->text(); }

private slots:
    void initTestCase()
    {
        // A modal window holds up the code that opened it, so a case cannot answer it in its next
        // statement. The timer also fires inside the window's own event loop, and that is where
        // the window is answered or closed.
        connect(&m_modalGuard, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (m_onModal && m_onModal(w))
                return;
            QStringList texts{w->windowTitle()};
            for (QLabel *l : w->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    texts << l->text();
            m_modals << texts.join(" | ");
            w->close();
        });
        m_modalGuard.start(20);
        QVERIFY(m_base.isValid());
        // The environment variable and the working directory are both moved to the temporary
        // directory before the settings start, so that what is looked up through them stays apart
        // from the user's own files.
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

    void init()
    {
        m_dbDir = std::make_unique<QTemporaryDir>();
        m_engine = std::make_unique<SqliteEngine>();
        QVERIFY(m_engine->open(m_dbDir->filePath("verkstua.db")));
        m_df = std::make_unique<TDataFiler>();
        m_df->SetEngineForAll(m_engine.get());
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        for (const Complaint &c : kComplaints) {
            // The customer's name goes into the supplier field too, so that both columns have
            // texts to sort. The rows are written through the engine before the form exists, so
            // the form finds them when it opens the table.
            QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv, kunde, leverandor, tiltak, fakturanr) "
                                   "VALUES (?, ?, ?, ?, ?, ?)",
                                   {c.id, c.aktiv, QString::fromUtf8(c.kunde), QString::fromUtf8(c.kunde),
                                    *c.tiltak ? QVariant(QString::fromUtf8(c.tiltak)) : QVariant(),
                                    *c.fakturanr ? QVariant(QString::fromLatin1(c.fakturanr)) : QVariant()}));
        }
        // The list opens the table itself, as when its group is switched off.
        m_form = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // Keyboard focus belongs to the active window. The check on the focused widget and the
        // case that switches between windows depend on this one being active.
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(rekl().Active());
    }

    void cleanup()
    {
        // A callback set by a case captures that case's local variables by reference, and they are
        // gone by now. It must be cleared before anything below can run the event loop and let the
        // guard call it.
        m_onModal = {};
        // The list is emptied before it is checked, because a failing check leaves the function at
        // once and the texts would otherwise be blamed on the next case as well.
        const QStringList modals = std::exchange(m_modals, {});
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        // The form goes first, since it works on the tables, then the tables, then the engine they
        // use. The directory goes last, when the engine no longer holds the database file in it.
        m_form.reset();
        m_df.reset();
        m_engine.reset();
        m_dbDir.reset();
    }

    void shownWithRegisteredAndUnderTreatment()
    {
        QCOMPARE(m_form->ValgBox->currentText(), QStringLiteral("Registrerte og under behandling"));
        QCOMPARE(rekl().Filter(), QStringLiteral("aktiv<5"));
        // Seven of the eleven records have a status below 5: 1, 2, 123, 6, 7, 8 and 10.
        QCOMPARE(statusText(), QStringLiteral("7 poster"));
        QCOMPARE(model()->rowCount(), 7);
        QCOMPARE(QApplication::focusWidget(), m_form->LetEdit);
    }

    void filterEntries_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        // The ids stand in stored order, with 123 between 5 and 6, because the case compares the
        // column as shown. Record 5 has status 100 and appears under this entry alone; record 8
        // has status 2 and appears here and under entry 3.
        QTest::newRow("0") << 0 << "Alle reklamasjoner" << QList<int>{1, 2, 3, 4, 5, 123, 6, 7, 8, 9, 10};
        QTest::newRow("1") << 1 << "Registrert, ikke behandlet" << QList<int>{1, 123, 6};
        QTest::newRow("2") << 2 << "Under behandling" << QList<int>{2, 7, 10};
        QTest::newRow("3") << 3 << "Registrerte og under behandling" << QList<int>{1, 2, 123, 6, 7, 8, 10};
        QTest::newRow("4") << 4 << "Ferdigstilte reklamsjoner" << QList<int>{3, 9};
        QTest::newRow("5") << 5 << "Avist" << QList<int>{4};
    }

    void filterEntries()
    {
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        // From another entry, so that the choice changes something.
        pickFilter(entry == 5 ? 4 : 5);
        pickFilter(entry);
        QCOMPARE(m_form->ValgBox->currentText(), text);
        QCOMPARE(statusText(), QString::number(ids.size()) + " poster");
        QStringList expected;
        for (int id : ids)
            expected << QString::number(id);
        // The same number of records could still be the wrong ones, so the ids are compared as
        // well as the count.
        QCOMPARE(column(0), expected);
    }

    void emptyTableKeepsTheEntryAndCountsNothing()
    {
        // The rows are deleted through the engine, behind the table's back, so the table needs the
        // Refresh below to see that it is empty. The filter is taken off first, since the case is
        // about a table that is both empty and unfiltered.
        QVERIFY(m_engine->exec("DELETE FROM reklamasjon"));
        pickFilter(0);
        QVERIFY(rekl().Refresh());
        pickFilter(5);   // declined by TableFilter on an empty, unfiltered table
        // The box keeps the entry the user picked although no filter was set for it.
        QCOMPARE(m_form->ValgBox->currentText(), QStringLiteral("Avist"));
        QVERIFY(!rekl().Filtered());
        QCOMPARE(statusText(), QStringLiteral("0 poster"));
    }

    void coloursByStatus()
    {
        pickFilter(0);
        // By status: 1 is blue, 3 green, 5 grey and 10 red. Records 5 and 8 have status 100 and 2,
        // and the invalid colour stands for no colour at all.
        const QList<QPair<int, QColor>> expected{{1, QColor(0, 0, 255)},  {2, QColor(0, 128, 0)},  {3, QColor(128, 128, 128)},
                                                 {4, QColor(255, 0, 0)}, {5, QColor()},           {8, QColor()}};
        // From the model: every column of a row alike, nothing for codes without colour.
        for (const auto &[id, colour] : expected) {
            const int row = rowOfId(id);
            QVERIFY(row >= 0);
            for (int c = 0; c < model()->columnCount(); ++c) {
                const QVariant fg = model()->data(model()->index(row, c), Qt::ForegroundRole);
                if (colour.isValid())
                    QCOMPARE(fg.value<QColor>(), colour);
                else
                    QVERIFY2(!fg.isValid(), qPrintable(QString::number(id)));
            }
        }
        // From the painted grid: the text of a row in its colour.
        const QImage shot = m_form->DBGrid->viewport()->grab().toImage();
        for (const auto &[id, colour] : expected) {
            const QRect r = cellRect(rowOfId(id), 2);   // "kunde", never the selected cell
            // Two counts for each cell: pixels close to the expected colour, and pixels with any
            // clear hue. Smoothed text has many in-between shades, so neither test asks for an
            // exact match.
            int near = 0, coloured = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor p = shot.pixelColor(x, y);
                    // Grey means that neighbouring channels differ by less than 16. A pixel of
                    // (120, 128, 130) passes as grey, while (128, 0, 0) counts as coloured.
                    const bool grey = qAbs(p.red() - p.green()) < 16 && qAbs(p.green() - p.blue()) < 16;
                    if (!grey)
                        ++coloured;
                    // The three channel differences are added up and must stay below 90. Against
                    // pure blue, (30, 30, 255) gives 60 and is near, while (60, 60, 255) gives 120
                    // and is not.
                    if (colour.isValid() && qAbs(p.red() - colour.red()) + qAbs(p.green() - colour.green())
                                                    + qAbs(p.blue() - colour.blue()) < 90)
                        ++near;
                }
            }
            if (colour.isValid())
                QVERIFY2(near > 3, qPrintable(QStringLiteral("row %1").arg(id)));
            // Grey text and text without a colour must not leave a single coloured pixel in the
            // cell. For blue, green and red rows the check above is the one that counts.
            if (!colour.isValid() || colour == QColor(128, 128, 128))
                QVERIFY2(coloured == 0, qPrintable(QStringLiteral("row %1 has colour").arg(id)));
        }
    }

    void selectedCellIsLightYellowInColouredRows()
    {
        pickFilter(0);
        const QColor highlight = m_form->DBGrid->palette().color(QPalette::Active, QPalette::Highlight);
        // Records 1 and 4 have a status colour and must get the light yellow. Records 5 and 8 have
        // none and keep the highlight of the palette.
        for (const auto &[id, background] : QList<QPair<int, QColor>>{{1, QColor(255, 255, 102)}, {4, QColor(255, 255, 102)},
                                                                       {5, highlight}, {8, highlight}}) {
            const QRect r = cellRect(rowOfId(id), 2);
            QTest::mouseClick(m_form->DBGrid->viewport(), Qt::LeftButton, {}, r.center());
            QCOMPARE(currentId(), qint64(id));
            QTest::qWait(20);
            const QImage shot = m_form->DBGrid->viewport()->grab().toImage();
            // The pixel is taken two in from the corner to hit the cell's background and not the
            // text in it.
            QCOMPARE(shot.pixelColor(r.left() + 2, r.top() + 2), background);
            if (background != highlight)
                QCOMPARE(model()->data(model()->index(rowOfId(id), 2), DBGridModel::SelectedBackgroundRole).value<QColor>(),
                         background);
        }
    }

    void titleClickSortsInNorwegianOrderAndMakesTheIndex()
    {
        pickFilter(0);
        // Shows that the index is missing beforehand, so that the check after the click proves
        // that the click made it.
        QVERIFY(!rekl().HasIndex("kunde"));
        clickTitle("kunde");
        QVERIFY(rekl().HasIndex("kunde"));
        QCOMPARE(rekl().IndexName(), QStringLiteral("kunde"));
        // Æ, Ø and Å follow Z in that order. "Ødegård" comes before "Østlandet" because d precedes
        // s.
        QCOMPARE(column(2), (QStringList{"Andersen", "Berg Elektro", "Dahl", "Haugen", "Lie", "Nygård", "Zeta Rør",
                                         "Æbler og Co", "Ødegård Bygg", "Østlandet Trelast", "Åsheim AS"}));
        // The filter chosen stays.
        QCOMPARE(statusText(), QStringLiteral("11 poster"));
        clickTitle("leverandør");
        QVERIFY(rekl().HasIndex("leverandor"));
        QCOMPARE(rekl().IndexName(), QStringLiteral("leverandor"));
        clickTitle("id");
        // The ids sort as numbers. As text, 10 and 123 would come before 2.
        QCOMPARE(column(0), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "123"}));
    }

    void enterFindsOstlandetAndGoesOn()
    {
        // The search goes on from the current record, so the start has to be fixed for the hits to
        // come in a known order.
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        QCOMPARE(currentId(), qint64(1));
        typeSearch(QStringLiteral("øst"));
        QTest::keyClick(m_form->LetEdit, Qt::Key_Return);
        // 6 has Østlandet in its customer's name, which the search does not read.
        QCOMPARE(currentId(), qint64(2));
        // Rows count from 0, so record 2 is on row 1.
        QCOMPARE(m_form->DBGrid->GridModel()->CurrentRow(), 1);
        // The text is selected again after a search, so that typing replaces it and another Enter
        // looks for the same text further on.
        QCOMPARE(m_form->LetEdit->selectedText(), QStringLiteral("øst"));
        // The search itself made the index: nothing before it in the case asks for one, and a
        // register this small is indexed without stopping.
        QCOMPARE(ComplaintTextIndexState(*m_engine), TextIndexState::Ready);
        QTest::keyClick(m_form->LetEdit, Qt::Key_Return);
        QCOMPARE(currentId(), qint64(7));
        // Nothing further in the list (3 is filtered out): the last record, no wrap.
        QTest::keyClick(m_form->LetEdit, Qt::Key_Return);
        QCOMPARE(currentId(), qint64(10));
        QCOMPARE(m_form->LetEdit->selectedText(), QStringLiteral("øst"));
        // The button searches the same way.
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        QTest::mouseClick(m_form->SpeedButton1, Qt::LeftButton);
        QCOMPARE(currentId(), qint64(2));
    }

    void numberSearchFindsIdAndInvoiceNumber()
    {
        pickFilter(0);
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        typeSearch(QStringLiteral("123"));
        // The first hit is the id 123, which is stored between 5 and 6. The second is record 9,
        // whose invoice number is 123. The third search finds nothing and ends on the last record,
        // 10.
        QTest::mouseClick(m_form->SmalLet, Qt::LeftButton);
        QCOMPARE(currentId(), qint64(123));
        QCOMPARE(m_form->LetEdit->selectedText(), QStringLiteral("123"));
        QTest::mouseClick(m_form->SmalLet, Qt::LeftButton);
        QCOMPARE(currentId(), qint64(9));   // fakturanr 123
        QTest::mouseClick(m_form->SmalLet, Qt::LeftButton);
        QCOMPARE(currentId(), qint64(10));
        // 12 is no number of 123.
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        typeSearch(QStringLiteral("12"));
        QTest::mouseClick(m_form->SmalLet, Qt::LeftButton);
        // Ending on the last record is the sign of no hit: a match on part of a number would have
        // stopped at 123.
        QCOMPARE(currentId(), qint64(10));
    }

    void aSearchWithoutAHitSaysSoUntilTheNextMove()
    {
        pickFilter(0);
        QLabel *message = m_form->SearchMessage;
        DBNavigator *nav = m_form->DBNavigator1;
        // Both search buttons must behave alike, so the same steps run for each, with a text and a
        // number that no record holds.
        const struct {
            const char *name;
            QToolButton *button;
            QString text;
        } cases[] = {
            {"text", m_form->SpeedButton1, QStringLiteral("finnes ikke")},
            {"number", m_form->SmalLet, QStringLiteral("999")},
        };
        for (const auto &c : cases) {
            QTest::mouseClick(nav->Button(DBNavigator::nbFirst), Qt::LeftButton);
            typeSearch(c.text);
            QTest::mouseClick(c.button, Qt::LeftButton);
            // The cursor rests on the last record, and the status bar says it is no hit.
            QVERIFY2(currentId() == 10, c.name);
            QVERIFY2(message->text() == "Fant ikke: " + c.text, qPrintable(message->text()));
            QVERIFY2(message->isVisible(), c.name);
            QCOMPARE(statusText(), QStringLiteral("11 poster"));
            // From the last record nothing is found either, and it says so again.
            typeSearch(c.text + "x");
            QTest::mouseClick(c.button, Qt::LeftButton);
            QVERIFY2(message->text() == "Fant ikke: " + c.text + "x", qPrintable(message->text()));
            // The next move ends the message.
            QTest::mouseClick(nav->Button(DBNavigator::nbPrior), Qt::LeftButton);
            // One step back from 10 is 9 in stored order, which shows that the cursor really stood
            // on the last record.
            QVERIFY2(currentId() == 9, c.name);
            QVERIFY2(message->text().isEmpty(), qPrintable(message->text()));
        }

        // A hit says nothing; a filter chosen ends a message as well.
        QTest::mouseClick(nav->Button(DBNavigator::nbFirst), Qt::LeftButton);
        typeSearch(QStringLiteral("øst"));
        QTest::keyClick(m_form->LetEdit, Qt::Key_Return);
        QCOMPARE(currentId(), qint64(2));
        QVERIFY(message->text().isEmpty());
        // From the last record there is nothing left to search, so even a text that exists further
        // up gives the message. That sets up the check that choosing a filter clears it.
        QTest::mouseClick(nav->Button(DBNavigator::nbLast), Qt::LeftButton);
        QTest::keyClick(m_form->LetEdit, Qt::Key_Return);
        QCOMPARE(message->text(), QStringLiteral("Fant ikke: øst"));
        pickFilter(3);
        QVERIFY(message->text().isEmpty());
    }

    void doubleClickAndInsertShowTheRecordWindow()
    {
        QList<QString> calls;
        // The hook notes the table's state at the moment it is called. That is how the case can
        // tell that the window is shown before the insert begins and not after.
        m_form->SetRecordWindow([&] {
            calls << (rekl().State() == TableState::Browse ? QStringLiteral("browse") : QStringLiteral("editing"));
        });
        const QRect r = cellRect(rowOfId(2), 2);
        QTest::mouseDClick(m_form->DBGrid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(calls, QList<QString>{"browse"});
        QCOMPARE(currentId(), qint64(2));
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbInsert), Qt::LeftButton);
        // Shown before the insert; the count is the one before it until the next refresh.
        QCOMPARE(calls, (QList<QString>{"browse", "browse"}));
        QVERIFY(rekl().State() != TableState::Browse);
        // The new record gets the number after the highest id, 123, although 10 is the last one in
        // the list.
        QCOMPARE(currentId(), qint64(124));
        QCOMPARE(statusText(), QStringLiteral("7 poster"));
        // Stored from elsewhere (as the record window does), the count follows when the
        // user comes back to the list.
        QVERIFY(rekl().Post());
        QCOMPARE(statusText(), QStringLiteral("7 poster"));
        // The count is renewed when the list becomes the active window again, so another window
        // has to take over first. Waiting until the list is really inactive keeps the two switches
        // from merging into one.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(!m_form->isActiveWindow());
        QApplication::setActiveWindow(m_form.get());
        QTRY_COMPARE(statusText(), QStringLiteral("8 poster"));
        // The table rules ask before the delete, the navigator itself does not.
        QStringList asked;
        // Runs from the guard's timer while the question is open. It notes the question's texts
        // and presses the confirming button; if that button is missing, the window is reported as
        // unexpected.
        m_onModal = [&](QWidget *w) {
            for (QLabel *l : w->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    asked << l->text();
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("O&k")) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return true;
                }
            return false;
        };
        // The click returns after the question has been answered, so its text can be compared at
        // once.
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbDelete), Qt::LeftButton);
        QCOMPARE(asked, QStringList{"slette denne posten ?"});
        QCOMPARE(statusText(), QStringLiteral("8 poster"));   // counted before the delete
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        // Moving to another record renews the count, and now the deleted record is gone from it.
        QCOMPARE(statusText(), QStringLiteral("7 poster"));
    }

    void buttonsWithoutTheirWindowsAreDisabled()
    {
        QVERIFY(!m_form->StatusKnapp->isEnabled());
        QVERIFY(!m_form->KalkisKnapp->isEnabled());
        int shown = 0;
        m_form->SetCalculator([&] { ++shown; });
        m_form->SetStatusWindow([&] { shown += 10; });
        QTest::mouseClick(m_form->KalkisKnapp, Qt::LeftButton);
        QTest::mouseClick(m_form->StatusKnapp, Qt::LeftButton);
        // The hooks add 1 and 10, so 11 means that both ran once. A button without an effect would
        // leave 1 or 10.
        QCOMPARE(shown, 11);
    }

    // A register too large to index at once: the build runs under the progress window, Esc
    // stops it (the search then reads the table, and is as right), and the next run builds it.
    void textIndexBuildUnderTheProgressWindow()
    {
        // One transaction for all the rows; a separate commit for every insert would make SQLite
        // very slow here.
        QVERIFY(m_engine->begin());
        for (int i = 0; i < TextIndexStepRows + 5000; ++i)
            QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv, beskrivelse) VALUES (?, 1, ?)",
                                   {1000 + i, QStringLiteral("Vare %1 levert").arg(i)}));
        // The record to find lies beyond the first TextIndexStepRows added rows, but 999 before
        // the last one. A search that ended without a hit would rest on the last record and so
        // could not pass for a hit.
        QVERIFY(m_engine->exec("UPDATE reklamasjon SET avtale = 'Siste sak på Østlandet' WHERE id = ?",
                               {1000 + TextIndexStepRows + 4000}));
        QVERIFY(m_engine->commit());
        pickFilter(0);
        QVERIFY(rekl().Refresh());

        // Esc as soon as the progress window shows.
        int shown = 0;
        struct EscOnShow : QObject {
            int *shown;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                // Installed on the application, the filter sees the events of all objects and
                // picks out the progress window. The key is posted, not sent, so it arrives after
                // the window has finished showing; Qt deletes the posted event. Returning false
                // lets every event go on to its receiver.
                if (e->type() == QEvent::Show && o == VisProsessForm.data()) {
                    ++*shown;
                    QCoreApplication::postEvent(o, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                }
                return false;
            }
        } esc;
        esc.shown = &shown;
        qApp->installEventFilter(&esc);
        // Starts from the first record each time, so every run has to find the same record anew,
        // whether through the index or by reading the table.
        auto search = [&] {
            QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
            typeSearch(QStringLiteral("siste sak"));
            QTest::keyClick(m_form->LetEdit, Qt::Key_Return);
            QCOMPARE(currentId(), qint64(1000 + TextIndexStepRows + 4000));
        };
        search();
        QCOMPARE(shown, 1);
        // The stopped build keeps what it has done so far, yet the search above still found the
        // right record.
        QCOMPARE(ComplaintTextIndexState(*m_engine), TextIndexState::Partial);
        // Not asked again in the same run.
        search();
        QCOMPARE(shown, 1);
        // Without the filter nothing presses Esc any longer, so the next build can run to its end.
        qApp->removeEventFilter(&esc);

        // The next run: a new window goes on with the build and then uses the index.
        m_form = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        pickFilter(0);
        search();
        QCOMPARE(ComplaintTextIndexState(*m_engine), TextIndexState::Ready);
        // The progress window may be gone or just hidden after the build; both are right.
        QVERIFY(!VisProsessForm || !VisProsessForm->isVisible());
    }

    void exportThroughTheSaveDialog()
    {
        const QString path = m_dbDir->filePath("liste.txt");
        // Cancelling comes first, while no file exists yet, so the check can show that Esc writes
        // nothing. The other way round, the file from the confirmed export would still be there.
        for (const bool confirm : {false, true}) {
            m_onModal = [&](QWidget *w) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                if (!dialog)
                    return false;
                if (!confirm) {
                    QTest::keyClick(dialog, Qt::Key_Escape);
                    return true;
                }
                // Looks for the name box by the object name it has in Qt's own file dialog. If it
                // is not found, false makes the guard close the dialog and report it.
                auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
                if (!name)
                    return false;
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
                return true;
            };
            // Returns when the dialog has been answered and the export is done, so the file can be
            // checked right away.
            m_form->Eksportertabell1->trigger();
            QCOMPARE(QFile::exists(path), confirm);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // One line for each of the seven records and none for titles, which would make it eight.
        QCOMPARE(f.readAll().count("\r\n"), 7);   // the records the filter shows
        // The export walks through the table itself and leaves it at the end.
        QVERIFY(rekl().Eof());
    }
};

QTEST_MAIN(ComplaintListTest)
#include "wtest_complaintlist.moc"
