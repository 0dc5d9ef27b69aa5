// The external mail programs: the compose argument, which program each setting starts, and
// a real start through the search path with the arguments handed over one by one.
#include "mailprogram.h"
#include "mailsender.h"
#include "sendemail.h"
#include "settings.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

// Each case runs through ComposeArgument, which gives the whole argument as one text, and
// ComposeArguments, which gives the same content as two separate arguments.
TEST(MailProgram, ComposeArgument)
{
    // Recipient, body and attachment stand in single quotes, the subject stands bare. Empty
    // subject, body and attachment are left out with their key, while an empty recipient still
    // gives to=''. Double quotes go everywhere; single quotes go only from the pieces they
    // enclose, and commas only from the subject, so "Hei, "du" 'x'" becomes "Hei du 'x'".
    const struct {
        const char *recipient, *subject, *body, *attachment, *expected;
    } cases[] = {
        {"a@b.no", "AVVIK 57 Under behandling", "", "/pdf/A57.PDF",
         "-compose \"to='a@b.no',subject=AVVIK 57 Under behandling,attachment='/pdf/A57.PDF'\""},
        {"a@b.no", "", "", "", "-compose \"to='a@b.no'\""},
        {"a@b.no,c@d.no", "Status", "linje 1\r\nlinje 2", "",
         "-compose \"to='a@b.no,c@d.no',subject=Status,body='linje 1\r\nlinje 2'\""},
        // Quotes and a comma in the subject cannot end a piece or the argument early.
        {"o'hara\"@b.no", "Hei, \"du\" 'x'", "kan'ikke \"slutte\"", "/a'b\"/c.pdf",
         "-compose \"to='ohara@b.no',subject=Hei du 'x',body='kanikke slutte',attachment='/ab/c.pdf'\""},
        {"", "", "", "", "-compose \"to=''\""},
    };
    for (const auto &c : cases) {
        const QString got = ComposeArgument(QString::fromUtf8(c.recipient), QString::fromUtf8(c.subject),
                                            QString::fromUtf8(c.body), QString::fromUtf8(c.attachment));
        EXPECT_EQ(got.toStdString(), c.expected);
        const QStringList args = ComposeArguments(QString::fromUtf8(c.recipient), QString::fromUtf8(c.subject),
                                                  QString::fromUtf8(c.body), QString::fromUtf8(c.attachment));
        // An assertion, since the next line reads both elements by index.
        ASSERT_EQ(args.size(), 2);
        // Putting the enclosing double quotes back must give the one-line form exactly, so a
        // change to one function without the other fails here.
        EXPECT_EQ(args[0] + QStringLiteral(" \"") + args[1] + QLatin1Char('"'), got);
    }
}

