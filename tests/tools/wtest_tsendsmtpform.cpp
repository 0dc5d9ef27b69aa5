// The e-mail window driven as a user does, sending for real to the test mail servers: what
// arrives, what is logged, the "Send" button, the password asked once a run, and every
// failure ending in "Sending mislyktes " with nothing received.
#include "datawindows.h"
#include "inifile.h"
#include "loglines.h"
#include "maildir.h"
#include "mailsender.h"
#include "mailsettings.h"
#include "sendemail.h"
#include "settings.h"
#include "tinputform.h"
#include "tsendsmtpform.h"

#include <QComboBox>
#include <QLabel>
#include <QDirIterator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QCryptographicHash>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What one call of send() met on its way, noted while the windows were still open. If the e-mail
// window never appeared, windowShown stays false and the texts stay empty. sendEnabled is the
// state on opening, before the test has touched any field.
struct Seen {
    bool windowShown = false;
    QString recipient, subject, body, attachment;
    bool sendEnabled = false;
    QStringList prompts;  // input windows
    QStringList boxes;    // "title|text" of message boxes
};

} // namespace

// init() builds a new form, settings folder and handler for each test function, and for each row
// of a data-driven one, so the tests need no fixed order. The mail servers are shared by them all,
// which is why messages are told apart by a token.
class SendSmtpFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // send() recognises the e-mail window by comparing the active window with this object, so
    // SendEmail has to be using this form.
    std::unique_ptr<TSendSMTPForm> m_form;
    // Lent to the program through the global InputForm, which must not point here any longer once
    // the object is gone.
    std::unique_ptr<TInputForm> m_input;

    // Writes one key into a section of the user's settings. Both the open file and the chosen
    // section stay in force for later writes, so they are put back: without the last two lines the
    // next WriteSetting of a test would land in the mail section of the user's file.
    void setMail(const QString &section, const QString &key, const QString &value)
    {
        OpenUserSettings();
        SelectSettingsSection(section);
        WriteSetting(key, value);
        ResetSettingsSection();
        OpenMainSettings();
    }

    // The starting point of each test: no user name, hence no login and no password window, and no
    // TLS on connect. Tests that need something else overwrite single keys afterwards.
    void usePlainServer()
    {
        setMail("Smtp", "ServerName", maildir::env("RK_SMTP_HOST"));
        setMail("Smtp", "Port", maildir::env("RK_SMTP_PORT"));
        setMail("Smtp", "UserName", QString());
        setMail("Smtp", "TlsOnConnect", "0");
    }

    // SendEmail as a window of the program calls it; `inWindow` acts in the e-mail window
    // before "Send" is clicked (a null one leaves it with Esc).
    Seen send(const QString &recipient, const QString &subject, const QString &body, const QString &attachment,
              const std::function<void(TSendSMTPForm *)> &inWindow = [](TSendSMTPForm *) {},
              const QString &password = {})
    {
        // SendEmail does not return until its modal window is closed, so everything that happens
        // in the windows has to come from the timer set up here. The result is complete when that
        // call returns.
        Seen seen;
        // Each new modal window is answered by a posted action, so that the window's own
        // loop (and any loop nested in it) runs while the poller keeps watching.
        QTimer poll;
        auto handle = [&](QWidget *w) {
            if (w == m_form.get()) {
                seen.windowShown = true;
                seen.recipient = m_form->eMottager->currentText();
                seen.subject = m_form->eEmne->text();
                seen.body = m_form->eBody->toPlainText();
                seen.attachment = m_form->eFilename->text();
                // Taken before inWindow runs, so this and the texts above show what the program
                // proposed and not what the test typed.
                seen.sendEnabled = m_form->SendKnapp->isEnabled();
                // A null function is different from the default one: the default does nothing and
                // the mail is sent, a null one closes the window without sending.
                if (!inWindow) {
                    QTimer::singleShot(0, [this] { QTest::keyClick(m_form.get(), Qt::Key_Escape); });
                    return;
                }
                // Runs at once, while the click on "Send" is posted; the fields are therefore
                // filled in before the sending starts.
                inWindow(m_form.get());
                QTimer::singleShot(0, [this] { QTest::mouseClick(m_form->SendKnapp, Qt::LeftButton); });
            } else if (auto *input = qobject_cast<TInputForm *>(w)) {
                seen.prompts << input->Label1->text();
                // The password must not be readable on the screen while it is typed.
                QVERIFY(input->Edit1->echoMode() == QLineEdit::Password);
                // The password is captured by value, as this action runs after the handler has
                // returned.
                QTimer::singleShot(0, [input, password] {
                    QTest::keyClicks(input->Edit1, password);
                    QTest::mouseClick(input->OKBtn, Qt::LeftButton);
                });
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seen.boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                // The box can be closed and destroyed before the posted click gets its turn; the
                // guarded pointer is then null and the click is left out.
                QPointer<QMessageBox> b(box);
                QTimer::singleShot(0, [b] {
                    if (b)
                        QTest::mouseClick(b->button(QMessageBox::Ok), Qt::LeftButton);
                });
            }
        };
        // Each window once per showing: the e-mail window is active again when the input
        // window on top of it closes, and must not be sent twice.
        QList<QPointer<QWidget>> handled;
        connect(&poll, &QTimer::timeout, [&] {
            // Forgets windows that are destroyed or hidden, so that a window shown a second time
            // is dealt with anew, while one that merely stood behind another stays on the list.
            handled.removeIf([](const QPointer<QWidget> &h) { return !h || !h->isVisible(); });
            QWidget *w = QApplication::activeModalWidget();
            if (w && w->isVisible() && !handled.contains(w)) {
                // Entered in the list before it is handled, so that a tick arriving during the
                // handling does not take the same window again.
                handled << w;
                handle(w);
            }
        });
        // Started before SendEmail, since nothing after that call runs until the window is closed.
        poll.start(10);
        SendEmail(recipient, subject, body, attachment);
        return seen;
    }

    // Loads the file from disk into an object of its own, past the settings store, and so shows
    // what has really been written.
    QString userIni(const QString &key, const QString &section = "STANDARD")
    {
        IniFile ini;
        ini.load(UserSettingsFilePath());
        return ini.value(section, key);
    }

