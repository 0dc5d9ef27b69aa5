#pragma once
// Reads a CSV file from a spreadsheet: comma or semicolon between fields (whichever the header
// row uses more), RFC 4180 quoting with line breaks inside quoted fields, UTF-8 (with or
// without its byte-order mark) or Windows-1252. The encoding is decided field by field, since
// files pasted together from several sources mix them: a field that is valid UTF-8 is read as
// UTF-8, any other as Windows-1252, and encoding() tells which the file held. The file is
// mapped, not read into memory, so a million rows cost no more memory than ten.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

class CsvReader {
public:
    enum class Encoding { Utf8, Windows1252, Mixed };
    enum class Next { Record, End, Broken };

    // Opens the file and reads its header row. False, with why, when it cannot be read or is
    // empty.
    bool Open(const QString &path, QString *why = nullptr);
    // Back to the first record after the header.
    void Rewind();

    char Separator() const { return m_separator; }
    const QStringList &Header() const { return m_header; }
    // What the fields read so far were in.
    Encoding FileEncoding() const;
    static QString EncodingName(Encoding e);   // "UTF-8", "Windows-1252", "blandet UTF-8 og Windows-1252"

    // The next record. Broken: its quoting is broken (error() says how); the reader goes on
    // after it at the next line. Blank lines are skipped.
    Next Read(QStringList &fields);
    // The line of the file (1-based, the header is line 1) the last record began on.
    qint64 Line() const { return m_recordLine; }
    QString Error() const { return m_error; }
    // How far through the file, 0 to 1000.
    int Permille() const;

private:
    QString decode(const char *data, qsizetype size);
    bool readRecord(QStringList &fields, bool &broken);

    QFile m_file;
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_start = 0;      // first byte after the BOM
    qsizetype m_body = 0;       // first byte after the header row
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qint64 m_bodyLine = 2;
    qint64 m_recordLine = 0;
    char m_separator = ',';
    QStringList m_header;
    QString m_error;
    bool m_sawUtf8 = false;     // non-ASCII text that was UTF-8
    bool m_saw1252 = false;
    QByteArray m_field;
};
