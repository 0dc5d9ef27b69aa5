// The list and the record window as a user works them: one new complaint after another with
// "Ny", a search after typing into a new complaint, a filter change that cannot store a
// pending edit, and texts that can be read whole in the program's own font.
#include "complaintwindowtest.h"
#include "dbgrid.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tdatafiler.h"
#include "treklamasjonform.h"
#include "trekldata.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

class ListInUseTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklamasjonform> m_list;
    Trekldata *m_record = nullptr;   // owned by the list, as in the program

    qint64 stored()
    {
        QVariant v;
        return m_engine->queryValue("SELECT COUNT(*) FROM reklamasjon", {}, v) ? v.toLongLong() : -1;
    }

private slots:
    void initTestCase()
    {
        startProgram();
    }

    void cleanupTestCase()
    {
        stopProgram();
    }

    void init()
    {
        WriteSetting(QStringLiteral("LagreNyPost"), QStringLiteral("Ja"));
        openRegister();
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        for (int id : {1, 2, 9})
            QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv, varseldato) VALUES (?, 1, ?)",
                                   {id, QStringLiteral("2026-12-2%1 00:00:00.000").arg(id)}));

        m_list = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_record = new Trekldata(m_list.get(), m_df.get());
        m_list->SetRecordWindow([] { ShowRekldata(); });
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
        QApplication::setActiveWindow(m_list.get());
        QVERIFY(rekl().Active());
    }

    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        m_list.reset();
        closeRegister();
    }

    // "Ny" pressed again while the new complaint is still being edited stores what was typed
    // and starts the next complaint, whether new complaints are stored at once or not; an
    // untouched unstored one is dropped.
    void nyAfterNyStartsTheNextComplaint_data()
    {
        QTest::addColumn<QString>("lagreNyPost");
        QTest::addColumn<bool>("typeFirst");
        QTest::addColumn<qint64>("storedAfter");   // complaints in the table after the second "Ny"
        QTest::newRow("stored at once, typed") << "Ja" << true << qint64(5);
        QTest::newRow("stored at once, untouched") << "Ja" << false << qint64(5);
        QTest::newRow("stored on post, typed") << "Nei" << true << qint64(4);
        QTest::newRow("stored on post, untouched") << "Nei" << false << qint64(3);
    }

    void nyAfterNyStartsTheNextComplaint()
    {
        QFETCH(QString, lagreNyPost);
        QFETCH(bool, typeFirst);
        QFETCH(qint64, storedAfter);
        WriteSetting(QStringLiteral("LagreNyPost"), lagreNyPost);

        QTest::mouseClick(m_list->DBNavigator1->Button(DBNavigator::nbInsert), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(m_record));
        QCOMPARE(m_record->eNr->text(), QStringLiteral("10"));
        if (typeFirst) {
            QTest::mouseClick(m_record->eSelger, Qt::LeftButton);
            QTest::keyClicks(m_record->eSelger, QStringLiteral("Kari Ås"));
        }

        QTest::mouseClick(m_record->DBNavigator1->Button(DBNavigator::nbInsert), Qt::LeftButton);

        const QString next = typeFirst || lagreNyPost == "Ja" ? QStringLiteral("11") : QStringLiteral("10");
        QCOMPARE(m_record->eNr->text(), next);
        QCOMPARE(m_record->StatusBox->currentText(), QStringLiteral("Registrert"));
        QVERIFY(m_record->eSelger->text().isEmpty());
        QVERIFY(rekl().State() == TableState::Edit || rekl().State() == TableState::Insert);
        QCOMPARE(stored(), storedAfter);
        if (typeFirst)
            QCOMPARE(inDb(10, "selgernavn").toString(), QStringLiteral("Kari Ås"));

        // And once more from the list's own navigator.
        QApplication::setActiveWindow(m_list.get());
        QTest::mouseClick(m_list->DBNavigator1->Button(DBNavigator::nbInsert), Qt::LeftButton);
        QCOMPARE(m_record->eNr->text(), lagreNyPost == "Ja" ? QString::number(next.toInt() + 1) : next);
    }

    // Text typed into the record window of a new complaint that is not stored yet is kept when
    // the user goes back to the list and searches: the search finishes the record as a move
    // would, with what the controls hold.
    void searchStoresWhatTheRecordWindowHolds_data()
    {
        QTest::addColumn<bool>("numberSearch");
        QTest::newRow("text search") << false;
        QTest::newRow("number search") << true;
    }

    void searchStoresWhatTheRecordWindowHolds()
    {
        QFETCH(bool, numberSearch);
        WriteSetting(QStringLiteral("LagreNyPost"), QStringLiteral("Nei"));
        QTest::mouseClick(m_list->DBNavigator1->Button(DBNavigator::nbInsert), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(m_record));
        QCOMPARE(rekl().State(), TableState::Insert);
        QApplication::setActiveWindow(m_record);
        QTest::mouseClick(m_record->BeskrivelseMemo->viewport(), Qt::LeftButton);
        QTest::keyClicks(m_record->BeskrivelseMemo, QStringLiteral("Lekkasje i rør"));

        QApplication::setActiveWindow(m_list.get());
        QTest::mouseClick(m_list->LetEdit, Qt::LeftButton);
        QTest::keyClicks(m_list->LetEdit, QStringLiteral("lekk"));
        if (numberSearch)
            QTest::mouseClick(m_list->SmalLet, Qt::LeftButton);
        else
            QTest::keyClick(m_list->LetEdit, Qt::Key_Return);

        QCOMPARE(stored(), qint64(4));
        QCOMPARE(inDb(10, "beskrivelse").toString(), QStringLiteral("Lekkasje i rør"));
    }

    // "Alle reklamasjoner" with an edit that cannot be stored (a number another complaint
    // has) says so, and the list stays filtered as it was.
    void allEntryReportsAnEditThatCannotBeStored()
    {
        QComboBox *box = m_list->ValgBox;
        m_engine->exec("UPDATE reklamasjon SET aktiv = 10 WHERE id = 9");
        box->setCurrentIndex(2);
        m_list->ValgBoxChange(2);   // filter aktiv=3: nothing
        box->setCurrentIndex(3);
        m_list->ValgBoxChange(3);   // filter aktiv<5: 1 and 2
        QCOMPARE(m_list->StatusPanel[0]->text(), QStringLiteral("2 poster"));
        QVERIFY(rekl().Edit());
        QVERIFY(m_df->ReklamasjonTableid->SetAsInteger(rekl().FieldByName("id")->AsInteger() == 1 ? 2 : 1));

        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));

        QVERIFY(QTest::qWaitFor([this] { return !m_modals.isEmpty(); }, 2000));
        m_modals.clear();
        QVERIFY(rekl().Filtered());
        QCOMPARE(m_list->StatusPanel[0]->text(), QStringLiteral("2 poster"));
    }

    // A company name of ordinary length can be read whole in both company lookups.
    void companyNamesAreShownWhole()
    {
        m_record->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_record));
        const QString name = QString::fromUtf8("Østlandet Trelast AS");
        for (QComboBox *box : {static_cast<QComboBox *>(m_record->cbKunde), static_cast<QComboBox *>(m_record->cbLeverandor)}) {
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
            QVERIFY2(box->fontMetrics().horizontalAdvance(name) <= field.width(),
                     qPrintable(box->objectName() + ": " + QString::number(field.width())));
        }
    }

    // The design's widths were made for a smaller font: the shown status entry and a date in
    // the list must still be read whole.
    void filterEntryAndDatesAreShownWhole()
    {
        QComboBox *box = m_list->ValgBox;
        QVERIFY(box->width() >= 193);
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = false;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i)
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) <= field.width(),
                     qPrintable(box->itemText(i)));

        DBGrid *grid = m_list->DBGrid;
        QAbstractItemModel *m = grid->model();
        const QString date = m->data(m->index(0, 1)).toString();
        QCOMPARE(date.size(), 10);
        // A text margin on each side, and a pixel for the column line.
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
        QVERIFY2(grid->fontMetrics().horizontalAdvance(date) + margins <= grid->horizontalHeader()->sectionSize(1),
                 qPrintable(QString::number(grid->horizontalHeader()->sectionSize(1))));
        // Every other column keeps its designed width.
        const int widths[] = {56, -1, 218, 80, 227};
        for (int c : {0, 2, 3, 4})
            QCOMPARE(grid->horizontalHeader()->sectionSize(c), widths[c]);

        // Everything on the bar is still inside the window at its widest.
        m_list->resize(TReklamasjonform::MaxClientWidth, m_list->height());
        QVERIFY(QTest::qWaitFor([this] { return m_list->width() == TReklamasjonform::MaxClientWidth; }));
        QVERIFY(m_list->KalkisKnapp->geometry().right() < m_list->Panel1->width());
    }
};

QTEST_MAIN(ListInUseTest)
#include "wtest_listinuse.moc"