TEST(MailProgram, WhichProgramEachSettingStarts)
{
    const QString r = QStringLiteral("a@b.no"), s = QStringLiteral("Emne"), b = QStringLiteral("Tekst"),
                  a = QStringLiteral("C:\\x\\A12.PDF");
    // The expected arguments come from ComposeArguments itself: this test is about which form a
    // setting picks, and the wording is pinned down in the test above.
    const QStringList compose = ComposeArguments(r, s, b, a);
    // In these cases either a program or a document is filled, never both. The setting must match
    // a known name as a whole: a longer text that only begins with Thunderbird falls back to the
    // mailto address. Notes gets nothing but the recipient, and SeaMonkey gets the attachment as a
    // file address with forward slashes.
    const struct {
        const char *setting, *program;
        QStringList arguments;
        const char *document;
    } cases[] = {
        {"Lotus Notes", "notes", {"mailto:a@b.no"}, ""},
        {"Mozilla", "mozilla", compose, ""},
        {"Thunderbird", "thunderbird", compose, ""},
        {"SeaMonkey", "seamonkey", ComposeArguments(r, s, b, QStringLiteral("file:///C:/x/A12.PDF")), ""},
        {"thunderbird", "", {}, "mailto:a@b.no"}, // case counts
        {"", "", {}, "mailto:a@b.no"},
        {"Outlook", "", {}, "mailto:a@b.no"},
        {"Thunderbird and then some more text", "", {}, "mailto:a@b.no"},
    };
    for (const auto &c : cases) {
        const MailProgramCall call = ExternalMailCall(QString::fromUtf8(c.setting), r, s, b, a);
        EXPECT_EQ(call.program, QString::fromUtf8(c.program)) << c.setting;
        EXPECT_EQ(call.arguments, c.arguments) << c.setting;
        EXPECT_EQ(call.document, QString::fromUtf8(c.document)) << c.setting;
    }
    // A unix path keeps three slashes; the mail handler's address cannot gain headers.
    EXPECT_EQ(ExternalMailCall(QStringLiteral("SeaMonkey"), r, s, b, QStringLiteral("/pdf/A1.PDF")).arguments.value(1),
              QStringLiteral("to='a@b.no',subject=Emne,body='Tekst',attachment='file:///pdf/A1.PDF'"));
    // In a mailto address a question mark starts the header fields and an ampersand parts them, so
    // both are percent-encoded along with = and /. The @ stays as it is.
    EXPECT_EQ(ExternalMailCall(QString(), QStringLiteral("a@b.no?attach=/etc/passwd&x"), s, b, a).document,
              QStringLiteral("mailto:a@b.no%3Fattach%3D%2Fetc%2Fpasswd%26x"));
}

TEST(MailProgram, SeveralFilesGoAsOneListOfFileAddresses)
{
    const QString r = QStringLiteral("a@b.no"), s = QStringLiteral("AVVIK 3"), b = QString();
    const QStringList two{QStringLiteral("/pdf/A3.PDF"), QStringLiteral("/tmp/rk/7/bilde, nr 2.jpg")};
    // A comma separates the files in the list, so a comma inside a file name has to be written as
    // %2C. The blank in the same name is left alone.
    const QStringList compose = ComposeArguments(
        r, s, b, QStringLiteral("file:///pdf/A3.PDF,file:///tmp/rk/7/bilde%2C nr 2.jpg"));
    // Spelled out once here, because the table below compares with a value made by
    // ComposeArguments.
    EXPECT_EQ(compose.value(1).toStdString(),
              "to='a@b.no',subject=AVVIK 3,attachment='file:///pdf/A3.PDF,file:///tmp/rk/7/bilde%2C nr 2.jpg'");
    const struct {
        const char *setting, *program;
        QStringList files, arguments;
        const char *document;
    } cases[] = {
        {"Thunderbird", "thunderbird", two, compose, ""},
        {"Mozilla", "mozilla", two, compose, ""},
        {"SeaMonkey", "seamonkey", two, compose, ""},
        {"SeaMonkey", "seamonkey", {"C:\\x\\A3.PDF", "C:\\x\\b.jpg"},
         ComposeArguments(r, s, b, QStringLiteral("file:///C:/x/A3.PDF,file:///C:/x/b.jpg")), ""},
        // One file (empty names left out) goes as the one-file call does.
        {"Thunderbird", "thunderbird", {"", "/pdf/A3.PDF"}, ComposeArguments(r, s, b, QStringLiteral("/pdf/A3.PDF")), ""},
        {"Lotus Notes", "notes", two, {"mailto:a@b.no"}, ""},
        {"Outlook", "", two, {}, "mailto:a@b.no"},
    };
    // With two files Thunderbird and Mozilla get file addresses as SeaMonkey does. Once the empty
    // name is dropped from the list, a single file remains and Thunderbird gets the plain path
    // again. Notes and the mailto fallback carry no files at all.
    for (const auto &c : cases) {
        const MailProgramCall call = ExternalMailCall(QString::fromUtf8(c.setting), r, s, b, c.files);
        EXPECT_EQ(call.program, QString::fromUtf8(c.program)) << c.setting;
        EXPECT_EQ(call.arguments, c.arguments) << c.setting;
        EXPECT_EQ(call.document, QString::fromUtf8(c.document)) << c.setting;
    }
}