private slots:
    void initTestCase()
    {
        // A skip or failure in initTestCase ends the whole class, so the tests below can rely on
        // the servers. Where they are required, their absence is a failure instead of a skip.
        if (!maildir::serversRun()) {
            if (maildir::mustRun())
                QFAIL("the test mail servers are not running");
            QSKIP("no test mail servers");
        }
    }

    void init()
    {
        InstallDataWindows();
        m_dir = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_dir->path());
        // The old store goes first and APPDATA is set before the startup, so the user's file is
        // made under the temporary folder.
        ResetSettingsStore();
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        // The user is given on the command line; the access line in the log names the same user in
        // capitals.
        SettingsStartup(QStringList{QStringLiteral("reklamasjon"), QStringLiteral("--user"), QStringLiteral("kari")});
        SetLogSwitch(true);
        m_form = std::make_unique<TSendSMTPForm>();
        m_input = std::make_unique<TInputForm>();
        InputForm = m_input.get();
        InstallMailSender();
        // The password is remembered for the run and not per window, so one given in an earlier
        // test would keep the password window from appearing.
        ForgetSmtpPassword();
        usePlainServer();
        setMail("Smtp", "LogSMTP", "1");
        setMail("Smtp", "Timeout", "5");
        // This address is expected as the envelope sender and the name in the From line. The "Å"
        // makes sure that a name outside ASCII survives the header encoding.
        setMail("Email", "PersonalEmail", "avvik@firma.no");
        setMail("Email", "EmailName", "Kvalitet Ås");
    }

    void cleanup()
    {
        // The handler and the global pointer are cleared before the forms are destroyed, so that
        // neither leads to a deleted object.
        SetSendEmailHandler({});
        InputForm = nullptr;
        m_input.reset();
        m_form.reset();
        ResetSettingsStore();
    }

    // Several files in the one field, each sent as a part of its own: as set by the program
    // (a name holding "; " stays whole) and as typed by hand, separated by "; ".
    void sendsEveryFileOfTheFieldAsItsOwnPart()
    {
        // The token goes into the address and the subject, and reading by it leaves out mail from
        // other tests and earlier runs.
        const QString tok = maildir::token("files");
        const QString a = m_dir->path() + "/A57.PDF", b = m_dir->path() + "/brev; kopi.txt",
                      c = m_dir->path() + "/bilde.jpg";
        // Line ends, letters outside ASCII and 5000 bytes of 0xff, which are not valid UTF-8:
        // content that would change if an attachment were handled as text.
        const QByteArray bytesA = "%PDF-1.4\n", bytesB = "Hei\r\npå deg\n", bytesC(5000, '\xff');
        QVERIFY(testenv::writeFile(a, bytesA) && testenv::writeFile(b, bytesB) && testenv::writeFile(c, bytesC));
        const struct {
            std::function<void(TSendSMTPForm *)> fill;
            QList<QPair<QString, QByteArray>> expected;
        } cases[] = {
            {[&](TSendSMTPForm *w) {
                 // The field shows both paths joined by "; ", and the second name holds "; "
                 // itself. Splitting the shown text would give three pieces, the last being
                 // "kopi.txt"; two whole files must arrive, so the form cannot go by the text
                 // alone here.
                 w->SetAttachments({a, b});
                 QCOMPARE(w->eFilename->text(), a + "; " + b);
             },
             {{"A57.PDF", bytesA}, {"brev; kopi.txt", bytesB}}},
            {[&](TSendSMTPForm *w) {
                 // Typing replaces the list set by the program. The lone " ;" at the end must not
                 // count as a further, empty file name, and the parts have to come in the order
                 // typed.
                 w->eFilename->clear();
                 QTest::keyClicks(w->eFilename, c + "; " + a + " ;");
             },
             {{"bilde.jpg", bytesC}, {"A57.PDF", bytesA}}},
        };
        int n = 0;
        for (const auto &k : cases) {
            // Both cases use the same token, so the second reading also finds the first message;
            // the running number in the subject separates "Filer 1" from "Filer 2".
            const QString subject = QStringLiteral("Filer %1 ").arg(++n) + tok;
            const Seen seen = send("kunde-" + tok + "@kunde.no", subject, QString(), QString(), k.fill);
            QVERIFY(seen.boxes.isEmpty());
            QList<maildir::Received> got;
            for (const auto &m : maildir::read(tok))
                if (m.subject == subject)
                    got << m;
            QCOMPARE(got.size(), 1);
            // Comes before the loop, as a mismatch ends the test here and the indexing below stays
            // within the list.
            QCOMPARE(got[0].attachments.size(), k.expected.size());
            for (int i = 0; i < k.expected.size(); ++i) {
                QCOMPARE(got[0].attachments[i].filename, k.expected[i].first);
                // The hash covers the whole content, so a single altered or missing byte is found
                // without fetching the file itself.
                QCOMPARE(got[0].attachments[i].sha256,
                         QString::fromLatin1(QCryptographicHash::hash(k.expected[i].second, QCryptographicHash::Sha256).toHex()));
            }
        }
    }

    void sendsWithAttachmentThenWithoutFromTheSameWindow()
    {
        const QString tok = maildir::token("win");
        const QString pdf = m_dir->path() + "/A57.PDF";
        QVERIFY(testenv::writeFile(pdf, "%PDF-1.4\nnot really\n"));
        // Two recipients in one field, separated by a comma. Both marks are numbered %1, so a
        // single arg() fills in both.
        const QString to = QStringLiteral("kunde-%1@kunde.no, lev-%1@lev.no").arg(tok);
        const QString subject = QStringLiteral("AVVIK 57 Under behandling æøå ") + tok;
        const Seen first = send(to, subject, QString(), pdf);
        QVERIFY(first.windowShown);
        QCOMPARE(first.recipient, to);
        QCOMPARE(first.subject, subject);
        QCOMPARE(first.attachment, pdf);
        QVERIFY(first.sendEnabled);
        QVERIFY(first.boxes.isEmpty());
        QVERIFY(!m_form->isVisible());

        auto got = maildir::read(tok);
        // One message that carries both recipients in its envelope, not one message for each of
        // them.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].rcpt, (QStringList{"kunde-" + tok + "@kunde.no", "lev-" + tok + "@lev.no"}));
        QCOMPARE(got[0].subject, subject);
        QCOMPARE(got[0].mailfrom, QStringLiteral("avvik@firma.no"));
        QVERIFY2(got[0].from.contains(QStringLiteral("Kvalitet Ås")), qPrintable(got[0].from));
        QCOMPARE(got[0].attachments.size(), 1);
        QCOMPARE(got[0].attachments[0].filename, QStringLiteral("A57.PDF"));
        QCOMPARE(got[0].attachments[0].head, QStringLiteral("%PDF-1.4"));
        // The field is remembered as it was typed, with both addresses, and this is what the next
        // window proposes.
        QCOMPARE(userIni("LastEmailAddress"), to);
        // The complete list of lines, so an extra line fails as well as a missing one. The host is
        // written out, which requires RK_SMTP_HOST to be the loopback address given here.
        QCOMPARE(LoggedLines("SMTP: "),
                 (QStringList{"SMTP: KARI tillates tilgang",
                              "SMTP: fra avvik@firma.no til " + to + " via 127.0.0.1",
                              "SMTP: tilkoblet 127.0.0.1", "SMTP: melding sendt", "SMTP: koblet fra 127.0.0.1"}));

        // The next message: no recipient given, so the last one is proposed; the attachment
        // field is emptied and a text typed.
        const QString tok2 = maildir::token("again");
        const Seen second = send(QString(), "Status " + tok2, QString(), QString(), [&](TSendSMTPForm *f) {
            // The window opens with the last recipient in the field; selecting it first makes the
            // typed address replace it instead of being added to it.
            f->eMottager->lineEdit()->selectAll();
            QTest::keyClicks(f->eMottager->lineEdit(), "saksbehandler-" + tok2 + "@firma.no");
            QTest::keyClicks(f->eBody, "Linje 1");
            QTest::keyClick(f->eBody, Qt::Key_Return);
            QTest::keyClicks(f->eBody, "Linje 2");
        });
        // The proposed recipient is seen here, although another one was typed afterwards, because
        // the fields are noted before the typing.
        QCOMPARE(second.recipient, to);
        QVERIFY(second.sendEnabled);
        // The form is the same object as before, so the attachment of the first message must have
        // been cleared from it.
        QCOMPARE(second.attachment, QString());
        got = maildir::read(tok2);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].rcpt, QStringList{"saksbehandler-" + tok2 + "@firma.no"});
        QCOMPARE(got[0].body, QStringLiteral("Linje 1\nLinje 2\n"));
        QVERIFY(got[0].attachments.isEmpty());
    }

    void sendButtonFollowsTheRecipient()
    {
        // No address has been stored yet, so the window opens without a recipient and cannot send;
        // the null function leaves it with Esc.
        Seen seen = send(QString(), "x", QString(), QString(), nullptr);
        QVERIFY(seen.windowShown);
        QCOMPARE(seen.recipient, QString());
        QVERIFY(!seen.sendEnabled);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Ny epost"));
        QCOMPARE(m_form->eMottager->itemText(0), TSendSMTPForm::SupportAddress());
        // Shown directly and not through SendEmail, so the keys can be sent from here without a
        // modal loop. It is hidden again before the next send.
        m_form->show();
        QTest::keyClicks(m_form->eMottager->lineEdit(), "a");
        QVERIFY(m_form->SendKnapp->isEnabled());
        QTest::keyClick(m_form->eMottager->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!m_form->SendKnapp->isEnabled());
        m_form->hide();
        // Nothing was sent, so nothing was remembered.
        QCOMPARE(userIni("LastEmailAddress"), QString());

        OpenUserSettings();
        WriteSetting("LastEmailAddress", "sist@firma.no");
        OpenMainSettings();
        // Emptied first, so that the address found afterwards must come from the stored setting
        // and not from what the field still held.
        m_form->eMottager->setEditText(QString());
        seen = send(QString(), "x", QString(), QString(), nullptr);
        QCOMPARE(seen.recipient, QStringLiteral("sist@firma.no"));
        QVERIFY(seen.sendEnabled);
    }

    // STARTTLS and a login: the password is asked the first time only and never written;
    // a refused one is asked again.
    void loginAsksThePasswordOncePerRun()
    {
        // Three keys turn the plain set-up into one with a login: the port of the encrypted
        // server, a user name, and the test server's certificate as the one to trust.
        setMail("Smtp", "Port", maildir::env("RK_SMTPS_PORT"));
        setMail("Smtp", "UserName", maildir::env("RK_SMTP_USER"));
        setMail("Smtp", "CaFile", maildir::env("RK_SMTP_CERT"));
        const QString password = maildir::env("RK_SMTP_PASSWORD");

        const QString bad = maildir::token("badpw");
        Seen seen = send("a-" + bad + "@firma.no", "x", QString(), QString(), [](TSendSMTPForm *) {}, "feil" + password);
        // One question and then the failure box: a refused password is not asked for again within
        // the same sending. 535 in the log is the SMTP reply for a failed login.
        QCOMPARE(seen.prompts.size(), 1);
        QCOMPARE(seen.boxes, QStringList{"FEIL|Sending mislyktes "});
        QVERIFY(maildir::read(bad).isEmpty());
        QVERIFY2(LoggedLines("SMTP: ").last().contains("535"), qPrintable(LoggedLines("SMTP: ").last()));

        // The first round has to ask, as the refused password was not kept. The second round sends
        // with the password accepted in the first and opens no password window.
        for (int round = 0; round < 2; ++round) {
            const QString tok = maildir::token("login");
            seen = send("a-" + tok + "@firma.no", "x", QString(), QString(), [](TSendSMTPForm *) {}, password);
            QCOMPARE(seen.prompts.size(), round == 0 ? 1 : 0);
            QVERIFY2(seen.boxes.isEmpty(), qPrintable(seen.boxes.join(',')));
            QCOMPARE(maildir::read(tok).size(), 1);
        }
        QVERIFY(seen.prompts.isEmpty() || seen.prompts[0].contains(maildir::env("RK_SMTP_USER")));
        // Writes out what is still in memory before the files are searched; otherwise a password
        // waiting to be saved would be missed. The search covers all files below the temporary
        // folder, the settings included.
        FlushSettings();
        QDirIterator it(m_dir->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(!testenv::readFile(path).contains(password.toUtf8()), qPrintable(path));
        }
    }

    void failuresEndInTheBoxAndDeliverNothing_data()
    {
        // Each row is a separate run of the test below, with init() and cleanup() around it, so a
        // setting changed for one row does not reach the next. @TOK@ stands in for the token,
        // which is made when the row runs.
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<QString>("key");   // "Section/Key=value" changed for the case
        QTest::addColumn<QString>("reason"); // in the log line
        QTest::newRow("missing attachment") << "a-@TOK@@firma.no" << "/nowhere/A1.PDF" << "" << "finnes ikke";
        QTest::newRow("empty address") << "a-@TOK@@firma.no,,b@firma.no" << "" << "" << "tom adresse";
        QTest::newRow("malformed address") << "a-@TOK@@firma.no, ola nordmann" << "" << "" << "ugyldig adresse";
        // The second recipient is valid, but must get nothing either: one refusal stops the
        // message for all of them.
        QTest::newRow("refused recipient") << "refused@@TOK@.no, a-@TOK@@firma.no" << "" << "" << "550";
        QTest::newRow("refused sender") << "a-@TOK@@firma.no" << "" << "Email/PersonalEmail=refused@firma.no" << "550";
        QTest::newRow("no server set") << "a-@TOK@@firma.no" << "" << "Smtp/ServerName=" << "ServerName";
        // The same failure as in the first row but with the log switched off: the box still comes,
        // and the empty reason tells the test to expect no log line.
        QTest::newRow("log off") << "a-@TOK@@firma.no" << "/nowhere/A1.PDF" << "Smtp/LogSMTP=0" << "";
    }

    void failuresEndInTheBoxAndDeliverNothing()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, attachment);
        QFETCH(QString, key);
        QFETCH(QString, reason);
        const QString tok = maildir::token("f");
        recipient.replace("@TOK@", tok);
        if (!key.isEmpty()) {
            // Takes the entry apart at the first "/" and then at "=": "Smtp/LogSMTP=0" gives
            // section Smtp, key LogSMTP and value 0. "Smtp/ServerName=" gives an empty value,
            // which overwrites the server set in init().
            const QString section = key.section('/', 0, 0);
            setMail(section, key.section('/', 1).section('=', 0, 0), key.section('=', 1));
        }
        // Removes the lines written up to now, so that the last line below belongs to this row.
        ClearLog();
        const Seen seen = send(recipient, "Emne " + tok, "tekst", attachment);
        QVERIFY(seen.windowShown);
        QCOMPARE(seen.boxes, QStringList{"FEIL|Sending mislyktes "});
        QVERIFY(!m_form->isVisible());
        // Looked up by the token and not by recipient, so a part delivery to the valid address of
        // a row would be found too.
        QVERIFY(maildir::read(tok).isEmpty());
        const QStringList log = LoggedLines("SMTP: ");
        if (reason.isEmpty()) {
            QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
        } else {
            QVERIFY(!log.isEmpty());
            // The last line must be the failure with its reason, and no line may claim that the
            // message was sent.
            QVERIFY2(log.last().startsWith("SMTP: Kan ikke sende melding til "), qPrintable(log.last()));
            QVERIFY2(log.last().contains(reason), qPrintable(log.last()));
            QVERIFY(!log.contains("SMTP: melding sendt"));
        }
    }

    // A server that never answers: the window stays painted (the event loop runs) and
    // disabled while the send waits, then the time-out ends in the same box.
    void silentServerTimesOutWhileTheWindowLives()
    {
        // Accepts connections and never says a word. An SMTP client waits for the server's
        // greeting first, so the connection succeeds and the sending then hangs until the
        // time-out.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // Holds the accepted sockets open; a closed connection would end the wait early with
        // another error.
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
        setMail("Smtp", "Port", QString::number(silent.serverPort()));
        setMail("Smtp", "Timeout", "2");
        int ticks = 0;
        bool disabledMeanwhile = false;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            if (m_form->Sending()) {
                ++ticks;
                // Overwritten on each tick during the sending, so the value checked afterwards is
                // the one from the last of them.
                disabledMeanwhile = !m_form->isEnabled();
            }
        });
        ticker.start(50);
        const QString tok = maildir::token("silent");
        const Seen seen = send("a-" + tok + "@firma.no", "x", QString(), QString());
        QCOMPARE(seen.boxes, QStringList{"FEIL|Sending mislyktes "});
        // Ten ticks of 50 ms mean that the event loop kept running for about half a second or more
        // during the wait. A sending that blocked the thread would leave the count near zero.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(disabledMeanwhile);
        // The failure has to give the window back in working order, not just show the box.
        QVERIFY(m_form->isEnabled());
        QVERIFY(LoggedLines("SMTP: ").last().startsWith("SMTP: Kan ikke sende melding til 127.0.0.1: "));
        // Deleted while the server still exists; they are its children and would otherwise go with
        // it.
        qDeleteAll(held);
    }
};

QTEST_MAIN(SendSmtpFormTest)
#include "wtest_tsendsmtpform.moc"
