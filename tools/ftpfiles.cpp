/*
 * Runs each transfer in a TFTPform of its own over the active window and reports only FtpOk as
 * true.
 */
#include "ftpfiles.h"

#include "ftptransfer.h"
#include "tftpform.h"

#include <QApplication>

bool DownloadFile(const QString &localPath)
{
    TFTPform form(QApplication::activeWindow());
    return form.HentFil(localPath) == FtpOk;
}

bool UploadFile(const QString &localPath)
{
    TFTPform form(QApplication::activeWindow());
    return form.SendFil(localPath) == FtpOk;
}