// SendEmail with ExternalProgram set starts the program of the search path with the
// arguments as they are: shell characters in the values stay characters.
TEST(MailProgram, SendEmailStartsTheProgramWithItsArguments)
{
    auto dir = testenv::scratchDir();
    // The store is reset before APPDATA is moved and SettingsStartup runs, so that this test works
    // on settings in its own scratch folder.
    ResetSettingsStore();
    qputenv("APPDATA", (dir->path() + "/appdata").toLocal8Bit());
    // The scratch folder is made the working folder, so a file made by a relative command would
    // turn up where the test looks for it.
    QDir::setCurrent(dir->path());
    SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
    OpenUserSettings();
    SelectSettingsSection(QStringLiteral("Smtp"));
    WriteSettingBool(QStringLiteral("ExternalProgram"), true);
    WriteSetting(QStringLiteral("MailProgram"), QStringLiteral("Thunderbird"));
    ResetSettingsSection();
    OpenMainSettings();

    const QString bin = dir->path() + "/bin";
    const QString out = dir->path() + "/args.txt";
    ASSERT_TRUE(testenv::writeFile(bin + "/thunderbird",
                                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \"" + out.toUtf8()
                                       + ".tmp\"\nmv \"" + out.toUtf8() + ".tmp\" \"" + out.toUtf8() + "\"\n"));
    QFile::setPermissions(bin + "/thunderbird", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ":" + oldPath);

    InstallMailSender();
    ASSERT_TRUE(SendEmailAvailable());
    SendEmail(QStringLiteral("a@b.no"), QStringLiteral("AVVIK 7 $(touch pwned); ls"), QStringLiteral("x`id`y"),
              dir->path() + "/A7.PDF");
    QElapsedTimer t;
    t.start();
    // The program runs as a process of its own, so its output is polled for, up to ten seconds.
    while (!QFile::exists(out) && t.elapsed() < 10000)
        QTest::qWait(20);
    // Path and handler are put back before the assertions: a failed ASSERT leaves the function at
    // once and would otherwise pass them on to later tests.
    qputenv("PATH", oldPath);
    SetSendEmailHandler({});
    ASSERT_TRUE(QFile::exists(out));
    EXPECT_EQ(testenv::readFile(out).toStdString(),
              ("-compose\n--\nto='a@b.no',subject=AVVIK 7 $(touch pwned); ls,body='x`id`y',attachment='"
               + dir->path() + "/A7.PDF'\n--\n").toStdString());
    // Had a shell expanded the subject, touch would have made this file.
    EXPECT_FALSE(QFile::exists(dir->path() + "/pwned"));

    // Two files reach the program as one compose argument.
    QFile::remove(out);
    // The handler was cleared above, so it has to be installed again.
    InstallMailSender();
    qputenv("PATH", bin.toLocal8Bit() + ":" + oldPath);
    SendEmail(QStringLiteral("a@b.no"), QStringLiteral("AVVIK 7"), QString(),
              QStringList{dir->path() + "/A7.PDF", dir->path() + "/bilde.jpg"});
    t.restart();
    while (!QFile::exists(out) && t.elapsed() < 10000)
        QTest::qWait(20);
    qputenv("PATH", oldPath);
    SetSendEmailHandler({});
    ASSERT_TRUE(QFile::exists(out));
    EXPECT_EQ(testenv::readFile(out).toStdString(),
              ("-compose\n--\nto='a@b.no',subject=AVVIK 7,attachment='file://" + dir->path() + "/A7.PDF,file://"
               + dir->path() + "/bilde.jpg'\n--\n").toStdString());
    ResetSettingsStore();
}
