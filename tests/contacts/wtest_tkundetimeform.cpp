// The customer hours driven as a user would: opened from the company register for its
// company, the three filters by button and menu, marking as read one and all (also when a
// record cannot be stored), the sums of the current filter in the status bar, the
// increase-date toggle, hours typed in belonging to the company, and the table keys.
#include "catalogue.h"
#include "complaintwindowtest.h"
#include "dbnavigator.h"
#include "tableops.h"
#include "tfirmaform.h"
#include "tkundetimeform.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

class CustomerHoursTest : public ComplaintWindowTest {
    Q_OBJECT

    TDataFiler &df() { return *m_df; }
    qint64 unread(double regNr)
    {
        QVariant v;
        const SqlDialect &d = m_engine->dialect();
        m_engine->queryValue("SELECT COUNT(*) FROM " + d.quote("TIMER") + " WHERE " + d.quote("REG_NR") + " = ? AND "
                                 + d.quote("AVLEST") + " = ?",
                             {regNr, d.toDb(false)}, v);
        return v.toLongLong();
    }
    void hour(double regNr, const char *date, double h, double x, double y, bool read, const char *from = "08:00")
    {
        put(*FindTableDef("TidTable"), {{"REG_NR", regNr},
                                        {"DATO", QDateTime(QDate::fromString(date, "dd.MM.yyyy"), QTime(0, 0))},
                                        {"TIMER", h},
                                        {"OVERTID_50", x},
                                        {"OVERTID_10", y},
                                        {"AVLEST", read},
                                        {"FRA", from},
                                        {"TIL", "16:00"},
                                        {"TEKST", "Arbeid"}});
    }

private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { stopProgram(); }
    void init()
    {
        openRegister();
        put(*FindTableDef("FirmaTable"), {{"Nr", 12001}, {"Navn", "Alfa Bygg AS"}, {"Kunde", true}});
        put(*FindTableDef("FirmaTable"), {{"Nr", 12002}, {"Navn", "Bø Trelast"}, {"Kunde", true}});
        hour(12001, "04.03.2024", 7.5, 1, 0.5, false);
        hour(12001, "05.03.2024", 2, 0, 0, false);
        hour(12001, "06.03.2024", 4, 0, 0, true);
        hour(12002, "04.03.2024", 8, 0, 0, false);
        QVERIFY(df().FirmaTable->Open());
        QVERIFY(df().TidTable->Open());
        QVERIFY(df().FirmaTable->First());
        QCOMPARE(df().FirmaTableNr->AsInteger(), qint64(12001));
    }
    void cleanup()
    {
        QCOMPARE(takeModals(), QStringList());
        closeRegister();
    }

