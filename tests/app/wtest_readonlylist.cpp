// The complaint list on a copy of the register in a folder this user may not write, driven
// with clicks and keys: the register is shown and counted, the user is told once that it
// cannot be changed, the change buttons are off, the searches and filters work, and a change
// asked for through the keys is refused with the reason.
#include "dbgrid.h"
#include "dbnavigator.h"
#include "readonlyplace.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "terrorform.h"
#include "tmsgform.h"
#include "treklamasjonform.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

class ReadOnlyListTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    QString m_oldCwd;
    QTemporaryDir m_dbDir;
    QString m_folder, m_path;
    QByteArray m_digest;
    std::unique_ptr<ReadOnlyPlace> m_readOnly;
    std::unique_ptr<SqliteEngine> m_engine;
    std::unique_ptr<TDataFiler> m_df;
    std::unique_ptr<TReklamasjonform> m_form;
    // Every modal window with its texts, answered with its own OK button.
    QStringList m_modals;
    QTimer m_modalGuard;

    Table &rekl() { return *m_df->ReklamasjonTable; }
    QString statusText() { return m_form->StatusPanel[0]->text(); }
    QByteArray digest()
    {
        QFile f(m_path);
        return QCryptographicHash::hash(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(),
                                        QCryptographicHash::Sha256);
    }

private slots:
    void initTestCase()
    {
        connect(&m_modalGuard, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (auto *m = qobject_cast<TMsgForm *>(w)) {
                m_modals << m->FeilMsg->text() + " | " + m->Msg1->text() + " | " + m->Msg2->text();
                QTest::mouseClick(m->OkKnapp, Qt::LeftButton);
            } else if (auto *f = qobject_cast<TErrorForm *>(w)) {
                m_modals << f->Label1->text() + " | " + f->Label2->text() + " | " + f->PanelText(1) + " | "
                                + f->PanelText(2);
                QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            } else {
                m_modals << w->windowTitle();
                w->close();
            }
        });
        m_modalGuard.start(20);
        QVERIFY(m_base.isValid());
        qputenv("APPDATA", QFile::encodeName(m_base.path()));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_base.path());
        SettingsStartup(QStringList{"reklamasjon", "--user", "tester"});

        // A register of six complaints, closed cleanly, then its folder made read-only.
        m_folder = m_dbDir.filePath("ff2");
        QVERIFY(QDir().mkpath(m_folder));
        m_path = m_folder + "/Verkstua.ff2";
        {
            SqliteEngine db;
            QVERIFY(db.open(m_path, true));
            TDataFiler desk;
            desk.SetEngineForAll(&db);
            QVERIFY(db.ensureTable(desk.ReklamasjonTable->Def()));
            const std::pair<int, const char *> rows[] = {{1, "Berg Elektro"}, {3, "Zeta Rør"}, {5, "Ødegård Bygg"},
                                                         {1, "Dahl"},         {10, "Lie"},     {3, "Haugen"}};
            int id = 0;
            for (const auto &[aktiv, kunde] : rows)
                QVERIFY(db.exec("INSERT INTO reklamasjon (id, aktiv, kunde, tiltak) VALUES (?, ?, ?, ?)",
                                {++id, aktiv, QString::fromUtf8(kunde),
                                 id == 5 ? QVariant(QStringLiteral("Sendt til Østlandet")) : QVariant()}));
        }
        m_digest = digest();
        m_readOnly = std::make_unique<ReadOnlyPlace>(m_folder);
        QVERIFY(m_readOnly->ok());

        m_engine = std::make_unique<SqliteEngine>();
        QVERIFY(m_engine->open(m_path, false));
        m_df = std::make_unique<TDataFiler>();
        m_df->SetEngineForAll(m_engine.get());
        // The list opens the table itself, as when its group is switched off.
        m_form = std::make_unique<TReklamasjonform>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(rekl().Active());
    }

    void cleanupTestCase()
    {
        m_form.reset();
        m_df.reset();
        m_engine.reset();
        // Nothing of the read-only copy was changed, and nothing was made beside it.
        QCOMPARE(digest(), m_digest);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{"Verkstua.ff2"});
        m_readOnly.reset();
        SettingsShutdown();
        QDir::setCurrent(m_oldCwd);
    }

    void shownAndToldOnce()
    {
        QCOMPARE(m_modals, QStringList{"Databasen er skrivebeskyttet | Registeret i Verkstua vises, men ingenting kan "
                                       "lagres eller endres. | "
                                       + m_path});
        m_modals.clear();
        QCOMPARE(m_form->ValgBox->currentText(), QStringLiteral("Registrerte og under behandling"));
        QCOMPARE(statusText(), QStringLiteral("4 poster"));
        QCOMPARE(m_form->DBGrid->model()->rowCount(), 4);
    }

    void changeButtonsAreOff()
    {
        DBNavigator *nav = m_form->DBNavigator1;
        for (auto b : {DBNavigator::nbInsert, DBNavigator::nbDelete, DBNavigator::nbEdit, DBNavigator::nbPost,
                       DBNavigator::nbCancel})
            QVERIFY2(!nav->Button(b)->isEnabled(), qPrintable(QString::number(int(b))));
        QVERIFY(nav->Button(DBNavigator::nbRefresh)->isEnabled());
        QTest::mouseClick(nav->Button(DBNavigator::nbInsert), Qt::LeftButton);
        QCOMPARE(rekl().State(), TableState::Browse);
        QCOMPARE(statusText(), QStringLiteral("4 poster"));
        QVERIFY(m_modals.isEmpty());
    }

    void filtersAndSearchesWork()
    {
        // Every complaint, the rejected one too.
        QComboBox *box = m_form->ValgBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
        QCOMPARE(statusText(), QStringLiteral("6 poster"));

        // The text search reads the table from the first complaint, since no index can be made
        // here.
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbFirst), Qt::LeftButton);
        QLineEdit *e = m_form->LetEdit;
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("østland"));
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(m_df->ReklamasjonTableid->AsInteger(), 5);
        QVERIFY2(m_modals.isEmpty(), qPrintable(m_modals.join("\n")));
    }

    void aChangeAskedForIsRefusedWithTheReason()
    {
        // The keys of a table window ask for an edit (F2) and a new record (F4).
        TableKeyCommand(rekl(), Qt::Key_F2, Qt::NoModifier);
        TableKeyCommand(rekl(), Qt::Key_F4, Qt::NoModifier);
        QCOMPARE(rekl().State(), TableState::Browse);
        QCOMPARE(m_modals,
                 (QStringList{"Kan ikke redigere denne posten | reklamasjon: Databasen er skrivebeskyttet og kan ikke "
                              "endres | 5 | Ikke tilgang til fil/mappe",
                              "Kan ikke sette inn ny post i skrivebeskyttet tabell | reklamasjon | 0 | "}));
        m_modals.clear();
    }
};

QTEST_MAIN(ReadOnlyListTest)
#include "wtest_readonlylist.moc"
