// "Koble til database" in the main window's menu, on a real single-user session: the alias
// dialog comes up, and "Endre valgt tabell" moves the company table alone.
#include "treklamasjonform.h"

#include "clientconfig.h"
#include "dataflags.h"
#include "programstop.h"
#include "serversession.h"
#include "settings.h"
#include "tableops.h"
#include "taliasdialog.h"
#include "tdatafiler.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs the real menu path with simulated mouse and keys, then checks the result on the tables
// themselves: which database each one names and whether it is open.
class KobleTilDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void movesOnlyTheCompanyTable()
    {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        ResetSettingsStore();
        qputenv("APPDATA", (dir.path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetClientConfigFilePath(dir.path() + "/ffclient.ini");
        // These settings have to be written before DataFilerCreate, which sets up the session the
        // rest of the test uses.
        WriteSetting("Net_Protokoll", "Single User");
        WriteSetting("Database_Firma_Åpnes", "1");
        WriteSetting("Database_Salg_Åpnes", "1");
        TDataFiler data;
        data.ParamStr = {"reklamasjon", "-autologon"};
        data.DataFilerCreate();
        // The alias must exist before the dialog runs, as its name is typed there below.
        QVERIFY(data.Serversession->AddAlias("LAGER", data.Serversession->AliasFolder()));
        TReklamasjonform form(nullptr, &data);
        // Declared after the form and so destroyed before it; a Qt parent deletes the children it
        // still has, which must not happen to one on the stack.
        TAliasdialog dialog(&form);
        Aliasdialog = &dialog;
        SetAliasDialogHook(RunAliasDialog);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        bool dialogShown = false;
        // Queued before the menu click, because a modal dialog can hold that click until it
        // closes. The flag is set only once the dialog is the active modal window.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
            dialogShown = true;
            // Selected first so that the typed name replaces the text already there.
            dialog.Aliasnavn->lineEdit()->selectAll();
            QTest::keyClicks(dialog.Aliasnavn->lineEdit(), "LAGER");
            QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
        });
        QMenuBar *bar = form.MainMenu1;
        QAction *fil = bar->actions().at(0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fil).center());
        QMenu *menu = fil->menu();
        // The popup must be on screen before its entry can be clicked at its geometry.
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form.Kobletildatabase1).center());

        // A failed wait inside the lambda leaves only the lambda, so the flag is checked here too.
        QTRY_VERIFY(dialogShown);
        QTRY_COMPARE(data.FirmaTable->DatabaseName(), QString("LAGER"));
        QVERIFY(data.FirmaTable->Active());
        // The complaint and contact tables must still name Verkstua after the company table has
        // gone to LAGER.
        QCOMPARE(data.ReklamasjonTable->DatabaseName(), QString("Verkstua"));
        QVERIFY(data.ReklamasjonTable->Active());
        QCOMPARE(data.KontaktTable->DatabaseName(), QString("Verkstua"));

        // The hook and the global pointer are cleared while the local dialog still exists, so
        // neither outlives it.
        SetAliasDialogHook({});
        Aliasdialog = nullptr;
        SetClientConfigFilePath(QString());
    }
};

QTEST_MAIN(KobleTilDatabaseTest)
#include "wtest_kobletildatabase.moc"
