#pragma once
// One run of the updater for the program file it is given (its one parameter, the program's
// full path):
//
// 1. the server, user, password, port and SSL of section "SERVER-SETTING-FTP" of the
//    suite's settings file (VARNHOLT.INI in the working folder, else in the etc folder);
// 2. from the server's login folder, "<program>.tar.gz" and its checksum file
//    "<program>.tar.gz.sha256" (as `sha256sum` writes it), into a folder of its own beside
//    the program;
// 3. an archive whose SHA-256 is not the one of the checksum file, or that holds no
//    "<program>" file, is refused;
// 4. the previous version is kept as "<program>.old" and the new one renamed over the
//    program in one step, so the program file is always either the old or the new one;
// 5. once the program that asked for the update has ended, the new version is started.
//
// Every step goes into the updater's own log, "oppdater.log" in the log folder.
#include <QString>
#include <QStringList>

class UpdateJob {
public:
    enum Result {
        Updated = 0,
        BadArguments = 2,
        CannotWrite = 3,
        TransferFailed = 4,
        ChecksumMismatch = 5,
        DamagedArchive = 6,
        InstallFailed = 7,
    };

    // The settings file and the log folder are found as the program finds them.
    UpdateJob();

    int Run(const QStringList &arguments);

    QString LogPath() const { return m_logPath; }
    // How long the program that asked for the update may take to end, in milliseconds.
    int WaitForExit = 30000;

private:
    void log(const QString &line);
    int fail(int result, const QString &line);

    QString m_settingsPath;
    QString m_logPath;
};
