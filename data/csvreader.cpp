/*
 * Reads a CSV file through a memory map, one record at a time, and turns each field into text.
 * Open maps the file, picks the separator, reads the header and notes where the body begins;
 * Rewind returns there. Read moves one shared position and line count forward through readRecord,
 * which decodes field by field. Open must succeed before records are read. A damaged record is
 * reported as such, and reading can go on after it unless a quote was never closed.
 */
#include "csvreader.h"

#include "cp1252.h"

namespace {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates); ascii tells
// whether they were plain ASCII.
bool validUtf8(const unsigned char *s, qsizetype n, bool &ascii)
{
    ascii = true;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        ascii = false;
        int len = 0;
        unsigned int cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: C3 B8 gives (3 << 6) | 0x38 = 0xF8.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // C0 80 decodes to 0 and ED A0 80 to 0xD800; both pass the byte patterns and are refused
        // only here.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

} // namespace

bool CsvReader::Open(const QString &path, QString *why)
{
    auto fail = [&](const QString &text) {
        m_error = text;
        if (why)
            *why = text;
        return false;
    };
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Kan ikke åpne filen %1: %2").arg(path, m_file.errorString()));
    m_size = m_file.size();
    if (m_size == 0)
        return fail(QStringLiteral("Filen %1 er tom").arg(path));
    m_data = reinterpret_cast<const char *>(m_file.map(0, m_size));
    if (!m_data)
        return fail(QStringLiteral("Kan ikke lese filen %1: %2").arg(path, m_file.errorString()));
    m_start = m_size >= 3 && memcmp(m_data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    // The separator is the one the header row uses more, outside quotes.
    qsizetype commas = 0, semicolons = 0;
    bool quoted = false;
    for (qsizetype i = m_start; i < m_size; ++i) {
        const char c = m_data[i];
        // A doubled quote flips the state twice and so changes nothing.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    // A tie gives a comma, as does a single column with neither. The header "a,b";c;d counts two
    // semicolons and no comma, so the semicolon wins.
    m_separator = semicolons > commas ? ';' : ',';
    m_pos = m_start;
    m_line = 1;
    bool broken = false;
    if (!readRecord(m_header, broken) || broken)
        return fail(broken ? QStringLiteral("Overskriftsraden: ") + m_error : QStringLiteral("Filen har ingen overskriftsrad"));
    for (QString &h : m_header)
        h = h.trimmed();
    // Position and line are kept together so that line numbers are right again after Rewind.
    m_body = m_pos;
    m_bodyLine = m_line;
    return true;
}

void CsvReader::Rewind()
{
    m_pos = m_body;
    m_line = m_bodyLine;
}

// Covers only the fields decoded so far; plain ASCII marks neither encoding, so such a file is
// reported as UTF-8.
CsvReader::Encoding CsvReader::FileEncoding() const
{
    if (m_saw1252 && m_sawUtf8)
        return Encoding::Mixed;
    return m_saw1252 ? Encoding::Windows1252 : Encoding::Utf8;
}

QString CsvReader::EncodingName(Encoding e)
{
    switch (e) {
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Windows1252: return QStringLiteral("Windows-1252");
    case Encoding::Mixed: return QStringLiteral("blandet UTF-8 og Windows-1252");
    }
    return QString();
}

int CsvReader::Permille() const
{
    // A size of 0 reports 1000, finished. The product is made in 64 bits, since it passes the
    // 32-bit range from about 2.1 MB.
    return m_size > 0 ? int(qint64(m_pos) * 1000 / qint64(m_size)) : 1000;
}

// Judged field by field, so one file can mix both encodings. A byte 0xE5 followed by an ASCII
// letter fails the UTF-8 test, and the whole field is then read as Windows-1252.
QString CsvReader::decode(const char *data, qsizetype size)
{
    bool ascii = true;
    if (validUtf8(reinterpret_cast<const unsigned char *>(data), size, ascii)) {
        if (!ascii)
            m_sawUtf8 = true;
        return QString::fromUtf8(data, size);
    }
    m_saw1252 = true;
    return fromCp1252(QByteArray::fromRawData(data, size));
}

// Returns false only at the end of the data. A damaged record returns true with broken set and the
// reason in m_error; fields may then hold just those read before the damage.
bool CsvReader::readRecord(QStringList &fields, bool &broken)
{
    fields.clear();
    broken = false;
    // Blank lines between records are no records.
    while (m_pos < m_size && (m_data[m_pos] == '\n' || m_data[m_pos] == '\r')) {
        // Only LF is counted, so a blank line ending in CR LF counts once.
        if (m_data[m_pos] == '\n')
            ++m_line;
        ++m_pos;
    }
    if (m_pos >= m_size)
        return false;
    // Taken before the fields are read, since line breaks inside quotes move m_line on.
    m_recordLine = m_line;
    const char sep = m_separator;
    for (;;) {
        m_field.resize(0);
        if (m_pos < m_size && m_data[m_pos] == '"') {
            const qint64 openedOn = m_line;
            ++m_pos;
            bool closed = false;
            while (m_pos < m_size) {
                const char c = m_data[m_pos];
                if (c == '"') {
                    // A doubled quote inside quotes stands for one: "a""b" gives a"b.
                    if (m_pos + 1 < m_size && m_data[m_pos + 1] == '"') {
                        m_field += '"';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    closed = true;
                    break;
                }
                if (c == '\n')
                    ++m_line;
                m_field += c;
                ++m_pos;
            }
            // The unclosed field has taken the rest of the file, so the next call finds the end.
            if (!closed) {
                broken = true;
                m_error = QStringLiteral("Anførselstegnet fra linje %1 lukkes aldri").arg(openedOn);
                return true;
            }
            if (m_pos < m_size && m_data[m_pos] != sep && m_data[m_pos] != '\n' && m_data[m_pos] != '\r') {
                broken = true;
                m_error = QStringLiteral("Tegn etter avsluttende anførselstegn på linje %1").arg(m_line);
                // On from the next line.
                while (m_pos < m_size && m_data[m_pos] != '\n')
                    ++m_pos;
                if (m_pos < m_size) {
                    ++m_pos;
                    ++m_line;
                }
                return true;
            }
        } else {
            const qsizetype from = m_pos;
            while (m_pos < m_size && m_data[m_pos] != sep && m_data[m_pos] != '\n' && m_data[m_pos] != '\r') {
                // The scan still runs to the field's end and the record is read on, so the next
                // one begins in the right place.
                if (m_data[m_pos] == '"' && !broken) {
                    broken = true;
                    m_error = QStringLiteral("Anførselstegn midt i et felt på linje %1").arg(m_line);
                }
                ++m_pos;
            }
            m_field = QByteArray::fromRawData(m_data + from, m_pos - from);
        }
        fields << decode(m_field.constData(), m_field.size());
        if (m_pos >= m_size)
            return true;
        const char c = m_data[m_pos];
        if (c == sep) {
            ++m_pos;
            // A separator at the very end gives one more empty field.
            if (m_pos >= m_size) {
                fields << QString();
                return true;
            }
            continue;
        }
        // End of the record: CR LF, LF or CR.
        if (c == '\r')
            ++m_pos;
        // Tested after a CR as well, so that CR LF is taken as one line end and counted once.
        if (m_pos < m_size && m_data[m_pos] == '\n')
            ++m_pos;
        ++m_line;
        return true;
    }
}

CsvReader::Next CsvReader::Read(QStringList &fields)
{
    bool broken = false;
    if (!readRecord(fields, broken))
        return Next::End;
    return broken ? Next::Broken : Next::Record;
}
