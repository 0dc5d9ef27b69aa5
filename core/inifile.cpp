/*
 * Reads, edits and writes an INI file as a list of lines, each holding its raw bytes beside the
 * parsed kind, name and value. load fills the list through parse, the lookups scan it from the
 * top, and save writes the raw bytes back. Comments, blank lines and odd spacing therefore survive
 * an edit elsewhere in the file. Code that changes a name or value must rebuild the raw bytes too,
 * since only those reach the disk.
 */
#include "inifile.h"

#include "cp1252.h"
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Spaces and tabs around names and values are not part of them.
QByteArray trimmed(const QByteArray &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && (s.at(begin) == ' ' || s.at(begin) == '\t'))
        ++begin;
    while (end > begin && (s.at(end - 1) == ' ' || s.at(end - 1) == '\t'))
        --end;
    return s.mid(begin, end - begin);
}

// What the file will hold for a text: one line, Windows-1252.
QString storable(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\r'), QLatin1Char('?'));
    s.replace(QLatin1Char('\n'), QLatin1Char('?'));
    // The round trip puts '?' for characters outside the code page already in memory, so setValue
    // compares the new text with what the file can hold.
    return fromCp1252(toCp1252(s));
}

} // namespace

// Blank lines, comments and lines without a usable name keep their raw bytes and the default kind,
// so the lookups pass over them while save still writes them.
IniFile::Line IniFile::parseLine(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    const QByteArray t = trimmed(raw);
    if (t.isEmpty() || t.startsWith(';'))
        return line;
    if (t.startsWith('[') && t.endsWith(']') && t.size() >= 2) {
        line.kind = Line::Section;
        line.name = fromCp1252(trimmed(t.mid(1, t.size() - 2)));
        return line;
    }
    // The first '=' divides the line, so "a = b=c" gives the name "a" and the value "b=c".
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return line;
    const QByteArray key = trimmed(t.left(eq));
    if (key.isEmpty())
        return line;
    line.kind = Line::Entry;
    line.name = fromCp1252(key);
    line.value = fromCp1252(trimmed(t.mid(eq + 1)));
    return line;
}

void IniFile::clear()
{
    m_lines.clear();
    m_modified = false;
    m_unreadable = false;
}

void IniFile::parse(const QByteArray &bytes)
{
    m_lines.clear();
    m_modified = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', start);
        // The last line may lack its newline. In "a=1\r\nb=2" the second search starts at 5, finds
        // nothing and takes the end, 8, instead.
        if (nl < 0)
            nl = bytes.size();
        QByteArray raw = bytes.mid(start, nl - start);
        if (raw.endsWith('\r'))
            raw.chop(1);
        m_lines.append(parseLine(raw));
        start = nl + 1;
    }
}

bool IniFile::load(const QString &path, QString *error)
{
    m_path = path;
    clear();
    QFile f(path);
    // A missing file counts as an empty one; the path is already stored, so a later save can
    // create it.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // readAll does not tell a failed read from a short file. Parsing a partial read would let the
    // next save cut the file down to that part.
    if (f.error() != QFileDevice::NoError) {
        m_unreadable = true;
        if (error)
            *error = f.errorString();
        return false;
    }
    parse(bytes);
    return true;
}

// Each line gets CRLF whatever ending it was read with, the last one included.
QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Line &l : m_lines) {
        out.append(l.raw);
        out.append("\r\n");
    }
    return out;
}

bool IniFile::isReadOnlyFile(const QString &path)
{
    const QFileInfo fi(path);
    // A missing file is not read-only, otherwise save could never create one.
    if (!fi.exists())
        return false;
    // The mode bits, not WriteUser: that one says yes to the super-user whatever the bits.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!(fi.permissions() & anyWrite))
        return true;
    // The bits may grant writing to someone else only, or the file system may be mounted
    // read-only; access() answers for the user running the program.
    return ::access(QFile::encodeName(fi.absoluteFilePath()).constData(), W_OK) != 0;
}