    void openedModallyFromTheRegister()
    {
        TFirmaForm register_(nullptr, m_df.get());
        register_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&register_));
        QString caption;
        bool open = false;
        m_onModal = [&](QWidget *w) {
            if (w->objectName() != "KundeTimeForm")
                return false;
            caption = w->windowTitle();
            open = df().KundeTimerApen;
            w->close();
            return true;
        };
        QTest::mouseClick(register_.SpeedButton4, Qt::LeftButton);
        QCOMPARE(caption, QString("Timer til Alfa Bygg AS"));
        QVERIFY(open);
        QVERIFY(!df().KundeTimerApen);
    }

    void filtersSumsAndMarks()
    {
        TKundeTimeForm w(nullptr, m_df.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Table &t = *df().TidTable;
        QCOMPARE(w.windowTitle(), QString("Timer til Alfa Bygg AS"));
        QCOMPARE(t.Filter(), QString("REG_NR=12001 AND AVLEST=FALSE"));
        QVERIFY(w.IkkeAvlestsorter->isChecked() && w.Ikkeavlest1->isChecked());
        QCOMPARE(t.RecordCount(), qint64(2));

        // Sums of the current filter, five characters and one decimal.
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        QCOMPARE(w.Panels[1]->text(), QString("  9.5"));
        QCOMPARE(w.Panels[2]->text(), QString("  1.0"));
        QCOMPARE(w.Panels[3]->text(), QString("  0.5"));
        QTest::mouseClick(w.Avlestsorter, Qt::LeftButton);
        QCOMPARE(t.Filter(), QString("REG_NR=12001 AND AVLEST=TRUE"));
        QVERIFY(w.Avlest1->isChecked());
        w.Summer1->trigger();
        QCOMPARE(w.Panels[1]->text(), QString("  4.0"));
        QCOMPARE(w.Panels[2]->text(), QString("  0.0"));
        w.Alle1->trigger();
        QCOMPARE(t.Filter(), QString("REG_NR=12001"));
        QVERIFY(w.NullFilterKnapp->isChecked());
        QCOMPARE(t.RecordCount(), qint64(3));

        // One marked as read leaves the unread list.
        QTest::mouseClick(w.IkkeAvlestsorter, Qt::LeftButton);
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCOMPARE(t.RecordCount(), qint64(1));
        QCOMPARE(unread(12001), qint64(1));
        // All of them; the other company's hours stay unread; a second run changes nothing.
        w.Alle1->trigger();
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        QCOMPARE(unread(12001), qint64(0));
        QCOMPARE(unread(12002), qint64(1));
        QCOMPARE(t.Filter(), QString("REG_NR=12001 AND AVLEST=FALSE"));
        w.Merkalle1->trigger();
        QCOMPARE(unread(12001), qint64(0));
        QCOMPARE(unread(12002), qint64(1));
        w.close();
    }

    void markAllEndsAtARecordThatCannotBeStored()
    {
        // A time typed long ago that the rules refuse now: its post fails with the message,
        // and the run ends there instead of trying it again and again.
        hour(12001, "07.03.2024", 1, 0, 0, false, "8a");
        hour(12001, "08.03.2024", 1, 0, 0, false);
        QVERIFY(df().TidTable->Refresh());
        TKundeTimeForm w(nullptr, m_df.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList told;
        m_onModal = [&](QWidget *m) {
            for (QLabel *l : m->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    told << l->text();
            m->close();
            return true;
        };
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        QVERIFY2(told.join(" ").contains("Fra-tiden \"8a\""), qPrintable(told.join(" | ")));
        // The last one (08.03) was marked before the refused one; the refused one and those
        // before it in the list stay unread.
        QCOMPARE(unread(12001), qint64(3));
        QCOMPARE(df().TidTable->State(), TableState::Browse);
        w.close();
    }

    void typedHoursBelongToTheCompanyAndKeysReachTheTable()
    {
        TKundeTimeForm w(nullptr, m_df.get());
        df().KundeTimerApen = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.IncDato, Qt::LeftButton);
        QVERIFY(df().OkDato);
        df().Arbeid.date = QDate(2024, 3, 10);
        QTest::mouseClick(w.DBNavigator1->Button(DBNavigator::nbInsert), Qt::LeftButton);
        QCOMPARE(df().TidTableREG_NR->AsFloat(), 12001.0);
        QCOMPARE(df().TidTableDATO->AsDateTime().date(), QDate(2024, 3, 11));
        df().TidTableTEKST->SetAsString("Service");
        QTest::mouseClick(w.DBNavigator1->Button(DBNavigator::nbPost), Qt::LeftButton);
        QCOMPARE(unread(12001), qint64(3));
        QTest::mouseClick(w.IncDato, Qt::LeftButton);
        QVERIFY(!df().OkDato);
        df().KundeTimerApen = false;

        int printed = 0;
        SetTableKeyAction(Qt::ControlModifier, Qt::Key_P, [&](Table &t) {
            QCOMPARE(&t, df().TidTable);
            ++printed;
        });
        QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
        SetTableKeyAction(Qt::ControlModifier, Qt::Key_P, nullptr);
        QCOMPARE(printed, 1);
        w.close();
    }
};

QTEST_MAIN(CustomerHoursTest)
#include "wtest_tkundetimeform.moc"
