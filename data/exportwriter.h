#pragma once
// A file of export lines: Windows-1252, CR LF, written through a buffer so that a page of a
// million records costs a few thousand writes rather than one per line. Error codes are the
// system's error numbers (errno), 0 for success; the first failure is kept and reported again
// by close.
//
// The lines go to a file beside the target whose name says that it is not finished (the
// target's name + IncompleteSuffix); close renames it over the target once every byte is
// written. An export that fails, or is abandoned because its table could not be read, never
// leaves a file under the target's name that looks complete, and an earlier file there stays
// as it was. A process killed while it writes leaves only the file with the suffix.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <initializer_list>

class ExportWriter
{
public:
    static inline const QString IncompleteSuffix = QStringLiteral(".ufullstendig");

    ExportWriter() = default;
    // An export never closed is abandoned.
    ~ExportWriter();
    ExportWriter(const ExportWriter &) = delete;
    ExportWriter &operator=(const ExportWriter &) = delete;

    // Starts the file; the target is not touched until close.
    int create(const QString &path);
    int writeLine(const QString &text);
    // One line made of the parts one after another.
    int writeLine(std::initializer_list<QStringView> parts);
    // Bytes already in the file's code page, their line ends included.
    int writeBytes(const QByteArray &bytes);
    // Writes what is left and puts the file in place of the target; on any failure the
    // unfinished file is removed and the target stays as it was.
    int close();
    // Removes the unfinished file; the target stays as it was.
    void abandon();

    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }
    QString path() const { return m_path; }

private:
    int flush();
    int writeAll(const char *data, qsizetype size);
    int append(const char *data, qsizetype size);

    int m_fd = -1;
    int m_error = 0;
    QString m_path;
    QByteArray m_target;   // native name the finished file gets
    QByteArray m_partial;  // native name while it is written
    QByteArray m_buffer;
};
