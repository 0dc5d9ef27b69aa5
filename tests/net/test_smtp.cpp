// Messages sent for real to the test mail servers and read back with Python's email package.
#include "mailaddress.h"
#include "maildir.h"
#include "mimemessage.h"
#include "smtpclient.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Sends messages to the mail servers named by environment variables and reads them back through
// maildir. A token placed in the subject or the recipient addresses ties the two ends together:
// maildir::read(token) returns what arrived for it, and an empty list shows that nothing was
// delivered. The fixture holds the server check and the starting configurations, which the failure
// table copies and spoils. The address and message building tests need no server, so they are
// plain TESTs and run even where the fixture skips.
class Smtp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both a fatal failure and a skip in SetUp keep the test body from running. mustRun()
        // decides which one it is, so that a run that demands the servers cannot pass with these
        // tests quietly skipped.
        if (!maildir::serversRun()) {
            if (maildir::mustRun())
                FAIL() << "the test mail servers are not running";
            GTEST_SKIP() << "no test mail servers";
        }
    }

    static SmtpServer plain()
    {
        // User, password, certificate file and tlsOnConnect keep the defaults of SmtpServer.
        // Callers change the returned copy freely.
        SmtpServer s;
        s.host = maildir::env("RK_SMTP_HOST");
        s.port = maildir::env("RK_SMTP_PORT").toInt();
        s.timeoutSeconds = 10;
        return s;
    }
    static SmtpServer secured(bool onConnect)
    {
        SmtpServer s = plain();
        s.port = maildir::env(onConnect ? "RK_SMTP_TLS_PORT" : "RK_SMTPS_PORT").toInt();
        s.tlsOnConnect = onConnect;
        // The login and the certificate file go together here: the failure table clears only
        // caFile and then expects the login not to go through.
        s.user = maildir::env("RK_SMTP_USER");
        s.password = maildir::env("RK_SMTP_PASSWORD");
        s.caFile = maildir::env("RK_SMTP_CERT");
        return s;
    }

    // A message to `to`, with the token in its subject.
    static QByteArray build(const QString &tok, const QStringList &to, const QStringList &attachments = {})
    {
        MimeMessage m;
        m.fromAddress = QStringLiteral("avvik@firma.no");
        m.fromName = QStringLiteral("Kvalitet");
        m.to = to;
        m.subject = QStringLiteral("Test ") + tok;
        m.body = QStringLiteral("hei");
        m.attachments = attachments;
        QByteArray out;
        QString why;
        // EXPECT and not ASSERT, because the fatal macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(BuildMimeMessage(m, out, why)) << why.toStdString();
        return out;
    }
};

TEST(MailAddress, RecipientLists)
{
    const struct {
        const char *list;
        bool ok;
        QStringList addresses;
    } cases[] = {
        {"a@b.no", true, {"a@b.no"}},
        {" a@b.no , c.d@e-f.no;g@h.no ", true, {"a@b.no", "c.d@e-f.no", "g@h.no"}},
        {"Ola Nordmann <ola@b.no>,kari@b.no", true, {"ola@b.no", "kari@b.no"}},
        {"ærlig@bø.no", true, {"ærlig@bø.no"}},
        {"", false, {}},
        {"   ", false, {}},
        {"a@b.no,", false, {}},         // an empty entry at the end
        {"a@b.no,,c@d.no", false, {}},  // and in the middle
        {"a@b.no, ola", false, {}},
        {"a b@c.no", false, {}},
        {"a@b..no", false, {}},
        {"a@", false, {}},
        {"@b.no", false, {}},
        {"a@b.no>", false, {}},
        {"<a@b.no", false, {}},
        {"a@b.no\r\nRCPT TO:<x@y.no>", false, {}}, // no command smuggled through a line end
    };
    for (const auto &c : cases) {
        QStringList got;
        QString why;
        EXPECT_EQ(ParseRecipientList(QString::fromUtf8(c.list), got, why), c.ok) << c.list;
        if (c.ok)
            EXPECT_EQ(got, c.addresses) << c.list;
        else
            EXPECT_FALSE(why.isEmpty()) << c.list;
    }
}

TEST(MimeMessageBuild, MissingOrUnreadableAttachmentBuildsNothing)
{
    auto dir = testenv::scratchDir();
    // The second path is the scratch folder itself: it exists, but cannot be read as a file. A
    // check for existence alone would let it through.
    for (const QString &path : {dir->path() + QStringLiteral("/none.pdf"), dir->path()}) {
        MimeMessage m;
        m.fromAddress = QStringLiteral("a@b.no");
        m.to = {QStringLiteral("c@d.no")};
        m.attachments = {path};
        // Starts out filled, so that the empty result below proves that a failed build clears the
        // output and leaves no stale message for a caller to send.
        QByteArray out("old");
        QString why;
        EXPECT_FALSE(BuildMimeMessage(m, out, why)) << path.toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
    }
}