bool IniFile::save(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_path.isEmpty())
        return fail(QStringLiteral("ingen fil"));
    // After a failed load the list lacks the file's content, so writing it would wipe what is
    // there. If the file has since gone, nothing can be lost and the save goes on.
    if (m_unreadable && QFileInfo::exists(m_path))
        return fail(QStringLiteral("%1 kunne ikke leses og blir ikke skrevet over").arg(QDir::toNativeSeparators(m_path)));
    if (isReadOnlyFile(m_path))
        return fail(QStringLiteral("%1 er skrivebeskyttet").arg(QDir::toNativeSeparators(m_path)));
    const QFileInfo folder(QFileInfo(m_path).absolutePath());
    if (!folder.isDir())
        return fail(QStringLiteral("mappen %1 finnes ikke").arg(QDir::toNativeSeparators(folder.filePath())));

    // A settings file may hold a remembered password: a new one is the user's alone.
    ReplaceOptions options;
    options.newFileMode = 0600;
    options.keepExistingMode = !m_private;
    if (!ReplaceFileContent(m_path, toBytes(), options, error))
        return false;
    // Cleared only after the replacement succeeded, so a failed save leaves the changes marked as
    // unsaved.
    m_modified = false;
    return true;
}

// Blocks that repeat a section name are searched as one section, and the first matching entry
// wins. Entries above the first header belong to no section and are never found.
qsizetype IniFile::findEntry(const QString &section, const QString &key) const
{
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (l.kind == Line::Section)
            inSection = sameName(l.name, section);
        else if (inSection && l.kind == Line::Entry && sameName(l.name, key))
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

bool IniFile::hasSection(const QString &section) const
{
    for (const Line &l : m_lines) {
        if (l.kind == Line::Section && sameName(l.name, section))
            return true;
    }
    return false;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const qsizetype i = findEntry(section, key);
    // The fallback is for an absent key only; "key=" gives its empty value.
    return i < 0 ? fallback : m_lines.at(i).value;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString v = storable(value);
    const qsizetype found = findEntry(section, key);
    if (found >= 0) {
        Line &l = m_lines[found];
        // An equal value leaves the line's own spacing alone and the file unmodified.
        if (l.value == v)
            return;
        l.value = v;
        // The name keeps the spelling it has in the file, even when the caller's differs in case.
        l.raw = toCp1252(l.name) + '=' + toCp1252(v);
        m_modified = true;
        return;
    }

    Line entry;
    entry.kind = Line::Entry;
    entry.name = storable(key);
    entry.value = v;
    entry.raw = toCp1252(entry.name) + '=' + toCp1252(v);

    // After the last entry of the section's first block, so that the blank line or
    // comment that separates it from the next section stays where it was.
    qsizetype header = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == Line::Section && sameName(m_lines.at(i).name, section)) {
            header = i;
            break;
        }
    }
    if (header >= 0) {
        // With [A], x=1, a blank line and [B], the header is at 0 and the entry moves the position
        // from 1 to 2, ahead of the blank line. A section without entries takes the new one right
        // under its header.
        qsizetype at = header + 1;
        for (qsizetype i = header + 1; i < m_lines.size() && m_lines.at(i).kind != Line::Section; ++i) {
            if (m_lines.at(i).kind == Line::Entry)
                at = i + 1;
        }
        m_lines.insert(at, entry);
    } else {
        // A new section is set off by one blank line, unless the file is empty or already ends
        // with one.
        if (!m_lines.isEmpty() && !trimmed(m_lines.last().raw).isEmpty())
            m_lines.append(Line{});
        Line head;
        head.kind = Line::Section;
        head.name = storable(section);
        head.raw = '[' + toCp1252(head.name) + ']';
        m_lines.append(head);
        m_lines.append(entry);
    }
    m_modified = true;
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    bool removed = false;
    // Duplicates go too, or the next one would take over as the key's value. Each removal shifts
    // the lines, so the index is looked up afresh.
    for (qsizetype i = findEntry(section, key); i >= 0; i = findEntry(section, key)) {
        m_lines.removeAt(i);
        removed = true;
    }
    if (removed)
        m_modified = true;
    return removed;
}

void IniFile::removeSection(const QString &section)
{
    bool inSection = false;
    // Every block of that name goes, with its header and the comments and blank lines up to the
    // next header. The index stays put after a removal because the next line has moved into its
    // place.
    for (qsizetype i = 0; i < m_lines.size();) {
        const Line &l = m_lines.at(i);
        if (l.kind == Line::Section)
            inSection = sameName(l.name, section);
        if (inSection) {
            m_lines.removeAt(i);
            m_modified = true;
        } else {
            ++i;
        }
    }
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line &l : m_lines) {
        // A repeated section is listed once, in the spelling and position of its first header.
        if (l.kind == Line::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    bool inSection = false;
    for (const Line &l : m_lines) {
        // A key repeated in the section, in whatever case, is listed once, matching the single
        // entry that value() reads.
        if (l.kind == Line::Section)
            inSection = sameName(l.name, section);
        else if (inSection && l.kind == Line::Entry && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    }
    return out;
}
