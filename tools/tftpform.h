#pragma once
// The transfer window "FTPform": the name of the file on its way, a progress bar over its
// bytes, and a status bar with the byte count and the connection's state. It lives for one
// transfer. The transfer itself (net/ftptransfer.h) runs on a thread of its own while the
// window stays painted; the rest of the program takes no input until it ends, as the
// transfer blocks the program.
#include "ftptransfer.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QProgressBar;
class QStatusBar;

class TFTPform : public QDialog, public FtpTransferObserver {
    Q_OBJECT
public:
    explicit TFTPform(QWidget *parent = nullptr);

    QLabel *ftpfil = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *Panel0 = nullptr; // bytes transferred
    QLabel *Panel1 = nullptr; // the connection's state

    // Download into / upload from `path`; the result is the transfer's error number
    // (FtpError, 0 for success).
    int HentFil(const QString &path);
    int SendFil(const QString &path);

    // The transfer's events as the window shows them.
    void Connected() override { IdFTP1Connected(); }
    void Disconnected() override { IdFTP1Disconnected(); }
    void WorkBegin(bool reading) override { IdFTP1WorkBegin(reading); }
    void Work(qint64 bytes) override;
    void SizeKnown(qint64 size) override;
    void Repaint() override;

public slots:
    void FormShow();
    void IdFTP1Connected();
    void IdFTP1Disconnected();
    void IdFTP1WorkBegin(bool reading);
    void IdFTP1Work(qint64 count);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void begin(const QString &path);
    // Runs one network step on a thread of its own and keeps the window painted meanwhile.
    void runOffThread(const std::function<void()> &step);

    std::atomic<qint64> m_bytes{0};
    std::atomic<bool> m_workPosted{false};
    bool m_busy = false;
};
