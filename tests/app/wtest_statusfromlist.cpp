// The status summary opened from the complaint list, as the program wires them: "Status" shows
// it with the counts of this year, counts afresh when it is up already, follows the list's
// filter when the box is ticked, and takes a status still pending in the record window.
#include "complaintwindowtest.h"
#include "tdatafiler.h"
#include "treklamasjonform.h"
#include "treklstatusform.h"
#include "trekldata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

class StatusFromListTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklamasjonform> m_list;
    TReklStatusForm *m_status = nullptr;   // owned by the list here

    QString thisYear(int month, int day)
    {
        return QStringLiteral("%1-%2-%3 10:00:00.000")
            .arg(QDate::currentDate().year())
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(day, 2, 10, QLatin1Char('0'));
    }

    QStringList sumRow() { return m_status->GridRow(13); }

    // Picks an entry of a closed box with the keys, as a user would.
    static void pick(QComboBox *box, int index)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), index);
    }

    void clickStatus()
    {
        QVERIFY(m_list->StatusKnapp->isEnabled());
        QTest::mouseClick(m_list->StatusKnapp, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(m_status));
    }

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }

    void init()
    {
        openRegister();
        QVERIFY(m_engine->ensureTable(rekl().Def()));
        const int rows[][3] = {{1, 1, 2}, {2, 3, 2}, {3, 5, 4}, {4, 10, 4}, {5, 10, 11}};
        for (const auto &r : rows)
            QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv, varseldato) VALUES (?, ?, ?)",
                                   {r[0], r[1], thisYear(r[2], 1 + r[0])}));
        m_list = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        new Trekldata(m_list.get(), m_df.get());
        m_status = new TReklStatusForm(m_list.get(), m_df.get());
        m_status->setWindowFlag(Qt::Window);
        QCOMPARE(ReklStatusForm, m_status);
        m_list->SetRecordWindow([] { ShowRekldata(); });
        m_list->SetStatusWindow([] { ShowReklStatusForm(); });
        m_list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
        QVERIFY(!m_status->isVisible());
    }

    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        m_list.reset();
        QVERIFY(!ReklStatusForm);
        closeRegister();
    }

    void statusShowsThisYearAndCountsAfreshWhenUpAlready()
    {
        QVERIFY(m_list->Status1->isEnabled());
        clickStatus();
        QCOMPARE(m_status->DatoCombo->currentText(), QString::number(QDate::currentDate().year()));
        QCOMPARE(sumRow(), (QStringList{"SUM", "5", "1", "1", "2", "1", "2"}));

        // A complaint stored meanwhile by another desk: "Status" again counts it.
        QVERIFY(m_engine->exec("INSERT INTO reklamasjon (id, aktiv, varseldato) VALUES (6, 1, ?)", {thisYear(12, 24)}));
        m_list->Status1->trigger();
        QCOMPARE(sumRow(), (QStringList{"SUM", "6", "2", "1", "3", "1", "2"}));
        QCOMPARE(m_status->GridRow(12), (QStringList{"Desember", "1", "1", "", "1", "", ""}));
    }

    void theTickedBoxFollowsTheListsFilter()
    {
        // The list at "Avist", the box ticked.
        pick(m_list->ValgBox, 5);
        clickStatus();
        QTest::mouseClick(m_status->FilterValg, Qt::LeftButton);
        QCOMPARE(sumRow(), (QStringList{"SUM", "2", "", "", "", "", "2"}));
        // The list at "Registrerte og under behandling": the summary follows at its next count.
        pick(m_list->ValgBox, 3);
        m_list->Status1->trigger();
        QCOMPARE(sumRow(), (QStringList{"SUM", "2", "1", "1", "2", "", ""}));
        QCOMPARE(m_list->StatusPanel[0]->text(), QStringLiteral("2 poster"));
    }

    void aStatusPendingInTheRecordWindowIsCounted()
    {
        pick(m_list->ValgBox, 0);
        QVERIFY(rekl().First());
        QCOMPARE(m_df->ReklamasjonTableid->AsInteger(), qint64(1));
        QVERIFY(ShowRekldata());
        QVERIFY(QTest::qWaitForWindowExposed(rekldata));
        QComboBox *box = rekldata->StatusBox;
        pick(box, 3);   // "Avist", not stored yet
        QCOMPARE(rekl().State(), TableState::Edit);
        clickStatus();
        QCOMPARE(sumRow(), (QStringList{"SUM", "5", "", "1", "1", "1", "3"}));
        QCOMPARE(rekl().State(), TableState::Browse);
        QCOMPARE(m_df->ReklamasjonTableid->AsInteger(), qint64(1));
    }
};

QTEST_MAIN(StatusFromListTest)
#include "wtest_statusfromlist.moc"
