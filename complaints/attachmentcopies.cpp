/*
 * Writes one stored file to disk per call and hands back its path. The content is read before any
 * folder is made, so a failed read leaves nothing behind, and the temporary folder made by the
 * first successful read is kept in m_dir for later calls.
 */
#include "attachmentcopies.h"

#include "attachmentstore.h"
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Defined here because unique_ptr needs the complete QTemporaryDir to delete it, and the header
// only declares that class.
AttachmentCopies::AttachmentCopies() = default;
AttachmentCopies::~AttachmentCopies() = default;

QString AttachmentCopies::Folder() const
{
    return m_dir ? m_dir->path() : QString();
}

QString AttachmentCopies::Write(AttachmentStore &store, qint64 number, const QString &name, QString *why)
{
    auto failed = [why](const QString &text) {
        if (why)
            *why = text;
        return QString();
    };
    QByteArray content;
    if (!store.Read(number, content))
        return failed(store.LastError());
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/reklamasjon-vedlegg-XXXXXX"));
        if (!m_dir->isValid()) {
            // Dropping the invalid folder keeps Folder() empty and lets the next call try again.
            m_dir.reset();
            return failed(QStringLiteral("Finner ingen midlertidig mappe å kopiere det til"));
        }
    }
    const QString folder = m_dir->path() + QLatin1Char('/') + QString::number(number);
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only the last part of the name is kept, so "../brev.pdf" becomes "brev.pdf" and stays inside
    // the sub-folder.
    QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        fileName = QStringLiteral("vedlegg");
    const QString path = folder + QLatin1Char('/') + fileName;
    ReplaceOptions options;
    options.newFileMode = 0600;
    options.keepExistingMode = false;
    QString reason;
    if (!ReplaceFileContent(path, content, options, &reason))
        return failed(reason);
    return path;
}
