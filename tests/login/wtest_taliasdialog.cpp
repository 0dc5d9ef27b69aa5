// The database alias dialog's three buttons through TableChangeAlias, on a real single-user
// session with two databases: one table moves, every table reopens, or nothing changes.
#include "taliasdialog.h"

#include "datawindows.h"
#include "clientconfig.h"
#include "dataflags.h"
#include "modalwatch.h"
#include "programstop.h"
#include "serversession.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "terrorform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Answers the alias dialog as a user would while TableChangeAlias waits for it, then checks the
// stored settings and which database each table stands on. The handler given to whenModal has to
// be registered before the call, because the call does not return until the dialog is answered.
// Each test gets new data tables, a new dialog and a new folder from init, and cleanup takes the
// global links to the dialog away again. This helper selects the old text first, so that the typed
// keys replace it instead of being added to it.
void typeAlias(TAliasdialog *d, const QString &alias)
{
    QLineEdit *edit = d->Aliasnavn->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, alias);
}

} // namespace

class AliasdialogTest : public QObject {
    Q_OBJECT

private:
    // Declared first, so the folder is destroyed after the tables and the dialog. cleanup leaves
    // it alone; the next init replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDataFiler> m_df;
    std::unique_ptr<TAliasdialog> m_dialog;

private slots:
    void init()
    {
        InstallDataWindows(); // as the program does at start
        m_dir = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_dir->path());
        ResetSettingsStore();
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetClientConfigFilePath(m_dir->path() + "/ffclient.ini");
        SetCurrentUserName("ola");
        ResetProgramStop();
        SetProgramEnding(false);
        // These must be written before DataFilerCreate opens the tables. Firma gets a folder
        // setting, Verkstua, while Salg gets none, and the change-all test rests on that
        // difference.
        WriteSetting("Net_Protokoll", "Single User");
        WriteSetting("Database_Firma_Åpnes", "1");
        WriteSetting("Database_Firma_Mappe", "Verkstua");
        WriteSetting("Database_Salg_Åpnes", "1");
        m_df = std::make_unique<TDataFiler>();
        m_df->ParamStr = {"reklamasjon", "-autologon"};
        m_df->DataFilerCreate();
        QVERIFY(m_df->Serversession->Active());
        QVERIFY(m_df->Serversession->AddAlias("LAGER", m_df->Serversession->AliasFolder()));
        QVERIFY(m_df->FirmaTable->Active());
        m_dialog = std::make_unique<TAliasdialog>();
        // The global is a plain pointer to the dialog that m_dialog owns, so it is valid only
        // until cleanup.
        Aliasdialog = m_dialog.get();
        SetAliasDialogHook(RunAliasDialog);
    }

    // The hook and the global pointer go first, so that neither leads to the dialog once it is
    // destroyed.
    void cleanup()
    {
        SetAliasDialogHook({});
        Aliasdialog = nullptr;
        m_dialog.reset();
        m_df.reset();
        SetClientConfigFilePath(QString());
    }

    // What the dialog shows is copied into locals and compared after the call, because a failed
    // check inside the handler leaves only the handler and not the test.
    void changeChosenTableMovesOnlyThatTable()
    {
        QStringList listed;
        QString shown, selected;
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TAliasdialog *>(w);
            QVERIFY(d);
            for (int i = 0; i < d->Aliasnavn->count(); ++i)
                listed << d->Aliasnavn->itemText(i);
            // Read before typing, which would replace both the text and the selection.
            shown = d->Aliasnavn->currentText();
            selected = d->Aliasnavn->lineEdit()->selectedText();
            typeAlias(d, "LAGER");
            QTest::mouseClick(d->OkBtn, Qt::LeftButton);
        });
        QVERIFY(TableChangeAlias(*m_df->FirmaTable));
        // LAGER comes first although it was added when Verkstua was already in use, so the list
        // does not follow the order of adding.
        QCOMPARE(listed, QStringList({"LAGER", "Verkstua"}));
        QCOMPARE(shown, QString("Verkstua"));
        QCOMPARE(selected, QString("Verkstua"));
        QCOMPARE(m_dialog->windowTitle(), QString("Koble til database:"));
        QCOMPARE(ReadSetting("Net_Alias"), QString("LAGER"));
        QCOMPARE(ReadSetting("Database_SistBrukt"), QString("LAGER"));
        QVERIFY(m_df->FirmaTable->Active());
        QCOMPARE(m_df->FirmaTable->DatabaseName(), QString("LAGER"));
        // The other tables keep both their database and their open state.
        QCOMPARE(m_df->KontaktTable->DatabaseName(), QString("Verkstua"));
        QCOMPARE(m_df->ReklamasjonTable->DatabaseName(), QString("Verkstua"));
        QVERIFY(m_df->KontaktTable->Active() && m_df->ReklamasjonTable->Active());
    }

    // The dialog takes a name that is not in its list; the failure comes only when the table is
    // opened on it.
    void anUnknownAliasIsAcceptedAndItsTableReports4101()
    {
        QStringList error;
        whenModal([&](QWidget *w) {
            auto *d = qobject_cast<TAliasdialog *>(w);
            typeAlias(d, "Ukjent");
            // Registered before the click on OK, because the error window opens within the same
            // TableChangeAlias call and would otherwise wait for an answer.
            whenModal([&](QWidget *e) {
                auto *f = qobject_cast<TErrorForm *>(e);
                QVERIFY(f);
                error << f->Label1->text() << f->Label2->text() << f->PanelText(0) << f->PanelText(1);
                QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            });
            QTest::mouseClick(d->OkBtn, Qt::LeftButton);
        });
        QVERIFY(!TableChangeAlias(*m_df->FirmaTable));
        QCOMPARE(error, QStringList({"Databasen finnes ikke", "Ukjent", "FlashFiler", "4101"}));
        // The alias stays stored although the call returns false and the table is left closed: a
        // failed opening does not roll the settings back.
        QCOMPARE(ReadSetting("Net_Alias"), QString("Ukjent"));
        QCOMPARE(ReadSetting("Database_SistBrukt"), QString("Ukjent"));
        QVERIFY(!m_df->FirmaTable->Active());
    }

    void cancelPutsTheCurrentAliasBackAndChangesNothing()
    {
        // The button and the Escape key must do the same. The second round also relies on the
        // first having changed nothing.
        for (const bool escape : {false, true}) {
            QString afterCancel;
            whenModal([&](QWidget *w) {
                auto *d = qobject_cast<TAliasdialog *>(w);
                typeAlias(d, "LAGER");
                if (escape)
                    QTest::keyClick(d, Qt::Key_Escape);
                else
                    QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
                // Read after the cancel but still in the handler, so it shows that cancelling
                // itself replaced the typed LAGER.
                afterCancel = d->Aliasnavn->currentText();
            });
            QVERIFY(!TableChangeAlias(*m_df->FirmaTable));
            QCOMPARE(afterCancel, QString("Verkstua"));
            QCOMPARE(ReadSetting("Database_SistBrukt"), QString("Verkstua"));
            QCOMPARE(ReadNetAlias(), QString("Verkstua"));
            QVERIFY(m_df->FirmaTable->Active());
            QCOMPARE(m_df->FirmaTable->DatabaseName(), QString("Verkstua"));
        }
    }

    void changeAllReopensEveryTableOnItsGroupsAlias()
    {
        whenModal([](QWidget *w) {
            auto *d = qobject_cast<TAliasdialog *>(w);
            typeAlias(d, "LAGER");
            QTest::mouseClick(d->BrukKnapp, Qt::LeftButton);
        });
        QVERIFY(TableChangeAlias(*m_df->FirmaTable));
        // Firma has its own alias; Salg has none and follows the new current alias.
        QCOMPARE(m_df->KontaktTable->DatabaseName(), QString("Verkstua"));
        // Salg has no folder setting, so this table moves from Verkstua to the typed LAGER, while
        // KontaktTable is opened on Verkstua again.
        QCOMPARE(m_df->ReklamasjonTable->DatabaseName(), QString("LAGER"));
        QCOMPARE(m_df->FirmaTable->DatabaseName(), QString("LAGER"));
        // The database name alone does not tell whether a table is open, so that is checked for
        // each of the three.
        for (Table *t : {m_df->KontaktTable, m_df->ReklamasjonTable, m_df->FirmaTable})
            QVERIFY2(t->Active(), qPrintable(t->TableName()));
        QCOMPARE(ReadSetting("Database_SistBrukt"), QString("LAGER"));
    }
};

QTEST_MAIN(AliasdialogTest)
#include "wtest_taliasdialog.moc"
