// The record window opened from the complaint list, as the program wires them: the list's
// navigator insert and double-click show it on the shared cursor, and a status picked in the
// record window is stored when the user moves on in the list.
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
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

class RecordFromListTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklamasjonform> m_list;
    Trekldata *m_record = nullptr;   // owned by the list, as in the program

    int rowOfId(int id)
    {
        QAbstractItemModel *m = m_list->DBGrid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, 0)).toString() == QString::number(id))
                return r;
        return -1;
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
        openRegister();
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        // The highest number is a rejected complaint that the list's default filter hides.
        const int status[][2] = {{1, 1}, {2, 3}, {3, 1}, {4, 3}, {9, 10}};
        for (const auto &s : status)
            QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv, varseldato) VALUES (?, ?, ?)",
                                   {s[0], s[1], QStringLiteral("2026-01-0%1 00:00:00.000").arg(s[0])}));

        m_list = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_record = new Trekldata(m_list.get(), m_df.get());
        m_list->SetRecordWindow([] { ShowRekldata(); });
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
        QApplication::setActiveWindow(m_list.get());
        QVERIFY(rekl().Active());
        QVERIFY(!m_record->isVisible());
    }

    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        m_list.reset();
        QVERIFY(!rekldata);
        closeRegister();
    }

    void listInsertShowsTheNewComplaintInTheRecordWindow()
    {
        // From a complaint under treatment, so that the box has something to change from.
        QTest::mouseDClick(m_list->DBGrid->viewport(), Qt::LeftButton, {},
                           m_list->DBGrid->visualRect(m_list->DBGrid->model()->index(rowOfId(4), 2)).center());
        QVERIFY(QTest::qWaitForWindowExposed(m_record));
        QCOMPARE(m_record->StatusBox->currentText(), QStringLiteral("Under behandling"));
        m_record->hide();
        QApplication::setActiveWindow(m_list.get());

        QTest::mouseClick(m_list->DBNavigator1->Button(DBNavigator::nbInsert), Qt::LeftButton);

        QVERIFY(QTest::qWaitForWindowExposed(m_record));
        QCOMPARE(m_record->eNr->text(), QStringLiteral("10"));
        QCOMPARE(m_record->StatusBox->currentText(), QStringLiteral("Registrert"));
        QCOMPARE(m_record->eDato->text(), QDate::currentDate().toString("dd.MM.yyyy"));
        QCOMPARE(inDb(10, "aktiv").toInt(), 1);
    }

    void statusPickedInTheRecordWindowIsStoredByMovingOnInTheList()
    {
        QTest::mouseDClick(m_list->DBGrid->viewport(), Qt::LeftButton, {},
                           m_list->DBGrid->visualRect(m_list->DBGrid->model()->index(rowOfId(2), 2)).center());
        QVERIFY(QTest::qWaitForWindowExposed(m_record));
        QCOMPARE(m_record->eNr->text(), QStringLiteral("2"));
        QCOMPARE(m_record->StatusBox->currentText(), QStringLiteral("Under behandling"));

        QComboBox *box = m_record->StatusBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        QTest::keyClick(view, Qt::Key_Down);   // from "Under behandling" to "Ferdigstilt"
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
        QCOMPARE(rekl().State(), TableState::Edit);
        QCOMPARE(inDb(2, "aktiv").toInt(), 3);

        QTest::mouseClick(m_list->DBNavigator1->Button(DBNavigator::nbNext), Qt::LeftButton);
        QCOMPARE(inDb(2, "aktiv").toInt(), 5);
        QCOMPARE(m_record->eNr->text(), QString::number(m_df->ReklamasjonTableid->AsInteger()));
        QVERIFY(m_record->eNr->text() != QStringLiteral("2"));
    }
};

QTEST_MAIN(RecordFromListTest)
#include "wtest_trekldata_list.moc"
