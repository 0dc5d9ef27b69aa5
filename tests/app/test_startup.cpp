// The real program from start to end: started in a scratch APPDATA and working folder,
// ended by a termination signal, and judged by what it leaves on disk.
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <unistd.h>
#include <sys/types.h>

namespace {

const QString kProgram = QStringLiteral(RK_PROGRAM);

const QStringList kTree = {
    "archive", "backup", "data", "data\\myrvang", "data\\pcalc", "data\\ff2", "data\\docs",
    "data\\tfm", "etc", "export", "export\\xml", "export\\pdf", "export\\csv", "export\\html",
    "export\\html\\varer", "import", "images", "spool", "tmp", "xml", "log", "maler",
    "maler\\docs", "maler\\ff2"};

// Sections of an INI file in file order: section -> list of (key, value) in file order.
using Section = QList<QPair<QString, QString>>;

QMap<QString, Section> parseIni(const QByteArray &bytes)
{
    QMap<QString, Section> sections;
    QString current;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromLatin1(line);
        if (text.startsWith('[') && text.endsWith(']')) {
            current = text.mid(1, text.size() - 2).toUpper();
            sections[current];
        } else if (const qsizetype eq = text.indexOf('='); eq > 0 && !current.isEmpty()) {
            sections[current].append({text.left(eq), text.mid(eq + 1)});
        }
    }
    return sections;
}

QString valueOf(const Section &section, const QString &key)
{
    for (const auto &[k, v] : section)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return QStringLiteral("<missing>");
}

bool allLinesEndInCrLf(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            return false;
    return bytes.isEmpty() || bytes.endsWith("\r\n");
}

// True once the process has installed its handler for the signal, so that sending it
// tests the program's own ending rather than the default action.
bool catchesSignal(qint64 pid, int number)
{
    const QByteArray status = testenv::readFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ull << (number - 1)));
        }
    }
    return false;
}

QProcessEnvironment scratchEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", root + "/appdata");
    env.insert("HOME", root + "/home");
    env.remove("XDG_DATA_HOME");
    env.remove("XDG_CONFIG_HOME");
    return env;
}

constexpr QFile::Permissions kOthersAndGroup = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

enum class IniPlace { None, WorkingFolder, EtcFolder };

struct StartCase
{
    const char *name;
    IniPlace ini;
    int signalNumber;
};

class StartToEnd : public ::testing::TestWithParam<StartCase>
{};

