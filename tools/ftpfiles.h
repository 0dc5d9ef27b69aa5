#pragma once
// DownloadFile and UploadFile: one configuration file fetched from or sent to the FTP server
// of the connection values (net/ftptransfer.h), with the transfer window TFTPform. Used by
// the login window (through its hook), and by the setup dialog's "Send til server" and
// "Hent fra server" for the settings files and the hosts files.
#include <QString>

// Fetches the file's name from the server into `localPath`; true when the new file is in
// place. Any failure leaves the local file as it was and is in the log.
bool DownloadFile(const QString &localPath);
// Sends the local file under its name; true when it arrived.
bool UploadFile(const QString &localPath);
