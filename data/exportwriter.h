#pragma once
// A file of export lines: Windows-1252, CR LF, written through a buffer so that a page of a
// million records costs a few thousand writes rather than one per line. Error codes are the
// system's error numbers (errno), 0 for success; the first failure is kept and reported again
// by close.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <initializer_list>

class ExportWriter
{
public:
    ExportWriter() = default;
    ~ExportWriter();
    ExportWriter(const ExportWriter &) = delete;
    ExportWriter &operator=(const ExportWriter &) = delete;

    // Creates the file or empties it.
    int create(const QString &path);
    int writeLine(const QString &text);
    // One line made of the parts one after another.
    int writeLine(std::initializer_list<QStringView> parts);
    int close();

    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }
    QString path() const { return m_path; }

private:
    int flush();

    int m_fd = -1;
    int m_error = 0;
    QString m_path;
    QByteArray m_buffer;
};
