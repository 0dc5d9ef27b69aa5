#pragma once
// A real FTP server (pyftpdlib) of one test on 127.0.0.1: its own root folder, user and
// password, plain FTP or explicit FTPS, optionally with a slow data channel so that a test
// can stop it in the middle of a transfer. The script and the FTPS certificate come from the
// test servers' set-up (scripts/testservers.d/ftp.sh). Without them the test is skipped,
// under CI=true it fails.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

class FtpTestServer {
public:
    struct Options {
        bool tls = false;
        int readLimit = 0; // bytes per second of the data channel, 0 for no limit
        QString user = QStringLiteral("rkftp");
        bool readOnly = false; // the user may fetch but not send
    };

    FtpTestServer() : FtpTestServer(Options{}) {}
    explicit FtpTestServer(const Options &options)
        : m_root(QDir::tempPath() + QStringLiteral("/rk-ftp-XXXXXX")), m_options(options)
    {
        m_root.setAutoRemove(true);
    }
    ~FtpTestServer() { stop(); }
    FtpTestServer(const FtpTestServer &) = delete;
    FtpTestServer &operator=(const FtpTestServer &) = delete;

    // Why the server cannot run here (empty when it can).
    static QString missing(bool tls)
    {
        if (qEnvironmentVariableIsEmpty("RK_FTP_SERVER_SCRIPT"))
            return QStringLiteral("RK_FTP_SERVER_SCRIPT is not set (scripts/testservers.sh)");
        if (tls && qEnvironmentVariableIsEmpty("RK_FTPS_CERT"))
            return QStringLiteral("RK_FTPS_CERT is not set (scripts/testservers.sh)");
        return {};
    }

    // Starts the server and waits until it listens; false with `why` set when it cannot.
    bool start(QString *why)
    {
        if (const QString m = missing(m_options.tls); !m.isEmpty()) {
            *why = m;
            return false;
        }
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) {
                *why = QStringLiteral("no free port");
                return false;
            }
            m_port = probe.serverPort();
        }
        QStringList args{qEnvironmentVariable("RK_FTP_SERVER_SCRIPT"),
                         QStringLiteral("--port"), QString::number(m_port),
                         QStringLiteral("--root"), root(),
                         QStringLiteral("--user"), user(),
                         QStringLiteral("--password"), password()};
        if (m_options.tls)
            args << QStringLiteral("--tls") << qEnvironmentVariable("RK_FTPS_CERT") << qEnvironmentVariable("RK_FTPS_KEY");
        if (m_options.readOnly)
            args << QStringLiteral("--read-only");
        if (m_options.readLimit > 0)
            args << QStringLiteral("--read-limit") << QString::number(m_options.readLimit);
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(qEnvironmentVariable("RK_FTP_PYTHON", QStringLiteral("/usr/bin/python3")), args);
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (t.elapsed() < 15000) {
            m_process->waitForReadyRead(100);
            out += m_process->readAll();
            if (out.contains("ready"))
                return true;
            if (m_process->state() == QProcess::NotRunning)
                break;
        }
        *why = QStringLiteral("the FTP server did not start: ") + QString::fromLocal8Bit(out);
        stop();
        return false;
    }

    // Ends the server at once, as a server that crashes or loses its network would.
    void kill()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    void stop()
    {
        kill();
        m_process.reset();
    }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString address() const { return host() + QLatin1Char(':') + QString::number(m_port); }
    QString user() const { return m_options.user; }
    QString password() const { return QStringLiteral("h3mmelig-ord"); }
    QString root() const { return m_root.path(); }
    QString file(const QString &name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
    Options m_options;
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// Starts `server` or ends the test: a skip, or a failure under CI=true.
#define RK_START_FTP_OR_SKIP(server)                                                     \
    do {                                                                                 \
        QString why_;                                                                    \
        if (!(server).start(&why_)) {                                                    \
            if (qgetenv("CI") == "true" || !qEnvironmentVariableIsEmpty("RK_FTP_SERVER_SCRIPT")) \
                FAIL() << "FTP test server: " << why_.toStdString();                     \
            GTEST_SKIP() << why_.toStdString();                                          \
        }                                                                                \
    } while (0)
