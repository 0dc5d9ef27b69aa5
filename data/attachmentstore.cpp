/*
 * Keeps attachments as rows of one table, with the content and its checksum side by side and the
 * row id column as the attachment's number. AddFile reads a file and passes it to Add, which works
 * out type, checksum and thumbnail before the insert. List returns the descriptions without the
 * content, Read fetches the content and checks it, and SaveTo writes out what Read accepted.
 * Failures mostly pass through fail, which stores the text in m_error, or failFromDb, which first
 * adds the database's last error.
 */
#include "attachmentstore.h"

#include "complaintsidetables.h"
#include "dbengine.h"
#include "safefile.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>

namespace {

const QString kTable = QStringLiteral("rk_vedlegg");
constexpr int kThumbSide = 64;

// Returns a PNG of at most 64 by 64 pixels, or an empty array when the content cannot be read as a
// picture. Add treats that as "no thumbnail" and still stores the attachment.
QByteArray thumbnailOf(const QByteArray &content)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A picture's header says its size; a huge one is scaled while it is read.
    const QSize size = reader.size();
    if (!reader.canRead())
        return {};
    // A picture of 4000 by 3000 is read as 64 by 48; one that already fits is never enlarged.
    if (size.isValid() && (size.width() > kThumbSide || size.height() > kThumbSide))
        reader.setScaledSize(size.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Still needed for a picture whose size the reader could not tell in advance, as it was then
    // read at full size.
    const QImage thumb = image.width() > kThumbSide || image.height() > kThumbSide
        ? image.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    thumb.save(&out, "PNG");
    return png;
}

} // namespace

qint64 AttachmentStore::Limit() const
{
    // A negative m_limit means the general limit applies; 0 is a limit of its own and admits only
    // empty content.
    return m_limit >= 0 ? m_limit : AttachmentLimitBytes();
}

