// The log file: line format, encoding, the switch, counts by prefix, ClearLog, the closing
// summary, and the text-file operations with their "FEIL" boxes.
#include "cp1252.h"
#include "log.h"
#include "settings.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A private base folder and settings file; the log switch on, the log file determined.
class LogTest : public ::testing::Test
{
protected:
    // The folder variable is redirected before the settings file is opened and the log name is
    // asked for, so the paths built from it land in the scratch folder.
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        m_oldAppData = qgetenv("APPDATA");
        qputenv("APPDATA", QFile::encodeName(m_dir->path()));
        // Pins the stamp to day, month and year with points, whatever the machine's own locale;
        // the first test takes the year from the third group.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        ResetSettingsStore();
        OpenSettingsFile(m_dir->filePath("Varnholt/etc/VARNHOLT.INI"));
        SetLogSwitch(true);
        // More than a convenience: the call also settles the path that WriteLog uses. After a
        // reset without it, WriteLog returns -1 even with the switch on, as a later test shows.
        m_log = LogFileName();
    }
    void TearDown() override
    {
        ResetSettingsStore();
        QLocale::setDefault(QLocale::c());
        qputenv("APPDATA", m_oldAppData);
    }

    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty piece; that last piece proves the closing
    // CR LF and is then dropped. Empty text also splits into one empty piece, so last() is valid
    // and the result is an empty list.
    QStringList lines() const
    {
        const QString text = fromCp1252(testenv::readFile(m_log));
        QStringList out = text.split(QStringLiteral("\r\n"));
        EXPECT_TRUE(out.last().isEmpty()) << "every line ends with CR LF";
        out.removeLast();
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_oldAppData;
    QString m_log;
};

// Answers every message box that opens while it lives, remembering title and text.
class BoxAnswerer
{
public:
    // A modal box holds its caller in a nested event loop, but timers still fire there. Polling
    // every 5 ms therefore lets a test answer a box from within the very call that opened it.
    // Create the object before that call, or the call waits for a user.
    BoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Null both when no modal window is open and when it is of another kind; the next tick
            // looks again.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Title and text are taken before the click, since the click closes the box.
            m_seen << box->windowTitle() + QStringLiteral(" | ") + box->text();
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            // False if Ok is missing or has company, so a box offering a choice is caught even
            // though it is answered.
            m_buttons << (ok && box->buttons().size() == 1);
            if (ok)
                ok->click();
            else
                box->reject();
        });
        m_timer.start(5);
    }
    QStringList seen() const { return m_seen; }
    // Also true when no box came at all, so check it together with seen().
    bool onlyOkButtons() const { return !m_buttons.contains(false); }

private:
    QTimer m_timer;
    QStringList m_seen;
    QList<bool> m_buttons;
};

} // namespace

TEST_F(LogTest, LineIsLocalDateTimeSpaceMessageInWindows1252)
{
    const QString expectedPath = BaseFolder() + QStringLiteral("log/") +
                                 QFileInfo(ProgramFilePath()).fileName() + QStringLiteral(".log");
    EXPECT_EQ(m_log, expectedPath);
    EXPECT_EQ(LogFilePath(), expectedPath);

    // Working out the name in SetUp must not create the file.
    EXPECT_FALSE(QFileInfo::exists(m_log));
    EXPECT_EQ(WriteLog(QStringLiteral("FTP: Kobler fra.")), 0); // the first line creates the file
    EXPECT_EQ(WriteLog(QStringLiteral("Sletter skriverkøer")), 0);

    const QStringList got = lines();
    ASSERT_EQ(got.size(), 2);
    // The time is matched but not captured, so the message is group 4.
    static const QRegularExpression stamp(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d{4}) \\d\\d:\\d\\d:\\d\\d (.*)$"));
    const auto m = stamp.match(got.at(0));
    ASSERT_TRUE(m.hasMatch()) << qPrintable(got.at(0));
    EXPECT_EQ(m.captured(4), QStringLiteral("FTP: Kobler fra."));
    EXPECT_EQ(m.captured(3).toInt(), QDate::currentDate().year());
    EXPECT_TRUE(got.at(1).endsWith(QStringLiteral(" Sletter skriverkøer")));
    // In Windows-1252 ø is the single byte F8. The literal is broken in two because "e" is a hex
    // digit and would otherwise be read as part of the escape.
    EXPECT_TRUE(testenv::readFile(m_log).contains("skriverk\xf8" "er\r\n"));
}

TEST_F(LogTest, TimeStampFollowsTheLocale)
{
    struct Case { QLocale locale; const char *pattern; };
    // The American pattern takes one or two digits and a two-digit year: 4 March 2025 at 14:05:09
    // gives "3/4/25 2:05:09 PM".
    const Case cases[] = {
        {QLocale(QLocale::NorwegianBokmal, QLocale::Norway), "^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "^\\d{1,2}/\\d{1,2}/\\d\\d \\d{1,2}:\\d\\d:\\d\\d (AM|PM)$"},
        {QLocale::c(), "^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"}, // no locale chosen
    };
    for (const Case &c : cases) {
        // The default is changed between calls, so a stamp format remembered from the first case
        // would fail the second.
        QLocale::setDefault(c.locale);
        const QString s = LogTimeStamp();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pattern)).match(s).hasMatch())
            << qPrintable(c.locale.name()) << ": " << qPrintable(s);
    }
}

