#pragma once
// The files kept with a complaint (table "rk_vedlegg"): photos, letters, mail files and
// spreadsheets, stored in the database so that every desk on a shared server sees them.
// Listing reads the names, sizes and thumbnails only; a file's content is read when it is
// opened or saved, and checked against its SHA-256 then.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class DbEngine;

struct AttachmentInfo {
    qint64 number = 0;        // the row's identity; later files have higher numbers
    int complaint = 0;        // the complaint's "id"
    QString fileName;         // the name without its folder
    QString type;             // MIME type
    qint64 size = 0;          // bytes
    QString sha256;           // hex, lower case
    QString addedBy;
    QDateTime addedAt;
    QByteArray thumbnail;     // PNG of an image's thumbnail; empty for other files
};

class AttachmentStore {
public:
    explicit AttachmentStore(DbEngine &db) : m_db(db) {}

    // Largest file taken, in bytes (the setting's value unless set here).
    void SetLimit(qint64 bytes) { m_limit = bytes; }
    qint64 Limit() const;

    // Adds the file at path to the complaint, in a unit of work of its own. False with
    // LastError() telling why: the file cannot be read, is over the limit, or the database
    // refused it; nothing is stored then, and the complaint is not touched.
    bool AddFile(int complaint, const QString &path, const QString &user, AttachmentInfo *added = nullptr);
    bool Add(int complaint, const QString &fileName, const QByteArray &content, const QString &user,
             AttachmentInfo *added = nullptr);
    // The complaint's files, oldest first, without their content.
    bool List(int complaint, QList<AttachmentInfo> &out);
    // One file's content, checked against its SHA-256; false when it is missing or damaged.
    bool Read(qint64 number, QByteArray &content, AttachmentInfo *info = nullptr);
    // Writes one file's content to path (through a temporary file renamed over it).
    bool SaveTo(qint64 number, const QString &path);
    bool Remove(qint64 number);
    // Every file of a complaint, inside the caller's unit of work (the complaint's delete).
    bool RemoveAllOf(int complaint);

    QString LastError() const { return m_error; }

    static QString Sha256Hex(const QByteArray &content);
    // A size as the list shows it: "512 B", "14.2 kB", "3.1 MB".
    static QString SizeText(qint64 bytes);

private:
    bool fail(const QString &why);
    bool failFromDb(const QString &what);

    DbEngine &m_db;
    qint64 m_limit = -1;
    QString m_error;
};