TEST_F(Smtp, MimeMessageArrivesWhole)
{
    const QString tok = maildir::token(QStringLiteral("mime"));
    auto dir = testenv::scratchDir();
    // A PDF-like file larger than one base64 line, with every byte value.
    QByteArray pdf("%PDF-1.4\n");
    // 20000 bytes make 78 full rounds of 0 to 255 (19968 bytes) and 32 more. NUL, CR and LF are
    // among them, so treating the file as text would change its size or hash.
    for (int i = 0; i < 20000; ++i)
        pdf += static_cast<char>(i % 256);
    // The upper-case extension is deliberate: the type must still come out as application/pdf.
    const QString pdfPath = dir->path() + QStringLiteral("/A57.PDF");
    ASSERT_TRUE(testenv::writeFile(pdfPath, pdf));
    const QString oddPath = dir->path() + QStringLiteral("/Rapport æøå.txt");
    ASSERT_TRUE(testenv::writeFile(oddPath, "tekst"));

    MimeMessage m;
    m.fromAddress = QStringLiteral("avvik@firma.no");
    // Quotes inside the name must be escaped or encoded, and the Norwegian letters need encoding,
    // before the name can stand in a From header.
    m.fromName = QStringLiteral("Kvalitetsavdeling Ærø \"Øst\"");
    m.to = {QStringLiteral("kunde-%1@kunde.no").arg(tok), QStringLiteral("leverandor-%1@lev.no").arg(tok)};
    m.subject = QStringLiteral("Status reklamasjon nr. 57 fra Bøkkers Rør & Smått – en lang tittel som "
                               "må brytes over flere kodede ord i hodet ") + tok;
    // 201 characters in one line, far above the limit checked below, so the body encoding has to
    // break it and the reader has to join it again.
    const QString longLine = QString(100, QLatin1Char('x')) + QStringLiteral("é") + QString(100, QLatin1Char('y'));
    // Each line tests one hazard: a leading dot, which SMTP doubles in transit; trailing blanks,
    // which are easily stripped; equals signs, which are the escape character of quoted-printable;
    // an empty line; and an end without a line break.
    m.body = QStringLiteral("Første linje\r\n.linje med punktum først\r\nslutter med mellomrom   \r\n")
             + longLine + QStringLiteral("\r\n=likhetstegn=\r\n\r\nsiste");
    m.attachments = {pdfPath, oddPath};
    QByteArray text;
    QString why;
    ASSERT_TRUE(BuildMimeMessage(m, text, why)) << why.toStdString();
    // Splitting at LF leaves the CR on the line, so it counts towards the size.
    for (const QByteArray &line : text.split('\n'))
        EXPECT_LE(line.size(), 78) << line.constData(); // CR LF included

    // The envelope sender and recipients are passed apart from the text. The checks on rcpt and
    // mailfrom below therefore cover the envelope, and those on from, to and subject cover the
    // headers.
    const SmtpResult r = SendSmtpMessage(plain(), m.fromAddress, m.to, text);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.connected);

    const auto got = maildir::read(tok);
    // Two recipients, yet one received message that lists both. The assertion also guards got[0].
    ASSERT_EQ(got.size(), 1);
    const maildir::Received &msg = got[0];
    EXPECT_TRUE(msg.defects.isEmpty()) << msg.defects.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(msg.rcpt, m.to);
    EXPECT_EQ(msg.mailfrom, m.fromAddress);
    EXPECT_EQ(msg.subject, m.subject);
    EXPECT_TRUE(msg.from.contains(QStringLiteral("Kvalitetsavdeling Ærø"))) << msg.from.toStdString();
    EXPECT_TRUE(msg.from.contains(QStringLiteral("<avvik@firma.no>"))) << msg.from.toStdString();
    EXPECT_TRUE(msg.to.contains(m.to[0]) && msg.to.contains(m.to[1])) << msg.to.toStdString();
    EXPECT_FALSE(msg.date.isEmpty());
    EXPECT_TRUE(msg.messageId.endsWith(QStringLiteral("@firma.no>"))) << msg.messageId.toStdString();
    // The reader hands the body back with bare LF line ends, so the expected text is brought to
    // the same form before comparing.
    QString expectedBody = m.body;
    expectedBody.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    EXPECT_EQ(msg.body.toStdString(), expectedBody.toStdString());
    ASSERT_EQ(msg.attachments.size(), 2);
    EXPECT_EQ(msg.attachments[0].filename, QStringLiteral("A57.PDF"));
    EXPECT_EQ(msg.attachments[0].type, QStringLiteral("application/pdf"));
    EXPECT_EQ(msg.attachments[0].size, pdf.size());
    EXPECT_EQ(msg.attachments[0].sha256,
              QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(msg.attachments[1].filename, QStringLiteral("Rapport æøå.txt"));
    EXPECT_EQ(msg.attachments[1].type, QStringLiteral("text/plain"));
}