TEST_F(LogTest, NothingIsWrittenWhileLoggingIsOffOrBeforeThePathIsKnown)
{
    SetLogSwitch(false);
    // The message carries an error prefix on purpose; with a plain text the zero count below would
    // prove nothing.
    EXPECT_EQ(WriteLog(QStringLiteral("FEIL: ikke skrevet")), -1);
    EXPECT_FALSE(QFileInfo::exists(m_log));
    EXPECT_EQ(LogErrorCount(), 0); // dropped lines are not counted

    // ClearLog works whatever the switch.
    ASSERT_TRUE(testenv::writeFile(m_log, "gammel linje\r\n"));
    ClearLog();
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.at(0).endsWith(QStringLiteral(" LOGGFIL TØMT (TextFile.ClearLog).")));

    ResetSettingsStore(); // no log path any more
    // The switch goes on again so that the unknown path is the only reason left for -1.
    SetLogSwitch(true);
    EXPECT_EQ(WriteLog(QStringLiteral("tidlig linje")), -1);
}

TEST_F(LogTest, CountsErrorsAndWarningsByTheMessagePrefix)
{
    struct Case { const char *message; int errors; int warnings; };
    // A message counts only if it starts with the exact word and its colon: capitals, no blank in
    // front, nothing between word and colon. "FEIL:" alone is enough, while "FEIL NR. 8707" is
    // not.
    const Case cases[] = {
        {"FEIL: kan ikke slette filen x", 1, 0},
        {"ERROR: no connection", 1, 0},
        {"ADVARSEL: VARNHOLT.INI er skrivebeskyttet", 0, 1},
        {"WARNING: low disk", 0, 1},
        {"DB: FEIL: later in the text", 0, 0},
        {"feil: small letters", 0, 0},
        {" FEIL: leading blank", 0, 0},
        {"FEIL NR. 8707", 0, 0},
        {"FEIL:", 1, 0},
    };
    for (const Case &c : cases) {
        // The counters run on through the loop, so each case is judged by the difference it makes.
        const int e = LogErrorCount();
        const int w = LogWarningCount();
        EXPECT_EQ(WriteLog(QString::fromUtf8(c.message)), 0);
        EXPECT_EQ(LogErrorCount() - e, c.errors) << c.message;
        EXPECT_EQ(LogWarningCount() - w, c.warnings) << c.message;
    }
    // Counted or not, each message must have reached the file.
    EXPECT_EQ(lines().size(), int(std::size(cases)));

    // ClearLog resets the errors only.
    ClearLog();
    EXPECT_EQ(LogErrorCount(), 0);
    // The two are the ADVARSEL and WARNING cases. The figure is absolute, so the test needs the
    // counters at zero when it starts.
    EXPECT_EQ(LogWarningCount(), 2);
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(LogTest, ClosingSummaryCountsTheRun)
{
    WriteLog(QStringLiteral("ADVARSEL: en advarsel"));
    WriteLog(QStringLiteral("Oppdaterer noe"));
    // Reading the summary must not reset anything: the same warning is expected again in the
    // second summary.
    EXPECT_EQ(LogClosingSummary(), QStringLiteral("AVSLUTTER PROGRAM. 0 feilmeldinger og 1 advarsler"));
    WriteLog(QStringLiteral("FEIL: en feil"));
    WriteLog(QStringLiteral("ERROR: en til"));
    EXPECT_EQ(LogClosingSummary(), QStringLiteral("AVSLUTTER PROGRAM. 2 feilmeldinger og 1 advarsler"));
}

TEST_F(LogTest, ReadOnlyLogGivesBothBoxesForEveryLine)
{
    ASSERT_TRUE(testenv::writeFile(m_log, "linje\r\n"));
    QFile::setPermissions(m_log, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    BoxAnswerer boxes;
    // A positive result is the error code of a failed write, as opposed to -1 for a line that was
    // dropped.
    const int rc1 = WriteLog(QStringLiteral("FEIL: første"));
    const int rc2 = WriteLog(QStringLiteral("andre"));
    EXPECT_GT(rc1, 0);
    EXPECT_GT(rc2, 0);
    const QString open = QStringLiteral("FEIL | Feil under åpning av %1  (13)").arg(m_log);
    const QString close = QStringLiteral("FEIL | Feil under lukking av fil");
    // The close is attempted even after a failed open, so one line costs two boxes. The second
    // line repeats both, which shows that the first failure does not silence later ones.
    EXPECT_EQ(boxes.seen(), (QStringList{open, close, open, close}));
    EXPECT_TRUE(boxes.onlyOkButtons());
    EXPECT_EQ(testenv::readFile(m_log), QByteArray("linje\r\n"));
    EXPECT_EQ(LogErrorCount(), 1); // the line was meant as an error all the same

    // ClearLog gives the create box alone, and the count is reset all the same.
    ClearLog();
    // Skips the four boxes already checked above.
    EXPECT_EQ(boxes.seen().mid(4), QStringList{QStringLiteral("FEIL | Feil under oppretting av ny fil: %1  (13)").arg(m_log)});
    EXPECT_EQ(LogErrorCount(), 0);
    EXPECT_EQ(testenv::readFile(m_log), QByteArray("linje\r\n"));
}

TEST_F(LogTest, TextFileOperationsReportTheirFailures)
{
    const QString missing = m_dir->filePath("finnes/ikke.txt");
    const QString folder = m_dir->path();
    BoxAnswerer boxes;
    // Shared by the cases and never opened successfully, which is why the last two cases, writing
    // and closing, get code 9.
    TextFile f;

    struct Case { std::function<int()> run; int code; QString box; };
    // The codes are the system's error numbers: 2 for a path that does not exist, 21 for a folder
    // where a file is needed, 9 for a file that is not open. An empty box text means that no box
    // may appear.
    const Case cases[] = {
        {[&] { return OpenTextRead(f, missing); }, 2,
         QStringLiteral("FEIL | Feil under åpning av %1  (2)").arg(missing)},
        {[&] { return OpenTextAppend(f, missing); }, 2,
         QStringLiteral("FEIL | Feil under åpning av %1  (2)").arg(missing)},
        {[&] { return CreateTextFile(f, missing); }, 2,
         QStringLiteral("FEIL | Feil under oppretting av ny fil: %1  (2)").arg(missing)},
        {[&] { return CreateTextFile(f, folder); }, 21,
         QStringLiteral("FEIL | Feil under oppretting av ny fil: %1  (21)").arg(folder)},
        {[&] { return WriteTextLine(f, QStringLiteral("x")); }, 9, QString()}, // no box
        {[&] { return CloseTextFile(f); }, 9, QStringLiteral("FEIL | Feil under lukking av fil")},
    };
    for (const Case &c : cases) {
        // The answerer keeps its list across cases, so only boxes added by this case are compared.
        const qsizetype before = boxes.seen().size();
        EXPECT_EQ(c.run(), c.code) << qPrintable(c.box);
        const QStringList now = boxes.seen().mid(before);
        EXPECT_EQ(now, c.box.isEmpty() ? QStringList() : QStringList{c.box});
    }
}

TEST_F(LogTest, TextFilesRoundTripInWindows1252)
{
    const QString path = m_dir->filePath("liste.kalkulator");
    EXPECT_EQ(AppendTextLine(path, QStringLiteral("12 500.00 Bær")), 0); // creates
    EXPECT_EQ(AppendTextLine(path, QStringLiteral("€ 3")), 0);            // appends
    // The euro sign is byte 80 in Windows-1252 and has no place in Latin-1, so this tells the two
    // encodings apart.
    EXPECT_EQ(testenv::readFile(path), QByteArray("12 500.00 B\xe6r\r\n\x80 3\r\n"));

    TextFile f;
    ASSERT_EQ(OpenTextRead(f, path), 0);
    QStringList read;
    QString line;
    // The CR LF after the last line must not yield an extra empty line: two lines written, two
    // read.
    while (f.readLine(line))
        read << line;
    EXPECT_TRUE(f.atEnd());
    EXPECT_EQ(CloseTextFile(f), 0);
    EXPECT_EQ(read, (QStringList{"12 500.00 Bær", "€ 3"}));

    ASSERT_EQ(CreateTextFile(f, path), 0); // empties
    EXPECT_EQ(WriteTextLine(f, QStringLiteral("ny")), 0);
    EXPECT_EQ(CloseTextFile(f), 0);
    EXPECT_EQ(testenv::readFile(path), QByteArray("ny\r\n"));
}

TEST_F(LogTest, LogFolderRecordedOutsideTheBaseFallsBackToOurOwn)
{
    // Inside the scratch folder but outside the base folder, and not created here, so its absence
    // further down shows that the fallback left it alone.
    const QString away = m_dir->filePath("nett/logg/");
    SetFolderPath(QStringLiteral("log"), away);
    const QString folder = LogFolder();
    EXPECT_EQ(folder, BaseFolder() + QStringLiteral("log/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(away));
    SelectSettingsSection(QStringLiteral("FOLDERS"));
    // The fallback also replaces the recorded folder, so the setting no longer points outside the
    // base.
    EXPECT_EQ(ReadSetting(QStringLiteral("log_folder")), folder);
    ResetSettingsSection();
}

TEST_F(LogTest, LoginLineNamesUserNodeAndAddress)
{
    LogLogin();
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 1);
    // The first two parts are date and time, which fits the Norwegian stamp without AM or PM. The
    // node must contain a point, but the address may be empty.
    static const QRegularExpression shape(QStringLiteral("^\\S+ \\S+ LOGIN: .*  node: .*\\..* IP:.*$"));
    EXPECT_TRUE(shape.match(got.at(0)).hasMatch()) << qPrintable(got.at(0));
}
