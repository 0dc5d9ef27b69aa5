#pragma once
// Private copies of a complaint's files, written from the database when a file is opened or
// sent: one folder of this run (0700) with a sub-folder per file (so two files of one name do
// not meet), each copy under its own name and readable by this user only. The whole folder
// goes when the owner is destroyed, which for the program's windows is when the program ends.
#include <QString>

#include <memory>

class AttachmentStore;
class QTemporaryDir;

class AttachmentCopies {
public:
    AttachmentCopies();
    ~AttachmentCopies();
    AttachmentCopies(const AttachmentCopies &) = delete;
    AttachmentCopies &operator=(const AttachmentCopies &) = delete;

    // Reads file `number` from the store (checked against its SHA-256) and writes it as
    // <folder>/<number>/<name without folders>. The path, or empty with `why` telling why.
    QString Write(AttachmentStore &store, qint64 number, const QString &name, QString *why);
    // The folder of this run's copies; empty until the first copy.
    QString Folder() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
