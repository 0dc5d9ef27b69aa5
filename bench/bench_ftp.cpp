// The download of a 50 MB file from an FTP server on 127.0.0.1: the program's DownloadFile
// (transfer window, temporary file synced to the disk and renamed over the old one) against
// the curl tool's own download of the same file, in the same run, median of the rounds.
// The server is a pyftpdlib of its own (the test servers' script).
#include "benchutil.h"

#include "ftpfiles.h"
#include "ftptransfer.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// Takes the vector by value, so the sort leaves the caller's timings in round order. It needs at
// least one element; seven timings give index 3, the fourth smallest, and an even count gives the
// upper of the two middle ones.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString script = qEnvironmentVariable("RK_FTP_SERVER_SCRIPT");
    if (script.isEmpty())
        script = QStringLiteral(RK_SOURCE_DIR "/scripts/testservers.d/ftpserver.py");

    // One folder is served and the other receives both downloads, so the local VARNHOLT.INI never
    // lands on the file being served.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/rk-bench-ftp-XXXXXX"));
    const QString root = dir.filePath(QStringLiteral("root"));
    const QString desk = dir.filePath(QStringLiteral("desk"));
    QDir().mkpath(root);
    QDir().mkpath(desk);
    const qint64 size = 50LL * 1024 * 1024;
    {
        // The inner scope closes the file, and so flushes it, before the server starts.
        QFile f(root + QStringLiteral("/VARNHOLT.INI"));
        if (!f.open(QIODevice::WriteOnly))
            bench::die(QStringLiteral("cannot write the server's file"));
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char('a' + i % 26);
        // 50 blocks of 1,048,576 bytes make exactly 52,428,800, the size each download is checked
        // against.
        for (qint64 done = 0; done < size; done += block.size())
            f.write(block);
    }

    int port = 0;
    {
        // Port 0 lets the system pick an unused port; the probe's destructor then releases it for
        // the server to bind.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    const QString password = QStringLiteral("benk");
    QProcess server;
    // With both channels merged, a startup error ends up in the text that the failure message
    // prints.
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("/usr/bin/python3"),
                 {script, QStringLiteral("--port"), QString::number(port), QStringLiteral("--root"), root,
                  QStringLiteral("--user"), QStringLiteral("benk"), QStringLiteral("--password"), password});
    QByteArray out;
    // Output is collected because "ready" may arrive in pieces. Each wait lasts up to 10 seconds,
    // and the loop also ends when the server exits.
    while (!out.contains("ready") && server.waitForReadyRead(10000))
        out += server.readAll();
    if (!out.contains("ready"))
        bench::die(QStringLiteral("the FTP server did not start: ") + QString::fromLocal8Bit(out));

    // Set before SettingsStartup, so that the settings use the scratch folder.
    qputenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toLocal8Bit());
    SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
    // DownloadFile is given only the local path; server and login are set here.
    SetFtpConnection(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("benk"), password);
    const QString local = desk + QStringLiteral("/VARNHOLT.INI");
    const QString curlOut = desk + QStringLiteral("/curl.out");
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/VARNHOLT.INI").arg(port);

    std::vector<double> program, raw;
    for (int round = 0; round < 7; ++round) {
        // From the second round on, the previous copy exists, so the timing includes replacing it.
        program.push_back(bench::timeMs([&] {
            if (!DownloadFile(local))
                bench::die(QStringLiteral("the download failed"));
        }));
        // The curl time includes starting its process.
        raw.push_back(bench::timeMs([&] {
            QProcess curl;
            curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-u"),
                                                QStringLiteral("benk:") + password, QStringLiteral("-o"), curlOut, url});
            if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
                bench::die(QStringLiteral("curl failed"));
        }));
        // Checked outside both timings, and by size only.
        if (QFileInfo(local).size() != size || QFileInfo(curlOut).size() != size)
            bench::die(QStringLiteral("a download came out short"));
    }
    // A ratio above 1 means the program took longer than curl.
    const double p = median(program), r = median(raw);
    std::printf("ftp download 50 MB: program %.1f ms, raw %.1f ms, ratio %.2f\n", p, r, p / r);
    std::printf("rss: %ld MB\n", bench::peakRssMb());
    server.kill();
    // Waits for the server to be gone before the scratch folder is removed on return.
    server.waitForFinished(5000);
    SettingsShutdown();
    return 0;
}
