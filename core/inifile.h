#pragma once
// An INI file held whole in memory, in the form the suite's programs share: Windows-1252
// text, "[section]" lines, "key=value" lines, names compared without regard to case.
//
// Lines the program does not change are written back byte for byte, so comments, blank
// lines, lines it cannot read and the spelling of other programs' values survive a rewrite.
// A section that appears twice is read as one; new keys go to its first block.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile
{
public:
    IniFile() = default;

    // Loads the file at `path` and makes it the file that save() writes. An absent file
    // loads as an empty store and is no error; a file that exists but cannot be read
    // leaves the store empty and returns false with the reason in `error`, and save() then
    // refuses to write over it, since that would put the empty store in its place.
    bool load(const QString &path, QString *error = nullptr);
    // Replaces the content with the given bytes; the path is kept.
    void parse(const QByteArray &bytes);
    // The content as the file would hold it.
    QByteArray toBytes() const;

    // Writes the whole store to path() through a temporary file in the same folder that is
    // renamed over the old file once every byte is on the disk, so the file on disk is
    // always either the old or the new one (safefile.h). A read-only file (no write
    // permission, also for the super-user) is never written. A new file is readable by its
    // owner only; an existing one keeps its mode unless the store is private. Returns false
    // with the reason in `error`; the store stays as it was.
    bool save(QString *error = nullptr);

    // A private file is written readable and writable by its owner only (0600), also when
    // it existed with a wider mode. Kept across load() and clear().
    void setPrivate(bool on) { m_private = on; }
    bool isPrivate() const { return m_private; }

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    bool isModified() const { return m_modified; }
    void clear();

    bool contains(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;
    // Line breaks in names and values become '?' (they would split the line); characters
    // Windows-1252 cannot hold become '?' as they will in the file.
    void setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // True when the file exists and may not be written: no write permission bit is set, or
    // this process may not write it.
    static bool isReadOnlyFile(const QString &path);

private:
    struct Line
    {
        enum Kind { Other, Section, Entry };
        Kind kind = Other;
        QByteArray raw;  // the line as read, without its line end; rebuilt when changed
        QString name;    // section name or key
        QString value;   // entries only
    };

    qsizetype findEntry(const QString &section, const QString &key) const;
    static Line parseLine(const QByteArray &raw);

    QList<Line> m_lines;
    QString m_path;
    bool m_modified = false;
    bool m_unreadable = false;
    bool m_private = false;
};