QString AttachmentStore::Sha256Hex(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

QString AttachmentStore::SizeText(qint64 bytes)
{
    // 1023 gives "1023 B", 1536 gives "1.5 kB" and 5242880 gives "5.0 MB".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 kB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

bool AttachmentStore::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool AttachmentStore::failFromDb(const QString &what)
{
    // The result reads "what: message (detail)", with the detail left out when it only repeats the
    // message.
    const DbError &e = m_db.lastError();
    QString why = what;
    if (!e.message.isEmpty())
        why += QStringLiteral(": ") + e.message;
    if (!e.detail.isEmpty() && e.detail != e.message)
        why += QStringLiteral(" (") + e.detail + QLatin1Char(')');
    return fail(why);
}

bool AttachmentStore::AddFile(int complaint, const QString &path, const QString &user, AttachmentInfo *added)
{
    m_error.clear();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return fail(QStringLiteral("Filen %1 finnes ikke").arg(path));
    // Told before the file is read, so that a huge file is never loaded.
    if (info.size() > Limit())
        return fail(QStringLiteral("Filen %1 er %2, større enn grensen for vedlegg på %3")
                        .arg(info.fileName(), SizeText(info.size()), SizeText(Limit())));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Kan ikke lese filen %1: %2").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    // readAll returns whatever it got, even after a failure, so only error() tells a cut-off read
    // from a complete one.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Kan ikke lese filen %1: %2").arg(path, file.errorString()));
    return Add(complaint, info.fileName(), content, user, added);
}

bool AttachmentStore::Add(int complaint, const QString &fileName, const QByteArray &content, const QString &user,
                          AttachmentInfo *added)
{
    m_error.clear();
    // Checked here as well because Add can be called without a file, and a file may have grown
    // after AddFile looked at its size.
    if (content.size() > Limit())
        return fail(QStringLiteral("Filen %1 er %2, større enn grensen for vedlegg på %3")
                        .arg(fileName, SizeText(content.size()), SizeText(Limit())));
    AttachmentInfo a;
    a.complaint = complaint;
    a.fileName = fileName.left(255);
    // Uses the uncut name together with the content, so an extension beyond the 255th character
    // still counts.
    a.type = QMimeDatabase().mimeTypeForFileNameAndData(fileName, content).name().left(100);
    a.size = content.size();
    a.sha256 = Sha256Hex(content);
    a.addedBy = user.left(63);
    a.addedAt = QDateTime::currentDateTime();
    // Drops the milliseconds: 14:05:09.870 becomes 14:05:09, and the insert and *added carry the
    // same time.
    a.addedAt.setTime(QTime(a.addedAt.time().hour(), a.addedAt.time().minute(), a.addedAt.time().second()));
    if (a.type.startsWith(QLatin1String("image/")))
        a.thumbnail = thumbnailOf(content);

    // Done before the transaction below begins, so it is not part of that unit.
    if (!EnsureComplaintSideTables(m_db))
        return failFromDb(QStringLiteral("Databasen tok ikke imot vedlegget %1").arg(a.fileName));
    const SqlDialect &d = m_db.dialect();
    // The error text of a return below is built before unit is destroyed, so it describes the
    // failure itself and not anything done on the way out.
    Transaction unit(m_db);
    if (!unit.begun())
        return failFromDb(QStringLiteral("Databasen tok ikke imot vedlegget %1").arg(a.fileName));
    const QString sql = QStringLiteral("INSERT INTO %1 (id, filnavn, filtype, storrelse, sha256, lagtinnav, lagtinn, "
                                       "miniatyr, innhold) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING %2")
                            .arg(d.quote(kTable), SqlDialect::rowIdColumn());
    // Without a thumbnail the column gets a null, which List turns back into an empty array.
    QVariant thumb = a.thumbnail.isEmpty() ? QVariant() : QVariant(a.thumbnail);
    bool got = false;
    // The order of the conditions counts: the commit is tried only after an insert that succeeded
    // and handed back its number. A null content is swapped for an empty, non-null array, so that
    // an empty file is not passed on as a null value.
    if (!m_db.query(sql, {complaint, d.toDb(a.fileName), d.toDb(a.type), double(a.size), a.sha256, d.toDb(a.addedBy),
                          d.toDb(a.addedAt), thumb, QVariant(content.isNull() ? QByteArray("") : content)},
                    [&](const QVariantList &r) {
                        a.number = r.value(0).toLongLong();
                        got = true;
                        return true;
                    })
        || !got || !unit.commit())
        return failFromDb(QStringLiteral("Databasen tok ikke imot vedlegget %1 (%2)").arg(a.fileName, SizeText(a.size)));
    // Written only after the commit; on failure the caller's object is left alone.
    if (added)
        *added = a;
    return true;
}

bool AttachmentStore::List(int complaint, QList<AttachmentInfo> &out)
{
    m_error.clear();
    out.clear();
    // Missing tables mean that nothing has been attached yet, which is an empty list and not an
    // error.
    if (!ComplaintSideTablesExist(m_db))
        return true;
    const SqlDialect &d = m_db.dialect();
    // Leaves innhold out, so listing does not load the files themselves.
    const QString sql = QStringLiteral("SELECT %2, filnavn, filtype, storrelse, sha256, lagtinnav, lagtinn, miniatyr "
                                       "FROM %1 WHERE id = ? ORDER BY %2")
                            .arg(d.quote(kTable), SqlDialect::rowIdColumn());
    if (!m_db.query(sql, {complaint}, [&](const QVariantList &r) {
            AttachmentInfo a;
            a.number = r.value(0).toLongLong();
            a.complaint = complaint;
            a.fileName = d.fromDb(r.value(1), FieldType::String).toString();
            a.type = d.fromDb(r.value(2), FieldType::String).toString();
            // Add binds the size as a double, which is exact for whole numbers up to 2^53.
            a.size = qint64(r.value(3).toDouble());
            a.sha256 = d.fromDb(r.value(4), FieldType::String).toString();
            a.addedBy = d.fromDb(r.value(5), FieldType::String).toString();
            a.addedAt = d.fromDb(r.value(6), FieldType::DateTime).toDateTime();
            a.thumbnail = r.value(7).toByteArray();
            out << a;
            return true;
        }))
        return failFromDb(QStringLiteral("Kan ikke lese vedleggene"));
    return true;
}

bool AttachmentStore::Read(qint64 number, QByteArray &content, AttachmentInfo *info)
{
    m_error.clear();
    content.clear();
    const SqlDialect &d = m_db.dialect();
    const QString sql = QStringLiteral("SELECT filnavn, sha256, innhold, id, filtype FROM %1 WHERE %2 = ?")
                            .arg(d.quote(kTable), SqlDialect::rowIdColumn());
    // Tells a missing row from an attachment whose content is empty.
    bool got = false;
    QString name, sha;
    if (!m_db.query(sql, {number}, [&](const QVariantList &r) {
            name = d.fromDb(r.value(0), FieldType::String).toString();
            sha = d.fromDb(r.value(1), FieldType::String).toString();
            content = r.value(2).toByteArray();
            // Filled before the checksum is compared, so info also describes a damaged attachment.
            // The size is that of the content just read, and addedBy, addedAt and thumbnail are
            // not touched.
            if (info) {
                info->number = number;
                info->fileName = name;
                info->sha256 = sha;
                info->complaint = r.value(3).toInt();
                info->type = d.fromDb(r.value(4), FieldType::String).toString();
                info->size = content.size();
            }
            got = true;
            return true;
        }))
        return failFromDb(QStringLiteral("Kan ikke lese vedlegget"));
    if (!got)
        return fail(QStringLiteral("Vedlegget finnes ikke lenger (slettet av en annen bruker?)"));
    if (Sha256Hex(content) != sha) {
        // Emptied so that a caller who ignores the result does not get damaged bytes.
        content.clear();
        return fail(QStringLiteral("Vedlegget %1 er skadet: innholdet stemmer ikke med kontrollsummen").arg(name));
    }
    return true;
}

bool AttachmentStore::SaveTo(qint64 number, const QString &path)
{
    QByteArray content;
    // Read has already set m_error, and its text is kept.
    if (!Read(number, content))
        return false;
    QString why;
    ReplaceOptions options;
    // Octal: the owner may read and write, everyone else may only read.
    options.newFileMode = 0644;
    if (!ReplaceFileContent(path, content, options, &why))
        return fail(QStringLiteral("Kan ikke lagre vedlegget: %1").arg(why));
    return true;
}

bool AttachmentStore::Remove(qint64 number)
{
    m_error.clear();
    Transaction unit(m_db);
    qint64 changes = 0;
    if (!unit.begun()
        || !m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_db.dialect().quote(kTable), SqlDialect::rowIdColumn()),
                      {number}, &changes)
        || !unit.commit())
        return failFromDb(QStringLiteral("Kan ikke slette vedlegget"));
    // Deleting no row is not a database error, so the count is what shows that the attachment was
    // already gone.
    if (changes == 0)
        return fail(QStringLiteral("Vedlegget finnes ikke lenger (slettet av en annen bruker?)"));
    return true;
}

// Opens no transaction of its own and leaves m_error alone: after a failure the reason is in
// m_db.lastError(). Unlike Remove, it does not look at how many rows went.
bool AttachmentStore::RemoveAllOf(int complaint)
{
    return m_db.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(m_db.dialect().quote(kTable)), {complaint});
}