TEST_P(StartToEnd, FirstStartBuildsTheTreeAndEndsInOrder)
{
    const StartCase &c = GetParam();
    auto scratch = testenv::scratchDir();
    const QString root = scratch->path();
    const QString base = root + "/appdata/Varnholt/";
    const QString work = root + "/work";
    ASSERT_TRUE(QDir().mkpath(work));

    const QByteArray loggingOn = "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n";
    QString etc = base + "etc/";
    if (c.ini == IniPlace::WorkingFolder) {
        ASSERT_TRUE(testenv::writeFile(work + "/VARNHOLT.INI", loggingOn));
        etc = work + "/";
    } else if (c.ini == IniPlace::EtcFolder) {
        ASSERT_TRUE(testenv::writeFile(etc + "VARNHOLT.INI", loggingOn));
    }
    const bool logging = c.ini != IniPlace::None;

    QProcess program;
    program.setProgram(kProgram);
    // Started without the login window, on the embedded database. The login window's
    // start-up instance names the user once more: from "-bruker:".
    program.setArguments({"-autologon", "--user", "tester", "-bruker:tester"});
    program.setWorkingDirectory(work);
    QProcessEnvironment env = scratchEnvironment(root);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return catchesSignal(pid, c.signalNumber); }, 60000))
        << "the program never installed its handler for signal " << c.signalNumber;
    ASSERT_EQ(::kill(pid_t(pid), c.signalNumber), 0);
    ASSERT_TRUE(program.waitForFinished(60000));
    const QByteArray errors = program.readAllStandardError();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.constData();
    EXPECT_EQ(program.exitCode(), 0) << errors.constData();

    // The settings file: every folder of the tree recorded under FOLDERS, in tree order.
    const QByteArray iniBytes = testenv::readFile(etc + "VARNHOLT.INI");
    ASSERT_FALSE(iniBytes.isEmpty()) << qPrintable(etc + "VARNHOLT.INI");
    EXPECT_TRUE(allLinesEndInCrLf(iniBytes));
    const QMap<QString, Section> ini = parseIni(iniBytes);
    ASSERT_TRUE(ini.contains("FOLDERS"));
    const Section &folders = ini.value("FOLDERS");
    QStringList recordedInOrder;
    for (const auto &[key, value] : folders) {
        for (const QString &name : kTree)
            if (key.compare(name + "_folder", Qt::CaseInsensitive) == 0 && name != "etc")
                recordedInOrder << name;
    }
    QStringList treeWithoutEtc = kTree;
    treeWithoutEtc.removeAll("etc");
    EXPECT_EQ(recordedInOrder, treeWithoutEtc);
    for (const QString &name : kTree) {
        const QString path = base + QString(name).replace('\\', '/') + '/';
        EXPECT_EQ(valueOf(folders, name + "_folder"), path) << qPrintable(name);
        EXPECT_TRUE(QFileInfo(path).isDir()) << qPrintable(path);
    }

    // The user's own file may hold a remembered password: only its owner reads it, and in
    // the program's own etc folder nobody else even sees the names.
    EXPECT_EQ(QFileInfo(etc + "TESTER.INI").permissions() & kOthersAndGroup, QFile::Permissions());
    if (c.ini != IniPlace::WorkingFolder) {
        EXPECT_EQ(QFileInfo(etc).permissions() & kOthersAndGroup, QFile::Permissions());
    }

    // The user's own file: the main window's placement, within the width limit.
    const QMap<QString, Section> user = parseIni(testenv::readFile(etc + "TESTER.INI"));
    ASSERT_TRUE(user.contains("VINDU-REKLAMASJONFORM")) << qPrintable(etc + "TESTER.INI");
    const Section &placement = user.value("VINDU-REKLAMASJONFORM");
    bool numbers = true;
    for (const char *key : {"Left", "Top", "Height", "Width"}) {
        bool ok = false;
        valueOf(placement, key).toInt(&ok);
        numbers = numbers && ok;
    }
    EXPECT_TRUE(numbers);
    EXPECT_GT(valueOf(placement, "Width").toInt(), 0);
    EXPECT_LE(valueOf(placement, "Width").toInt(), 750);
    EXPECT_EQ(valueOf(placement, "Diverse"), QString());

    // The log: start lines first, the closing summary last, nothing in between that
    // counted as an error or a warning.
    const QString logPath = base + "log/reklamasjon.log";
    if (!logging) {
        EXPECT_FALSE(QFileInfo::exists(logPath));
        return;
    }
    const QByteArray logBytes = testenv::readFile(logPath);
    ASSERT_FALSE(logBytes.isEmpty()) << qPrintable(logPath);
    EXPECT_TRUE(allLinesEndInCrLf(logBytes));
    QStringList lines = QString::fromLatin1(logBytes).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    auto lineEnding = [&lines](const QString &message) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).endsWith(' ' + message))
                return i;
        return qsizetype(-1);
    };
    const QString programPath = QFileInfo(kProgram).canonicalFilePath();
    const qsizetype start = lineEnding("START: " + programPath);
    const qsizetype iniLine = lineEnding("INIFIL: " + QFileInfo(etc + "VARNHOLT.INI").absoluteFilePath());
    const qsizetype userLine = lineEnding("BRUKER: TESTER");
    const qsizetype summary = lineEnding("AVSLUTTER PROGRAM. 0 feilmeldinger og 0 advarsler");
    EXPECT_GE(start, 0) << qPrintable(lines.join('\n'));
    EXPECT_EQ(iniLine, start + 1) << qPrintable(lines.join('\n'));
    EXPECT_EQ(userLine, start + 2) << qPrintable(lines.join('\n'));
    EXPECT_EQ(summary, lines.size() - 1) << qPrintable(lines.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Start, StartToEnd,
    ::testing::Values(StartCase{"IniInWorkingFolder", IniPlace::WorkingFolder, SIGTERM},
                      StartCase{"IniInEtcFolder", IniPlace::EtcFolder, SIGINT},
                      StartCase{"NoIniAtAll", IniPlace::None, SIGHUP}),
    [](const auto &info) { return std::string(info.param.name); });

// A termination signal while the login window waits (the desktop session logging out, a
// Ctrl+C in the terminal) ends the program as a cancelled login does: no window placement
// saved, the settings and the log's summary written.
TEST(StartToEndWithLogin, ASignalWhileTheLoginWindowWaitsEndsTheProgram)
{
    auto scratch = testenv::scratchDir();
    const QString root = scratch->path();
    const QString work = root + "/work";
    ASSERT_TRUE(testenv::writeFile(work + "/VARNHOLT.INI", "[STANDARD]\r\nLogToFile=1\r\nVerboseLogging=1\r\n"));

    QProcess program;
    program.setProgram(kProgram);
    program.setArguments({"--user", "tester"});
    program.setWorkingDirectory(work);
    QProcessEnvironment env = scratchEnvironment(root);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
    const qint64 pid = program.processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return catchesSignal(pid, SIGTERM); }, 60000));
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    const bool ended = program.waitForFinished(60000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "the program kept waiting in the login window";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QMap<QString, Section> user = parseIni(testenv::readFile(work + "/TESTER.INI"));
    EXPECT_FALSE(user.contains("VINDU-REKLAMASJONFORM"));
    const QString log = QString::fromLatin1(testenv::readFile(root + "/appdata/Varnholt/log/reklamasjon.log"));
    EXPECT_TRUE(log.contains("AVSLUTTER PROGRAM. ")) << qPrintable(log);
}

