#pragma once
// An open text file of the log's text-file operations (log.h): Windows-1252, CR LF lines.
// Error codes are the operating system's error numbers (errno), 0 for success.
#include <QByteArray>
#include <QString>

class TextFile
{
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    enum class Mode { Closed, Read, Append, Write };

    int openRead(const QString &path);
    int openAppend(const QString &path);
    int create(const QString &path);
    int writeLine(const QString &text);
    // Bytes already in the file's code page, their line ends included.
    int writeBytes(const QByteArray &bytes);
    // Reads the next line without its line end; returns false at the end of the file.
    bool readLine(QString &line);
    bool atEnd();
    int close();

    bool isOpen() const { return m_fd >= 0; }
    Mode mode() const { return m_mode; }
    QString path() const { return m_path; }

private:
    int openWith(const QString &path, int flags, Mode mode);
    bool fill();

    int m_fd = -1;
    int m_pendingError = 0; // a failed write, reported again by close
    Mode m_mode = Mode::Closed;
    QString m_path;
    QByteArray m_buffer;
    bool m_eof = false;
};
