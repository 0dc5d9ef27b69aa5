// The login window driven with real keys and clicks: who it offers as user, the options panel,
// the protocol rules of the IP and ping buttons, the hosts file, the ping lamp, what a login
// saves where (and the password only when asked to), settings that follow the database, and
// the ways out.
#include "tbrukerform.h"

#include "datawindows.h"
#include "clientconfig.h"
#include "cp1252.h"
#include "serverconnection.h"
#include "dataflags.h"
#include "inifile.h"
#include "modalwatch.h"
#include "log.h"
#include "programstop.h"
#include "settings.h"
#include "systemqueries.h"
#include "terrorform.h"
#include "ticmpclient.h"
#include "tmsgform.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Loads the file from disk into an IniFile of its own instead of asking the settings store, so the
// tests compare what was really saved and not what memory still holds. A key the file lacks comes
// back as "<missing>", which a test can tell from an empty value.
QString iniValue(const QString &path, const QString &key, const QString &section = "STANDARD")
{
    IniFile ini;
    ini.load(path);
    return ini.contains(section, key) ? ini.value(section, key) : QStringLiteral("<missing>");
}

// The window shows the user's own settings when it opens: put them in both files.
void writeBoth(const QString &key, const QString &value)
{
    // WriteSetting goes to whichever file is open, so the same call is made twice with a switch in
    // between. The main file must be the open one on entry, and it is opened again at the end
    // because the callers build their window from there.
    WriteSetting(key, value);
    OpenUserSettings();
    WriteSetting(key, value);
    OpenMainSettings();
}

