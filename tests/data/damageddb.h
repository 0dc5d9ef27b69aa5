#pragma once
// A damaged copy of a real single-user database file: one page in the middle of a table's
// b-tree overwritten, as a bad sector or a torn write leaves it. Reading up to that page
// works; a scan that reaches it fails with SQLite's "database disk image is malformed".
#include <QByteArray>
#include <QFile>
#include <QString>

namespace damageddb {

// Copies `from` to `to` and overwrites, in the copy, the page that holds `marker` (a text of
// one record, written into the file by the table's own rows; keep records smaller than a
// page so that it lies in a leaf of the table's b-tree). False when the marker is not found.
inline bool CopyWithDamagedPage(const QString &from, const QString &to, const QByteArray &marker)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    if (bytes.size() < 100 || !bytes.startsWith("SQLite format 3"))
        return false;
    // The page size is at offset 16, big-endian; 1 stands for 65536.
    int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    if (pageSize == 1)
        pageSize = 65536;
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0 || pageSize <= 0)
        return false;
    const qsizetype page = at / pageSize;
    if (page == 0)
        return false; // the schema's page: the file would not open at all
    for (qsizetype i = page * pageSize; i < (page + 1) * pageSize && i < bytes.size(); ++i)
        bytes[i] = char(0xA5);
    QFile::remove(to);
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}

} // namespace damageddb