// A TCP/IP desk whose settings are on a full disk: the end of the program cannot write them,
// says so in the log, and the next start still finds its server; once there is room again
// the settings are written whole.
TEST(StartToEndOnAFullDisk, KeepsTheServerSettings)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs the super-user";
    auto scratch = testenv::scratchDir();
    const QString root = scratch->path();
    const QString work = root + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    const QByteArray mp = QFile::encodeName(work);
    ASSERT_EQ(::mount("tmpfs", mp.constData(), "tmpfs", 0, "size=16k"), 0) << "cannot mount a tmpfs";
    struct Unmount { QByteArray p; ~Unmount() { ::umount(p.constData()); } } unmount{mp};

    // As a desk's settings file looks after some years: well over a page.
    QByteArray settings = "[STANDARD]\r\nLogToFile=1\r\nNet_Protokoll=TCP/IP\r\n"
                          "Net_Servernavn=register@192.0.2.10:5433\r\nNet_Alias=Reklamasjon\r\n";
    for (int i = 0; i < 40; ++i)
        settings += "Utskrift_" + QByteArray::number(i) + "=Standardskriver, 2 kopier, st\xe5" "ende\r\n";
    ASSERT_TRUE(testenv::writeFile(work + "/VARNHOLT.INI", settings));
    {
        QFile filler(work + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

    auto runUntilSignal = [&] {
        QProcess program;
        program.setProgram(kProgram);
        program.setArguments({"--user", "tester"});
        program.setWorkingDirectory(work);
        QProcessEnvironment env = scratchEnvironment(root);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start();
        if (!program.waitForStarted())
            return false;
        const qint64 pid = program.processId();
        if (!QTest::qWaitFor([&] { return catchesSignal(pid, SIGTERM); }, 60000))
            return false;
        ::kill(pid_t(pid), SIGTERM);
        const bool ended = program.waitForFinished(60000);
        if (!ended)
            program.kill();
        return ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    };
    const QString logPath = root + "/appdata/Varnholt/log/reklamasjon.log";

    ASSERT_TRUE(runUntilSignal());
    EXPECT_EQ(testenv::readFile(work + "/VARNHOLT.INI"), settings);
    QStringList files = QDir(work).entryList(QDir::Files | QDir::Hidden);
    // The users' files (the login names the logon user first) may be new and empty, which
    // still fits; nothing half-written may stay beside them.
    files.removeAll("TESTER.INI");
    files.removeAll("ROOT.INI");
    files.sort();
    EXPECT_EQ(files, (QStringList{"VARNHOLT.INI", "filler"}));
    const QString log = QString::fromLatin1(testenv::readFile(logPath));
    EXPECT_TRUE(log.contains("FEIL: Kan ikke lagre innstillingene: " + work + "/VARNHOLT.INI: ")) << qPrintable(log);
    EXPECT_TRUE(log.contains("INI-CRASH i HS_REG")) << qPrintable(log);

    ASSERT_TRUE(QFile::remove(work + "/filler"));
    ASSERT_TRUE(runUntilSignal());
    const QMap<QString, Section> after = parseIni(testenv::readFile(work + "/VARNHOLT.INI"));
    const Section standard = after.value("STANDARD");
    EXPECT_EQ(valueOf(standard, "Net_Protokoll"), QStringLiteral("TCP/IP"));
    EXPECT_EQ(valueOf(standard, "Net_Servernavn"), QStringLiteral("register@192.0.2.10:5433"));
    EXPECT_EQ(valueOf(standard, "Net_Alias"), QStringLiteral("Reklamasjon"));
    EXPECT_EQ(valueOf(standard, "Utskrift_39"), QStringLiteral("Standardskriver, 2 kopier, st\u00e5ende"));
    EXPECT_EQ(valueOf(after.value("FOLDERS"), "etc_folder"), work + "/");
}

// --help and --version answer without a display and leave every folder alone.
TEST(InformationSwitches, AnswerWithoutTouchingAnything)
{
    struct Case
    {
        QStringList arguments;
        QStringList mustContain;
    };
    const QList<Case> cases = {
        {{"--help"},
         {"-autologon", "--debug", "-install", "-ip", "--user", "-bruker:", "@", "--version"}},
        {{"-h"}, {"-autologon", "--help"}},
        {{"--user", "ola", "--help"}, {"--debug"}},
        {{"--version"}, {QStringLiteral("reklamasjon %1\n").arg(RK_VERSION_TEXT)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        auto scratch = testenv::scratchDir();
        const QString root = scratch->path();
        const QString work = root + "/work";
        ASSERT_TRUE(QDir().mkpath(work));

        QProcess program;
        program.setProgram(kProgram);
        program.setArguments(c.arguments);
        program.setWorkingDirectory(work);
        QProcessEnvironment env = scratchEnvironment(root);
        // No display of any kind: the answer must not need one.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        program.setProcessEnvironment(env);
        program.start();
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        EXPECT_EQ(program.readAllStandardError(), QByteArray());
        for (const QString &text : c.mustContain)
            EXPECT_TRUE(out.contains(text)) << qPrintable(text) << " not in:\n" << qPrintable(out);

        EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_FALSE(QFileInfo::exists(root + "/appdata"));
        EXPECT_FALSE(QFileInfo::exists(root + "/home"));
    }
}

} // namespace
