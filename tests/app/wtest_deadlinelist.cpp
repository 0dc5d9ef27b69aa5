// Deadlines in the complaint list and the reminder after the login, driven with clicks and keys
// on a small SQLite register: the "Frist" column, the filter entry "Over fristen" with its
// count, the light red ground under the status colours, and the reminder window listing the
// logged-in case handler's complaints, opening one on a double-click, switched off by the user.
#include "complaintdeadline.h"
#include "complaintwindowtest.h"
#include "dbgrid.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "tfristvarselform.h"
#include "treklamasjonform.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

struct Complaint {
    int id;
    int aktiv;
    const char *handler;
    int deadlineInDays; // from today; 99 for none
};

const Complaint kComplaints[] = {
    {1, 1, "TESTER", -3},  // past
    {2, 3, "TESTER", -1},  // past, under treatment
    {3, 5, "TESTER", -5},  // past, but finished
    {4, 1, "TESTER", 0},   // today: not past, in the reminder
    {5, 3, "TESTER", 2},   // in the reminder
    {6, 1, "TESTER", 3},   // later
    {7, 1, "AB", -2},      // past, another case handler
    {8, 1, "TESTER", 99},  // no deadline
};

} // namespace

class DeadlineListTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<TReklamasjonform> m_form;
    const QDate m_today = QDate::currentDate();

    QAbstractItemModel *model() { return m_form->DBGrid->model(); }
    int columnOf(const QString &title)
    {
        for (int c = 0; c < model()->columnCount(); ++c)
            if (model()->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        return -1;
    }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->data(model()->index(r, c)).toString();
        return out;
    }
    void pickFilter(int entry)
    {
        QComboBox *box = m_form->ValgBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < entry; ++i)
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
        for (const Complaint &c : kComplaints) {
            put(rekl().Def(), {{"id", c.id}, {"aktiv", c.aktiv}, {"saksbehandler", c.handler},
                               {"kunde", QString("Kunde %1").arg(c.id)},
                               {"varseldato", QDateTime(m_today.addDays(-20), QTime(0, 0))}});
        }
        // The table's first open makes the program's own tables beside it.
        QVERIFY(TableOpen(rekl()));
        for (const Complaint &c : kComplaints)
            if (c.deadlineInDays != 99)
                QVERIFY(ComplaintDeadline::Write(*m_engine, c.id, m_today.addDays(c.deadlineInDays)));
        QVERIFY(rekl().Refresh());
        m_form = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QApplication::setActiveWindow(m_form.get());
    }

    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        m_form.reset();
        closeRegister();
    }

    void overdueEntryShowsOnlyOpenComplaintsPastTheirDeadline()
    {
        QCOMPARE(m_form->ValgBox->count(), 7);
        QCOMPARE(m_form->ValgBox->itemText(TReklamasjonform::OverdueEntry), "Over fristen");
        const int frist = columnOf("Frist");
        QCOMPARE(frist, model()->columnCount() - 1);
        pickFilter(TReklamasjonform::OverdueEntry);
        QCOMPARE(m_form->StatusPanel[0]->text(), "3 poster");
        QCOMPARE(column(0), (QStringList{"1", "2", "7"}));
        QCOMPARE(column(frist), (QStringList{m_today.addDays(-3).toString("dd.MM.yyyy"),
                                             m_today.addDays(-1).toString("dd.MM.yyyy"),
                                             m_today.addDays(-2).toString("dd.MM.yyyy")}));

        // Every complaint: the ground marks the open ones past their deadline, the status colour stays.
        pickFilter(0);
        QCOMPARE(m_form->StatusPanel[0]->text(), "8 poster");
        const QList<int> overdue{1, 2, 7};
        for (int r = 0; r < model()->rowCount(); ++r) {
            const int id = model()->data(model()->index(r, 0)).toInt();
            const int kunde = columnOf("kunde");
            const QVariant ground = model()->data(model()->index(r, kunde), Qt::BackgroundRole);
            if (overdue.contains(id))
                QCOMPARE(ground.value<QBrush>().color(), TReklamasjonform::OverdueBackground());
            else
                QVERIFY2(!ground.isValid() || ground.value<QBrush>().color() != TReklamasjonform::OverdueBackground(),
                         qPrintable(QString::number(id)));
            QVERIFY(model()->data(model()->index(r, kunde), Qt::ForegroundRole).isValid());
        }
        // The deadline is not sorted by: the order stays.
        const QStringList before = column(0);
        QHeaderView *header = m_form->DBGrid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(frist) + 5, header->height() / 2));
        QCOMPARE(column(0), before);
        QCOMPARE(takeModals(), QStringList());
    }

    void reminderListsTheUsersComplaintsAndOpensOne()
    {
        TFristVarselForm form(nullptr, m_df.get());
        int shown = 0;
        form.ShowRecord = [&] { ++shown; };
        QVERIFY(TFristVarselForm::WantedByUser());
        QVERIFY(ShowFristVarsel(form));
        QVERIFY(form.isVisible());
        QVERIFY(!form.isModal());
        QTreeWidget *list = form.FristListe;
        QStringList ids;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            ids << list->topLevelItem(i)->text(0);
        QCOMPARE(ids, (QStringList{"1", "2", "4", "5"}));
        QCOMPARE(list->topLevelItem(1)->text(4), "Under behandling");
        QVERIFY(list->topLevelItem(0)->font(2).bold());
        QVERIFY(!list->topLevelItem(2)->font(2).bold());

        // A double-click makes the complaint current and shows the record window.
        QVERIFY(rekl().First());
        const QPoint at = list->visualItemRect(list->topLevelItem(3)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(shown, 1);
        QCOMPARE(m_df->ReklamasjonTableid->AsInteger(), qint64(5));
        QCOMPARE(rekl().Filter(), "aktiv<5"); // the list's filter and order stay
        form.close();

        // Switched off by the user: not shown at the next start.
        QTest::mouseClick(form.VisVedOppstart, Qt::LeftButton);
        QVERIFY(!TFristVarselForm::WantedByUser());
        TFristVarselForm next(nullptr, m_df.get());
        QVERIFY(!ShowFristVarsel(next));
        QVERIFY(!next.isVisible());
        TFristVarselForm::SetWantedByUser(true);

        // A user with nothing due sees no window.
        SetCurrentUserName("NOEN");
        QVERIFY(!ShowFristVarsel(next));
        SetCurrentUserName("tester");
    }
};

QTEST_MAIN(DeadlineListTest)
#include "wtest_deadlinelist.moc"
