// The update launcher: the updater of the recorded bin folder started with the program's
// full path in that folder, the log lines, and the program asked to end; an updater that is
// not there leaves the program running with the reason in the log.
#include "errorseam.h"
#include "loglines.h"
#include "programupdate.h"
#include "settings.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class Recorder : public ErrorSeam {
public:
    Recorder() : m_previous(SetErrorSeam(this)) {}
    ~Recorder() override { SetErrorSeam(m_previous); }
    void Report(const Failure &f) override { reports << f; }
    bool Ask(const Question &q) override { return q.defaultAnswer; }
    QList<Failure> reports;

private:
    ErrorSeam *m_previous;
};

class ProgramUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testenv::scratchDir();
        ResetSettingsStore();
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetLogSwitch(true);
        ClearLog();
    }
    // Runs the event loop until the program is asked to end, at most `ms`; true when it was.
    static bool quitWithin(int ms)
    {
        bool timedOut = false;
        QTimer::singleShot(ms, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        QCoreApplication::exec();
        return !timedOut;
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

TEST_F(ProgramUpdate, StartsTheUpdaterOfTheBinFolderAndEnds)
{
    const QString bin = m_dir->path() + "/bin/";
    const QString record = m_dir->path() + "/started";
    // A stand-in updater that tells how it was started.
    ASSERT_TRUE(testenv::writeFile(bin + "oppdater", QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$#\" \"$1\" > '%1'\n")
                                                         .arg(record).toUtf8()));
    QFile(bin + "oppdater").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetFolderPath("bin", bin);

    EXPECT_TRUE(StartProgramUpdate());
    EXPECT_TRUE(quitWithin(5000)) << "the program is asked to end";
    QElapsedTimer t;
    t.start();
    while (!QFileInfo(record).size() && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(testenv::readFile(record)).split('\n', Qt::SkipEmptyParts),
              (QStringList{QDir(bin).absolutePath(), "1", ProgramFilePath()}));
    const QStringList lines = LoggedLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{"Starter oppdatering av programmet...",
                           "Avslutter " + ProgramFilePath() + " for å oppdatere i fra internett."}));
}

TEST_F(ProgramUpdate, WithoutAnUpdaterTheProgramGoesOn)
{
    // None in the recorded bin folder and none beside the program (the test's own folder).
    Recorder recorder;
    SetFolderPath("bin", m_dir->path() + "/bin/");
    ASSERT_FALSE(QFile::exists(QFileInfo(ProgramFilePath()).absolutePath() + "/oppdater"));
    EXPECT_FALSE(StartProgramUpdate());
    EXPECT_FALSE(quitWithin(300));
    // The program's own folder is the bin folder now, as at start-up.
    EXPECT_EQ(QDir(varnholtpath("bin")).absolutePath(), QFileInfo(ProgramFilePath()).absolutePath());
    const QStringList lines = LoggedLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.last(), "FEIL: Kan ikke starte oppdateringsprogrammet "
                                + QFileInfo(ProgramFilePath()).absolutePath() + "/oppdater");
    ASSERT_EQ(recorder.reports.size(), 1);
    EXPECT_EQ(recorder.reports[0].kind, FailureKind::Notice);
}

} // namespace