TEST_F(Smtp, StartTlsWithLoginAndTlsOnConnect)
{
    for (bool onConnect : {false, true}) {
        // A new token for each round, so that the second read cannot be satisfied by the message
        // of the first.
        const QString tok = maildir::token(onConnect ? QStringLiteral("smtps") : QStringLiteral("starttls"));
        const QStringList to{QStringLiteral("saksbehandler-%1@firma.no").arg(tok)};
        const SmtpResult r = SendSmtpMessage(secured(onConnect), QStringLiteral("avvik@firma.no"), to, build(tok, to));
        ASSERT_TRUE(r.ok) << onConnect << " " << r.error.toStdString();
        const auto got = maildir::read(tok);
        ASSERT_EQ(got.size(), 1) << onConnect;
        EXPECT_EQ(got[0].rcpt, to);
    }
}

// Each refusal or broken exchange fails with its reason, and the server keeps nothing.
TEST_F(Smtp, FailuresDeliverNothing)
{
    // A server that greets, then drops the connection at the first command; and one that
    // accepts connections and never says a word.
    QTcpServer dropping;
    // No port is given, so the system picks a free one. Listening has to come before the table is
    // built, since its entries read serverPort() at that moment. They replace only the port, so
    // RK_SMTP_HOST must lead to this machine's loopback address.
    ASSERT_TRUE(dropping.listen(QHostAddress::LocalHost));
    QObject::connect(&dropping, &QTcpServer::newConnection, [&dropping] {
        QTcpSocket *s = dropping.nextPendingConnection();
        s->write("220 test ESMTP\r\n");
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->abort(); });
    });
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    // Accepted sockets are kept and never written to, so the client waits for a greeting until its
    // own time limit ends the attempt.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });

    // Most entries take a working configuration and change one thing. loginRefused is expected
    // only when the server turns the password down, not when the login is never accepted for want
    // of TLS. connected means that the TCP connection came up, so the dropped and the silent
    // server both count as connected.
    const struct {
        const char *name;
        SmtpServer server;
        const char *sender;
        QStringList to; // "@" alone is replaced by the test's token domain
        bool loginRefused;
        bool connected;
    } cases[] = {
        {"refused sender", plain(), "refused@firma.no", {"ok"}, false, true},
        {"one recipient of two refused", plain(), "avvik@firma.no", {"ok", "refused"}, false, true},
        {"wrong password", [] { SmtpServer s = secured(false); s.password += QLatin1Char('x'); return s; }(),
         "avvik@firma.no", {"ok"}, true, true},
        {"login needs TLS the server cannot prove",
         [] { SmtpServer s = secured(false); s.caFile.clear(); return s; }(), "avvik@firma.no", {"ok"}, false, true},
        {"plain server refuses a login without TLS",
         [] { SmtpServer s = plain(); s.user = QStringLiteral("rkmail"); s.password = QStringLiteral("x"); return s; }(),
         "avvik@firma.no", {"ok"}, false, true},
        {"connection dropped", [&] { SmtpServer s = plain(); s.port = dropping.serverPort(); return s; }(),
         "avvik@firma.no", {"ok"}, false, true},
        {"nobody listens", [] {
             SmtpServer s = plain();
             QTcpServer probe;
             // Listening for a moment yields a port number that was free just now, which a fixed
             // number could not promise.
             probe.listen(QHostAddress::LocalHost);
             s.port = probe.serverPort(); // closed again when the probe goes
             return s;
         }(), "avvik@firma.no", {"ok"}, false, false},
        {"silent server times out", [&] { SmtpServer s = plain(); s.port = silent.serverPort(); s.timeoutSeconds = 2; return s; }(),
         "avvik@firma.no", {"ok"}, false, true},
        {"no host", [] { SmtpServer s = plain(); s.host.clear(); return s; }(), "avvik@firma.no", {"ok"}, false, false},
    };
    for (const auto &c : cases) {
        const QString tok = maildir::token(QStringLiteral("fail"));
        QStringList to;
        for (const QString &local : c.to)
            to << QStringLiteral("%1@%2.no").arg(local, tok);
        // In the background, so that the test's own servers in this thread can answer.
        const SmtpResult r = SendSmtpMessageInBackground(c.server, QString::fromLatin1(c.sender), to, build(tok, to));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        EXPECT_EQ(r.loginRefused, c.loginRefused) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.connected, c.connected) << c.name << ": " << r.error.toStdString();
        // The limit of 2 seconds marks the silent server's entry; the others keep 10. The pattern
        // accepts both "timed out" and "timeout".
        if (c.server.timeoutSeconds == 2) {
            EXPECT_TRUE(r.error.contains(QRegularExpression(QStringLiteral("time(d out|out)")))) << r.error.toStdString();
        }
        // With one recipient of two refused, the accepted one must not get the message either.
        EXPECT_TRUE(maildir::read(tok).isEmpty()) << c.name;
    }
    // Runs while the server still lives; a deleted socket leaves its parent's child list, so the
    // server does not delete it again.
    qDeleteAll(held);
}

} // namespace
