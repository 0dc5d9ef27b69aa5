// The transfer window and the FTP server dialog, driven against a real FTP server on
// 127.0.0.1: what the window shows while a file is on its way, and the server settings
// typed in the dialog when no server is known.
#include "ftpfiles.h"
#include "ftptestserver.h"
#include "ftptransfer.h"
#include "inifile.h"
#include "loglines.h"
#include "modalwatch.h"
#include "settings.h"
#include "testenv.h"
#include "tftpform.h"
#include "tserveroppsettform.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

// GoogleTest finds this function through the argument's namespace, so it must stay at global scope
// beside QString and not move into the anonymous namespace below. Failed comparisons then print
// readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// What the transfer window showed, read at every tick of a timer while the transfer ran.
struct Seen {
    // Each list holds the changes in order, not one item per tick.
    QStringList titles, files, states, counts;
    int maximum = 0;
    int ticks = 0;
};

// Create the watch before the transfer starts, since the transfer call returns only when it is
// over. The readings come from a timer and so depend on events being processed meanwhile; a
// transfer that blocked the event loop would leave them empty.
class WindowWatch {
public:
    WindowWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The window is made inside the call under test, so no pointer to it is at hand and it
            // has to be looked up among the top-level widgets.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<TFTPform *>(w);
                if (!form || !form->isVisible())
                    continue;
                ++seen.ticks;
                // Adds a value only when it differs from the last one: readings 0, 0, 4096, 4096
                // are kept as 0, 4096. A value that returns later is listed again.
                auto add = [](QStringList &l, const QString &v) {
                    if (l.isEmpty() || l.last() != v)
                        l << v;
                };
                add(seen.titles, form->windowTitle());
                add(seen.files, form->ftpfil->text());
                add(seen.states, form->Panel1->text());
                add(seen.counts, form->Panel0->text());
                // Overwritten at each reading, so the last one seen remains.
                seen.maximum = form->ProgressBar1->maximum();
            }
        });
        m_timer.start(5);
    }
    Seen seen;

private:
    QTimer m_timer;
};

// Gives each test its own settings folder and no leftover FTP connection. The scratch folder is a
// member, so it outlives TearDown and goes with the fixture.
class FtpWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        ResetSettingsStore();
        // Points the settings folder into the scratch folder before SettingsStartup runs, so the
        // order of these calls matters.
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetLogSwitch(true);
        ResetFtpConnection();
        InstallServerSettingsDialog();
        local = m_dir->path();
    }
    void TearDown() override
    {
        // The dialog hook and the connection are not part of the fixture object, so they are
        // cleared by hand or the next test would inherit them.
        SetServerSettingsDialog({});
        ResetFtpConnection();
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    QString local;
};

TEST_F(FtpWindows, TheWindowShowsTheTransferWhileItRuns)
{
    // A slow data channel, so that the window is seen at work.
    FtpTestServer server(FtpTestServer::Options{false, 300 * 1000});
    RK_START_FTP_OR_SKIP(server);
    const QByteArray content(900 * 1000, 'k');
    ASSERT_TRUE(testenv::writeFile(server.file("VARNHOLT.INI"), content));
    SetFtpConnection(server.address(), server.user(), server.password());

    WindowWatch watch;
    EXPECT_TRUE(DownloadFile(local + "/VARNHOLT.INI"));
    // A copy, because the watch keeps running and would also record the later transfers of this
    // test.
    const Seen s = watch.seen;
    EXPECT_EQ(testenv::readFile(local + "/VARNHOLT.INI"), content);
    // The program's timers ran all along: the window was painted while the bytes came.
    EXPECT_GT(s.ticks, 20);
    EXPECT_EQ(s.titles.last(), server.address());
    EXPECT_TRUE(s.files.contains("VARNHOLT.INI"));
    EXPECT_TRUE(s.states.contains("Laster ned data")) << s.states.join(", ").toStdString();
    // The bar's range is the file size in bytes, here 900 000.
    EXPECT_EQ(s.maximum, content.size());
    // One reading strictly between 0 and 900 000 is enough to show that the count moved. Text that
    // is not a number converts to 0 and so does not pass.
    const bool between = std::any_of(s.counts.begin(), s.counts.end(), [&](const QString &c) {
        return c.toLongLong() > 0 && c.toLongLong() < content.size();
    });
    EXPECT_TRUE(between) << "the byte count moves while the file comes: " << s.counts.join(", ").toStdString();
    // Looks for hidden windows too, and must come before the test makes forms of its own.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFTPform *>(w)) << "the window lives for one transfer";

    // What the window shows when the transfer has ended.
    {
        // DownloadFile leaves no window to inspect, so the form is driven directly here; its
        // labels can still be read after it has hidden itself.
        TFTPform form;
        EXPECT_EQ(form.HentFil(local + "/VARNHOLT.INI"), FtpOk);
        EXPECT_EQ(form.Panel0->text(), QString::number(content.size()));
        EXPECT_EQ(form.Panel1->text(), "Frakoblet");
        EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
        EXPECT_FALSE(form.isVisible());
    }

    WindowWatch upload;
    // Sends back the file that the download above has just put in the local folder.
    EXPECT_TRUE(UploadFile(local + "/VARNHOLT.INI"));
    EXPECT_TRUE(upload.seen.states.contains("Laster opp data")) << upload.seen.states.join(", ").toStdString();
    TFTPform form;
    EXPECT_EQ(form.SendFil(local + "/VARNHOLT.INI"), FtpOk);
    EXPECT_EQ(form.Panel0->text(), QString::number(content.size()));
    EXPECT_EQ(form.Panel1->text(), "Frakoblet");
}

