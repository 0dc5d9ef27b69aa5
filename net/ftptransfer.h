#pragma once
// The FTP transfer of the suite's configuration files: the process-wide connection values,
// the stored server settings of section "SERVER-SETTING-FTP", and the download and upload
// of one file with every step in the log ("FTP: ..."). The transfer window (tools/tftpform.h)
// runs these with its progress; DownloadFile and UploadFile are in tools/ftpfiles.h.
//
// A download never leaves a broken settings file behind: the file arrives under a ".tmp"
// name, is synced to the disk, and only a complete, non-empty file replaces the local one,
// in one rename over it. The previous version stays beside it under ".old" (one
// generation). A failed or empty download leaves every local file as it was.
#include <QString>

#include <functional>

// --- Connection values ---------------------------------------------------------------------
struct FtpConnection {
    QString server;   // host, or host:port
    QString user;
    QString password;
    int port = 21;
    bool ssl = false; // explicit FTPS, never falling back to plain FTP
};

// The values the next transfer uses; they keep their contents between transfers.
FtpConnection &FtpConnectionValues();
// What the callers that bring their own server set (the login, the setup dialog).
void SetFtpConnection(const QString &server, const QString &user, const QString &password);
// Back to the initial values: the built-in server, "anonymous", port 21, no SSL.
void ResetFtpConnection();

// The built-in default server: a name under the reserved .invalid domain, so that no real
// host is ever contacted by default.
QString DefaultFtpServer();

// --- Stored settings -----------------------------------------------------------------------
extern const char *const FtpSettingsSection; // "SERVER-SETTING-FTP"

// Completes the connection values: without a server, the stored settings; without stored
// ones, the defaults are written and the server dialog asked for. Empty user name and
// password become "anonymous".
void PrepareFtpSettings();
// server, username, password (unscrambled), port and ssl of the section into the values.
void LoadFtpSettings();
// The six keys with their defaults.
void WriteFtpDefaults();

// The FTP server dialog; the program installs its window (tools/), tests may install their
// own. Without one nothing is shown.
using ServerSettingsDialog = std::function<void(const QString &caption, const QString &kind)>;
void SetServerSettingsDialog(ServerSettingsDialog dialog);
void ShowServerSettingsDialog(const QString &caption, const QString &kind);

// --- One transfer --------------------------------------------------------------------------
// What a transfer tells its window. WorkBegin and Work may be called on the thread that
// `run` starts the transfer on; the others on the caller's thread.
class FtpTransferObserver {
public:
    virtual ~FtpTransferObserver() = default;
    virtual void Connected() {}
    virtual void Disconnected() {}
    virtual void WorkBegin(bool reading) { (void)reading; }
    virtual void Work(qint64 bytes) { (void)bytes; }
    virtual void SizeKnown(qint64 size) { (void)size; }
    // The window repaints itself at the steps the log names.
    virtual void Repaint() {}
};

// Runs one blocking network step. The window runs it on a thread of its own and keeps
// painting meanwhile; without one the step runs right here.
using BlockingStep = std::function<void(const std::function<void()> &step)>;

// Error numbers of a transfer: 0 ok, 500 the download failed, 501 no connection for a
// download, 502 no connection for an upload; the others say why nothing was tried or why
// the file could not be put in place.
enum FtpError {
    FtpOk = 0,
    FtpDownloadFailed = 500,
    FtpConnectFailed = 501,
    FtpUploadConnectFailed = 502,
    FtpNoSuchFile = 1,      // the server does not know the remote file
    FtpEmptyFile = 2,       // the remote file is empty: the local one is kept
    FtpBadName = 3,         // the file name is not a plain name
    FtpNoLocalFile = 4,     // upload: the local file's size cannot be found
    FtpUploadFailed = 5,    // upload: the transfer itself failed
    FtpReplaceFailed = 6,   // download: the new file could not be put in place
};

// The download of the local path's file name from the login folder, into the path.
int FtpDownload(const QString &localPath, FtpTransferObserver *observer = nullptr,
                const BlockingStep &run = {});
// The upload of the local file under its file name.
int FtpUpload(const QString &localPath, FtpTransferObserver *observer = nullptr,
              const BlockingStep &run = {});

// Puts `temporary` in place of `path` in one rename, after making `old` (deleted first)
// the previous generation of `path`. Logs each step. For downloads and the updater.
bool ReplaceWithNewFile(const QString &path, const QString &temporary, const QString &old);