void typeInto(QLineEdit *edit, const QString &text)
{
    // The first key replaces the selection, so the field is never empty on the way.
    edit->setFocus();
    edit->selectAll();
    // keyClicks with an empty text would send no key at all and leave the old content standing, so
    // clearing a field takes a Delete on the selection.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. The
// login reads and writes process-wide state (settings store, current user, login password,
// end-of-program flags), so each test starts from a new folder and reset flags. Tests that need
// only the window build a TBrukerform directly; those that need the whole login call RunLogin()
// and drive its window from a whenModal() handler.
class BrukerformTest : public QObject {
    Q_OBJECT

private:
    // Replaced in init(), which also destroys the folder of the test before. The last one goes
    // with the test object.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString etc() const { return EtcFolder(); }
    // Asked anew at each use, since the path can change during a test: after a login with settings
    // that follow the database it names another file than before.
    QString mainFile() const { return SettingsFilePath(); }

private slots:
    void init()
    {
        InstallDataWindows(); // as the program does at start
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The working directory, the empty store and APPDATA must all be in place before
        // SettingsStartup(), so that whatever it looks up by these ways lands in the temporary
        // folder and not among the settings of the person running the tests.
        QDir::setCurrent(m_dir->path());
        ResetSettingsStore();
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetClientConfigFilePath(m_dir->path() + "/config/ffclient.ini");
        // A login leaves its outcome in these globals. Without the reset, a test could pass or
        // fail on the flags or the password of the test before it.
        ResetProgramStop();
        SetProgramEnding(false);
        SetLoginPassword(QString());
    }

    void cleanup()
    {
        // Takes back the path init() set, which lies in a folder that is about to be deleted. Qt
        // calls cleanup() after a failed test too, so the flags below do not leak from a test that
        // stopped halfway.
        SetClientConfigFilePath(QString());
        ResetProgramStop();
        SetProgramEnding(false);
    }

    void offersTheRememberedOrNamedUser()
    {
        // The cases walk through the order of choice: a name after "-bruker:" comes first, then
        // the stored name if Login_Remember is on, then the logon name of the system. An empty
        // "-bruker:" counts as no name and gives "kari"; with anne, a stray "x" and bodil on the
        // command line, the last one, bodil, is used.
        struct Case {
            const char *name;
            bool remember;
            QStringList args;
            QString user;
        } cases[] = {
            {"not remembered", false, {}, QueryLogonUserName()},
            {"remembered", true, {}, "kari"},
            {"named beats remembered", true, {"-bruker:per"}, "per"},
            {"nothing after the colon", true, {"-bruker:"}, "kari"},
            {"last named wins", false, {"-bruker:anne", "x", "-bruker:bodil"}, "bodil"},
        };
        for (const Case &c : cases) {
            WriteSettingBool("Login_Remember", c.remember);
            // Stored in every round, also when remembering is off, so the first case shows that a
            // stored name is passed over and not merely absent.
            WriteSetting("Brukernavn", "kari");
            TBrukerform form(nullptr, QStringList{"reklamasjon"} + c.args);
            // The window is not shown here: the constructor alone must fill the field and set the
            // current user. The field keeps the spelling given, while CurrentUserName() is in
            // capitals, "per" against "PER".
            QVERIFY2(form.Edit1->text() == c.user, c.name);
            QVERIFY2(CurrentUserName() == c.user.toUpper(), c.name);
            QCOMPARE(form.height(), TBrukerform::CollapsedHeight);
            QCOMPARE(form.windowTitle(), QStringLiteral("Pålogging"));
        }
    }

    void optionsOpenAndCloseTheLowerPanel()
    {
        TBrukerform form(nullptr, {"reklamasjon"});
        form.show();
        // Focus, visibility and mouse clicks depend on the window being on the screen, so the
        // checks wait until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Logg på programmet:"));
        QCOMPARE(form.versjonlabel->text(), QStringLiteral("Verkstua versjon 4.98-364 30.01.2011"));
        QVERIFY(form.ePassord->hasFocus());
        QCOMPARE(form.height(), 280);
        QTest::mouseClick(form.merknapp, Qt::LeftButton);
        QCOMPARE(form.height(), 520);
        QCOMPARE(form.merknapp->text(), QStringLiteral("<< Alternativer"));
        // The window grew from 280 to 520, and the alias field should now lie inside it. A child
        // cut off by the window's edge still answers true to isVisible(), but its visible region
        // is empty, so the region is what gets tested.
        QVERIFY(form.eAlias->visibleRegion().isEmpty() == false);
        QTest::mouseClick(form.merknapp, Qt::LeftButton);
        QCOMPARE(form.height(), 280);
        QCOMPARE(form.merknapp->text(), QStringLiteral("Alternativer >>"));
        QVERIFY(!form.UseConfigServer->isEnabled());
    }

    void protocolDecidesBetweenTheIpAndPingButtons()
    {
        WriteSetting("Net_Protokoll", "Single User");
        TBrukerform form(nullptr, {"reklamasjon"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.merknapp, Qt::LeftButton);
        // Puts the three visibilities into one text such as "ip=1 ping=0 lamp=0", so one
        // comparison covers the whole rule and a failure shows the state of all three.
        auto visible = [&] {
            return QString("ip=%1 ping=%2 lamp=%3")
                .arg(form.ipknapp->isVisible())
                .arg(form.pingknapp->isVisible())
                .arg(form.ipshape->isVisible());
        };
        QCOMPARE(visible(), QString("ip=0 ping=0 lamp=0"));
        // The keys go to the combo box's inner edit field, as they would from a user, so the
        // buttons must follow the text as it is typed and not only a choice from the list.
        typeInto(form.eProtocol->lineEdit(), "TCP/IP");
        QCOMPARE(visible(), QString("ip=1 ping=0 lamp=0"));
        typeInto(form.eServer, "ff_server@10.0.0.1");
        // With TCP/IP chosen, the "@" in the server text decides: a bare name offers the address
        // lookup, a name with an address offers the ping. The lamp comes with the ping button and
        // is gray until a ping has been made.
        QCOMPARE(visible(), QString("ip=0 ping=1 lamp=1"));
        QCOMPARE(form.LampColor(), QColor(Qt::gray));
        // Single User has no server address: the "@..." goes.
        typeInto(form.eProtocol->lineEdit(), "Single User");
        QCOMPARE(form.eServer->text(), QString("ff_server"));
        QCOMPARE(visible(), QString("ip=0 ping=0 lamp=0"));
        // Other spellings are not TCP/IP.
        typeInto(form.eProtocol->lineEdit(), "tcp/ip");
        QCOMPARE(visible(), QString("ip=0 ping=0 lamp=0"));
        // A double-click fetches the server of the client configuration.
        QVERIFY(ClientConfigWriteServerName("ff_server@10.0.0.77"));
        QTest::mouseDClick(form.eServer, Qt::LeftButton);
        QCOMPARE(form.eServer->text(), QString("ff_server@10.0.0.77"));
    }

    void ipButtonTakesTheServerFromTheHostsFile()
    {
        writeBoth("Net_Protokoll", "TCP/IP");
        TBrukerform form(nullptr, {"reklamasjon"});
        const QString hosts = m_dir->path() + "/hosts";
        QFile f(hosts);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("127.0.0.1\tlocalhost\n10.20.30.40\tff_server\n");
        f.close();
        form.HostsFile = hosts;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.merknapp, Qt::LeftButton);
        QVERIFY(form.ipknapp->isVisible());
        QTest::mouseClick(form.ipknapp, Qt::LeftButton);
        QCOMPARE(form.eServer->text(), QString("ff_server@10.20.30.40"));
        // The address filled in brings an "@" into the text, so the same rule that typing follows
        // swaps the two buttons.
        QVERIFY(form.pingknapp->isVisible());
        QVERIFY(!form.ipknapp->isVisible());

        // A missing hosts file changes nothing.
        typeInto(form.eServer, "");
        form.HostsFile = m_dir->path() + "/finnes-ikke";
        QTest::mouseClick(form.ipknapp, Qt::LeftButton);
        QCOMPARE(form.eServer->text(), QString());
    }

    void pingLampShowsWhetherTheServerAnswered()
    {
        // Listening is enough for an answer: the system completes the connection, and the test has
        // no need to accept it. No port is given, so the system picks a free one and runs side by
        // side do not collide.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // Finds a port where nobody answers: the probe gets a free port from the system, the
        // number is kept, and the listener is closed again so that a connection to it is refused.
        const quint16 closed = probe.serverPort();
        probe.close();

        writeBoth("Net_Protokoll", "TCP/IP");
        writeBoth("Net_Servernavn", QString("ff_server@127.0.0.1:%1").arg(server.serverPort()));
        TBrukerform form(nullptr, {"reklamasjon"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.merknapp, Qt::LeftButton);
        QVERIFY2(form.pingknapp->isVisible(), qPrintable(form.eServer->text()));
        QTest::mouseClick(form.pingknapp, Qt::LeftButton);
        // Compared straight after the click, with no waiting, so the ping has to be finished and
        // the lamp coloured before the click handler returns.
        QCOMPARE(form.LampColor(), QColor(0, 255, 0));
        // Without "@" the ping does nothing and the lamp keeps its colour.
        typeInto(form.eServer, "ff_server");
        QTest::mouseClick(form.pingknapp, Qt::LeftButton);
        QCOMPARE(form.LampColor(), QColor(0, 255, 0));
        // The lamp is still green from the first ping, so red can only come from this one having
        // failed.
        typeInto(form.eServer, QString("ff_server@127.0.0.1:%1").arg(closed));
        QTest::mouseClick(form.pingknapp, Qt::LeftButton);
        QCOMPARE(form.LampColor(), QColor(Qt::red));
    }

    void aLoginSavesBothFilesTheClientConfigurationAndThePasswordOnlyWhenRemembered()
    {
        // The order matters. The second round starts from the files of the first, where a password
        // is stored for the same user, so it also shows that a login without the tick removes the
        // old password and does not just refrain from writing a new one.
        for (const bool remember : {true, false}) {
            // The handler has to be set up before RunLogin(), which does not return until the
            // login window has closed. QVERIFY inside it leaves only the handler, not the test.
            whenModal([remember](QWidget *w) {
                auto *f = qobject_cast<TBrukerform *>(w);
                QVERIFY(f);
                typeInto(f->Edit1, "Ola");
                typeInto(f->ePassord, "hemmelig");
                // The box opens with the choice stored earlier, so it is clicked only when it
                // differs from what the round wants. The click goes 5 pixels from the left edge,
                // on the box itself, because the middle of a wide check box can lie outside its
                // active part.
                if (f->Husk->isChecked() != remember)
                    QTest::mouseClick(f->Husk, Qt::LeftButton, {}, QPoint(5, f->Husk->height() / 2));
                QTest::mouseClick(f->merknapp, Qt::LeftButton);
                typeInto(f->eAlias, "Lager");
                typeInto(f->eProtocol->lineEdit(), "TCP/IP");
                typeInto(f->eServer, "ff_server@10.0.0.9");
                QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            });
            QVERIFY(RunLogin({"reklamasjon"}));
            QCOMPARE(LoginPassword(), QString("hemmelig"));
            QCOMPARE(CurrentUserName(), QString("OLA"));
            const QString user = etc() + "OLA.INI";
            for (const QString &file : {mainFile(), user}) {
                QCOMPARE(iniValue(file, "Net_Alias"), QString("Lager"));
                QCOMPARE(iniValue(file, "Net_Protokoll"), QString("TCP/IP"));
                QCOMPARE(iniValue(file, "Net_Servernavn"), QString("ff_server@10.0.0.9"));
                QCOMPARE(iniValue(file, "INI_ALIAS"), QString("0"));
                // Searches the raw bytes and not one key, so the readable password would be found
                // wherever in the file it had ended up.
                QFile raw(file);
                QVERIFY(raw.open(QIODevice::ReadOnly));
                QVERIFY2(!raw.readAll().contains("hemmelig"), qPrintable(file));
            }
            // Which user to offer has to be known before any user's own file can be chosen, so
            // these two are looked for in the main file. The password belongs to one user and must
            // be absent there in both rounds.
            QCOMPARE(iniValue(mainFile(), "Login_Remember"), QString(remember ? "1" : "0"));
            QCOMPARE(iniValue(mainFile(), "Brukernavn"), QString("Ola"));
            QCOMPARE(iniValue(mainFile(), "Net_Passord"), QString("<missing>"));
            const QString stored = iniValue(user, "Net_Passord");
            if (remember)
                QCOMPARE(UnscramblePassword(stored), QString("hemmelig"));
            else
                QCOMPARE(stored, QString("<missing>"));
            QCOMPARE(ClientConfigReadServerName(), QString("ff_server@10.0.0.9"));
            QCOMPARE(ClientConfigReadProtocol(), QString("TCP/IP"));
            QVERIFY(!ProgramEnding());
        }
    }

    void aPasswordThatScramblesIntoALineBreakIsNotRemembered()
    {
        // 'ø' (248) at the 18th place scrambles to 248 + 18 = 266, a line feed.
        const QString password = QString(17, QLatin1Char('a')) + QString::fromUtf8("ø");
        // Makes sure the example still does what the test needs. The code is kept in one byte, so
        // 266 becomes 266 - 256 = 10. An INI file holds one value on each line, so a value with a
        // line feed in it could not be read back whole.
        QVERIFY(ScramblePassword(password).contains(QLatin1Char('\n')));
        whenModal([password](QWidget *w) {
            auto *f = qobject_cast<TBrukerform *>(w);
            typeInto(f->Edit1, "Ola");
            typeInto(f->ePassord, password);
            // The box must be ticked, otherwise the missing password would be explained by the
            // user's choice and the test would show nothing about the line feed.
            if (!f->Husk->isChecked())
                QTest::mouseClick(f->Husk, Qt::LeftButton, {}, QPoint(5, f->Husk->height() / 2));
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        });
        QVERIFY(RunLogin({"reklamasjon"}));
        QCOMPARE(LoginPassword(), password);
        const QString user = etc() + "OLA.INI";
        QCOMPARE(iniValue(user, "Net_Passord"), QString("<missing>"));
        // Only the password is left out: the rest of the login still reaches the user's file.
        QCOMPARE(iniValue(user, "Net_Alias"), ReadNetAlias());
    }

    void settingsFollowTheDatabaseWhenAsked()
    {
        whenModal([](QWidget *w) {
            auto *f = qobject_cast<TBrukerform *>(w);
            QTest::mouseClick(f->merknapp, Qt::LeftButton);
            typeInto(f->eAlias, "LAGER");
            QTest::mouseClick(f->InifilAlias, Qt::LeftButton, {}, QPoint(5, f->InifilAlias->height() / 2));
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        });
        // Kept before the login, since mainFile() gives another path afterwards. The switch
        // INI_ALIAS is looked for in this first file, while the alias "LAGER" gives the name of
        // the new one, LAGER.ini in the same settings folder.
        const QString original = mainFile();
        QVERIFY(RunLogin({"reklamasjon"}));
        QCOMPARE(iniValue(original, "INI_ALIAS"), QString("1"));
        QCOMPARE(mainFile(), etc() + "LAGER.ini");
        // The store itself must have moved as well, so that later writes go to the new file and
        // not to the one the program started with.
        QCOMPARE(BackingFilePath(), etc() + "LAGER.ini");
        QCOMPARE(iniValue(etc() + "LAGER.ini", "Net_Alias"), QString("LAGER"));
    }

    void storedPasswordShowsUnlessItIsTooShort()
    {
        for (const auto &[stored, shown] : {std::pair<QString, QString>{"x", ""},
                                            std::pair<QString, QString>{ScramblePassword("pw42"), "pw42"}}) {
            // The user must be set before OpenUserSettings(), because the file it opens is that of
            // the current user. The main file is opened again before the window is built, and the
            // window has to fetch the password from the user's file by itself.
            SetCurrentUserName("ola");
            OpenUserSettings();
            WriteSetting("Net_Passord", stored);
            OpenMainSettings();
            TBrukerform form(nullptr, {"reklamasjon", "-bruker:ola"});
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.ePassord->text(), shown);
            // The text can be read by the program, but the field shows it masked, also when it
            // came from the file and was not typed.
            QCOMPARE(form.ePassord->echoMode(), QLineEdit::Password);
            form.hide();
        }
    }

    void leavingTheUserNameShowsThatUsersOwnSettings()
    {
        SetCurrentUserName("per");
        OpenUserSettings();
        WriteSetting("Net_Servernavn", "per@10.0.0.2");
        WriteSetting("Net_Protokoll", "TCP/IP");
        OpenMainSettings();
        TBrukerform form(nullptr, {"reklamasjon", "-bruker:kari"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Tab moves the focus only in an active window, and the reload hangs on the name field
        // losing the focus.
        QApplication::setActiveWindow(&form);
        typeInto(form.Edit1, "per");
        QTest::keyClick(form.Edit1, Qt::Key_Tab);
        QCOMPARE(CurrentUserName(), QString("PER"));
        QCOMPARE(form.eServer->text(), QString("per@10.0.0.2"));
        // Reading the other user's settings opens that user's file for a moment. The main file
        // must be the open one again afterwards, or the next write would end up with "per".
        QCOMPARE(BackingFilePath(), mainFile());
    }

    void theUserNameReloadsOnlyForAnotherUserLeftForAnotherControl()
    {
        // The two users differ in both server and password, so each later check can tell whose
        // settings the window is showing.
        for (const auto &[user, server, password] : {std::tuple{"kari", "kari@10.0.0.1", "lagret"},
                                                     std::tuple{"per", "per@10.0.0.2", "pers"}}) {
            SetCurrentUserName(user);
            OpenUserSettings();
            WriteSetting("Net_Servernavn", server);
            WriteSetting("Net_Passord", ScramblePassword(password));
            OpenMainSettings();
        }
        TBrukerform form(nullptr, {"reklamasjon", "-bruker:kari"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        // Focus arrives through the event loop some time after the window is shown, so the check
        // is repeated until it holds.
        QTRY_COMPARE(QApplication::focusWidget(), form.ePassord);
        QCOMPARE(form.ePassord->text(), QString("lagret"));

        // A password typed, then the name visited and left unchanged: the password stays.
        typeInto(form.ePassord, "nytt");
        form.Edit1->setFocus();
        QTest::keyClick(form.Edit1, Qt::Key_Tab);
        QCOMPARE(form.ePassord->text(), QString("nytt"));
        QCOMPARE(form.eServer->text(), QString("kari@10.0.0.1"));

        // Another name, then another window, then the field's context menu: neither is a
        // move to another control of the login.
        typeInto(form.Edit1, "per");
        // A second top-level window takes the activation away, so the name field loses its focus
        // without the user having gone to another field. Had this caused a reload, the typed
        // "nytt" would have been replaced by "pers".
        QWidget elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        QApplication::setActiveWindow(&elsewhere);
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        QCOMPARE(form.ePassord->text(), QString("nytt"));
        QCOMPARE(form.eServer->text(), QString("kari@10.0.0.1"));
        QApplication::setActiveWindow(&form);
        QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);

        // The event is sent straight to the field, as the menu key would do it. The open popup
        // takes the focus from the field in yet another way, and the values are checked both while
        // it is open and after Escape.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), form.Edit1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.Edit1, &menu);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(form.eServer->text(), QString("kari@10.0.0.1"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);
        QCOMPARE(form.ePassord->text(), QString("nytt"));
        QCOMPARE(form.eServer->text(), QString("kari@10.0.0.1"));
        QCOMPARE(CurrentUserName(), QString("KARI"));

        // Left for the password field with the other name: that user's own settings.
        QTest::keyClick(form.Edit1, Qt::Key_Tab);
        // The same Tab that changed nothing for "kari" now loads everything, as the name differs
        // from the current user. The typed "nytt" gives way to the stored "pers".
        QCOMPARE(CurrentUserName(), QString("PER"));
        QCOMPARE(form.eServer->text(), QString("per@10.0.0.2"));
        QCOMPARE(form.ePassord->text(), QString("pers"));
        QCOMPARE(BackingFilePath(), mainFile());
    }

    void aStoredConfigurationServerChoiceShowsClearAndDisabled()
    {
        writeBoth("UseConfigServer", "1");
        writeBoth("ConfigServer", "oppsett.lokalt");
        // What the options showed: ticked, enabled, server field enabled, its text; and
        // ticked after a click on the box.
        QList<QVariant> shown;
        // The states are collected inside the handler, because the window no longer exists for the
        // test once RunLogin() has returned.
        bool savedOnClose = false;
        whenModal([&](QWidget *w) {
            auto *f = qobject_cast<TBrukerform *>(w);
            QTest::mouseClick(f->merknapp, Qt::LeftButton);
            shown << f->UseConfigServer->isChecked() << f->UseConfigServer->isEnabled()
                  << f->ConfigServer->isEnabled() << f->ConfigLabel->isEnabled() << f->ConfigServer->text();
            // A click on a disabled box has no effect, so the last value in the list must be false
            // like the first.
            QTest::mouseClick(f->UseConfigServer, Qt::LeftButton, {}, QPoint(5, f->UseConfigServer->height() / 2));
            shown << f->UseConfigServer->isChecked();
            typeInto(f->Edit1, "ola");
            typeInto(f->eAlias, "Lager");
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            savedOnClose = f->Saved();
        });
        QVERIFY(RunLogin({"reklamasjon"}));
        QCOMPARE(shown, QList<QVariant>({false, false, false, false, QString("oppsett.lokalt"), false}));
        // Closing saved the login: nothing waits for a fetch that does not exist.
        QVERIFY(savedOnClose);
        QCOMPARE(iniValue(mainFile(), "Net_Alias"), QString("Lager"));
        // The choice stays stored for the day the fetch exists.
        QCOMPARE(iniValue(mainFile(), "UseConfigServer"), QString("1"));
    }

    void settingsThatCannotBeWrittenAreReportedAndLoggedAndTheLoginGoesOn()
    {
        SetLogSwitch(true);
        LogFileName();
        QFile::remove(LogFilePath());
        // Writes out what is waiting first, so the file exists on disk before its permissions are
        // changed and the failure comes from the login and not from older changes.
        QVERIFY(FlushSettings());
        QVERIFY(QFile::setPermissions(mainFile(), QFile::ReadOwner | QFile::ReadGroup));
        QStringList seen;
        whenModal([&seen](QWidget *w) {
            typeInto(qobject_cast<TBrukerform *>(w)->Edit1, "ola");
            // Set up inside the first handler and before the click on the login button: the
            // message appears while that click is still being handled, and nobody else would close
            // it.
            whenModal([&seen](QWidget *m) {
                auto *msg = qobject_cast<TMsgForm *>(m);
                QVERIFY(msg);
                seen << msg->FeilMsg->text() << msg->Msg1->text();
                QTest::mouseClick(msg->OkKnapp, Qt::LeftButton);
            });
            QTest::mouseClick(qobject_cast<TBrukerform *>(w)->BitBtn1, Qt::LeftButton);
        });
        const bool loggedIn = RunLogin({"reklamasjon"});
        // Write access is given back before the first check after the login, since a failing
        // QVERIFY leaves the test at once and the file would stay read-only.
        QFile::setPermissions(mainFile(), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(loggedIn);
        QCOMPARE(seen, QStringList({"Kan ikke lagre innstillingene", mainFile() + " er skrivebeskyttet"}));
        // The user's own file could be written, and the main file's changes wait in memory.
        QCOMPARE(iniValue(etc() + "OLA.INI", "Net_Alias"), QString("Verkstua"));
        QCOMPARE(ReadSetting("Login_Remember"), QString("0"));
        QStringList failures;
        QFile log(LogFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log is in code page 1252 with CR LF line ends. section(' ', 2) drops the first two
        // words of a line and keeps the rest, which here begins at "FEIL:".
        for (const QString &line : fromCp1252(log.readAll()).split("\r\n"))
            if (line.contains("FEIL:"))
                failures << line.section(' ', 2);
        QCOMPARE(failures, QStringList({"FEIL: Kan ikke lagre innstillingene: " + mainFile() + " er skrivebeskyttet"}));
        // With the file writable again, the changes that waited in memory reach the disk, as the
        // name read back below shows.
        QVERIFY(FlushSettings());
        QCOMPARE(iniValue(mainFile(), "Brukernavn"), QString("ola"));
    }

    void cancelEscAndAnEmptyUserRefuseTheLogin()
    {
        // All three refuse the login, but only the first two also stop the program. An empty user
        // name is a refusal alone, so both end flags must stay off.
        struct Case {
            const char *name;
            std::function<void(TBrukerform *)> act;
            bool ending;
        } cases[] = {
            {"cancel button", [](TBrukerform *f) { QTest::mouseClick(f->BitBtn2, Qt::LeftButton); }, true},
            {"escape", [](TBrukerform *f) { QTest::keyClick(f, Qt::Key_Escape); }, true},
            {"empty user",
             [](TBrukerform *f) {
                 typeInto(f->Edit1, "");
                 QTest::keyClick(f->ePassord, Qt::Key_Return);
             },
             false},
        };
        for (const Case &c : cases) {
            // The two first cases leave the flags on, and the third expects them off, so they are
            // cleared in each round.
            ResetProgramStop();
            SetProgramEnding(false);
            whenModal([&c](QWidget *w) { c.act(qobject_cast<TBrukerform *>(w)); });
            QVERIFY2(!RunLogin({"reklamasjon"}), c.name);
            QVERIFY2(ProgramEnding() == c.ending, c.name);
            QVERIFY2(ProgramStopRequested() == c.ending, c.name);
            QVERIFY2(LoginPassword().isEmpty(), c.name);
        }
    }

    void anUnwritableClientConfigurationIsReportedAndTheLoginStillSucceeds()
    {
        // An ordinary file stands where the path needs a folder, so ffclient.ini cannot be created
        // below it. Unlike permission bits, this also holds when the tests run as administrator.
        const QString blocker = m_dir->path() + "/blocker";
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SetClientConfigFilePath(blocker + "/Varnholt/ffclient.ini");
        QStringList seen;
        whenModal([&seen](QWidget *w) {
            typeInto(qobject_cast<TBrukerform *>(w)->Edit1, "ola");
            // The error window comes while the login closes.
            whenModal([&seen](QWidget *e) {
                auto *error = qobject_cast<TErrorForm *>(e);
                QVERIFY(error);
                seen << error->Label1->text() << error->Label2->text() << error->PanelText(1);
                QTest::mouseClick(error->BitBtn1, Qt::LeftButton);
            });
            QTest::mouseClick(qobject_cast<TBrukerform *>(w)->BitBtn1, Qt::LeftButton);
        });
        QVERIFY(RunLogin({"reklamasjon"}));
        // Only the three texts of the first error window are compared.
        QCOMPARE(seen.mid(0, 3), QStringList({"Kan ikke skrive til registeret",
                                              "Mangler rettigheter for bruker, kontakt Administrator", "0"}));
        QCOMPARE(iniValue(mainFile(), "Brukernavn"), QString("ola"));
    }
};

QTEST_MAIN(BrukerformTest)
#include "wtest_tbrukerform.moc"