// The download asks for a file the test never put on the server, and the upload names one that
// does not exist locally.
TEST_F(FtpWindows, FailedTransferReturnsFalse)
{
    FtpTestServer server;
    RK_START_FTP_OR_SKIP(server);
    SetFtpConnection(server.address(), server.user(), server.password());
    ASSERT_TRUE(testenv::writeFile(local + "/VARNHOLT.INI", "kept"));
    EXPECT_FALSE(DownloadFile(local + "/VARNHOLT.INI"));
    EXPECT_FALSE(UploadFile(local + "/MISSING.INI"));
    // A failed download must neither empty nor replace the local file that was there before.
    EXPECT_EQ(testenv::readFile(local + "/VARNHOLT.INI"), "kept");
}

TEST_F(FtpWindows, NoServerKnownAsksForOneInTheDialog)
{
    FtpTestServer server;
    RK_START_FTP_OR_SKIP(server);
    ASSERT_TRUE(testenv::writeFile(server.file("VARNHOLT.INI"), "from server"));
    // With no server set, the download below has to open the settings dialog first.
    SetFtpConnection(QString(), QString(), QString());

    QStringList shown;
    bool clearAfterDoubleClick = false;
    // Armed before DownloadFile, which does not return while the dialog is up. It serves one
    // window only, so each later dialog needs its own call.
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TServerOppsettForm *>(w);
        ASSERT_TRUE(d);
        shown << d->windowTitle() << d->navn->text() << d->server->text() << d->brukernavn->text()
              << d->passord->text() << d->port->text() << (d->SSLL->isChecked() ? "ssl" : "plain");
        // Selecting first makes the typed keys replace the default text instead of adding to it.
        auto type = [](QLineEdit *e, const QString &text) {
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        type(d->server, server.host());
        type(d->port, QString::number(server.port()));
        type(d->brukernavn, server.user());
        type(d->passord, server.password());
        QTest::mouseDClick(d->passord, Qt::LeftButton);
        // Read before OK is clicked, while the dialog is still open.
        clearAfterDoubleClick = d->passord->echoMode() == QLineEdit::Normal;
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    // The same call that opened the dialog goes on with the typed server and fetches the file.
    EXPECT_TRUE(DownloadFile(local + "/VARNHOLT.INI"));
    EXPECT_EQ(shown, (QStringList{"Oppsett FTP-server", "Varnholt FTP-server", DefaultFtpServer(), "anonymous",
                                  "anonymous", "21", "plain"}));
    EXPECT_TRUE(clearAfterDoubleClick);
    EXPECT_EQ(testenv::readFile(local + "/VARNHOLT.INI"), "from server");

    // Stored: the password scrambled, never in clear in the file.
    ASSERT_TRUE(FlushSettings());
    // Reads the file afresh from disk, hence the flush before it.
    IniFile ini;
    ASSERT_TRUE(ini.load(SettingsFilePath()));
    EXPECT_EQ(ini.value("SERVER-SETTING-FTP", "server"), server.host());
    EXPECT_EQ(ini.value("SERVER-SETTING-FTP", "port"), QString::number(server.port()));
    EXPECT_NE(ini.value("SERVER-SETTING-FTP", "password"), server.password());
    EXPECT_EQ(UnscramblePassword(ini.value("SERVER-SETTING-FTP", "password")), server.password());
    // Searches the whole file, so the password would also be found under some other key.
    EXPECT_FALSE(testenv::readFile(SettingsFilePath()).contains(server.password().toLatin1()));

    // Shown again, the dialog loads what is stored; the SSL box and Cancel.
    QStringList again;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TServerOppsettForm *>(w);
        ASSERT_TRUE(d);
        // The password is loaded again but hidden, so the double click above had no lasting
        // effect.
        again << d->server->text() << d->port->text() << d->passord->text()
              << (d->passord->echoMode() == QLineEdit::Password ? "hidden" : "clear");
        // A click lands in the middle of a widget by default, which in a wide check box can miss
        // the box and its text; five pixels from the left edge hits the box.
        QTest::mouseClick(d->SSLL, Qt::LeftButton, {}, QPoint(5, d->SSLL->height() / 2));
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    RunServerSettingsDialog("Oppsett FTP-server", "FTP");
    EXPECT_EQ(again, (QStringList{server.host(), QString::number(server.port()), server.password(), "hidden"}));
    // Loads the stored settings again, so the checks see what OK saved.
    LoadFtpSettings();
    EXPECT_TRUE(FtpConnectionValues().ssl);
    EXPECT_EQ(FtpConnectionValues().port, server.port());

    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<TServerOppsettForm *>(w);
        ASSERT_TRUE(d);
        // Had Cancel stored this name, the reload below would return it instead of the real host.
        d->server->setText("other.invalid");
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    RunServerSettingsDialog("Oppsett FTP-server", "FTP");
    LoadFtpSettings();
    EXPECT_EQ(FtpConnectionValues().server, server.host());
}

} // namespace
