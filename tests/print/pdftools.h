#pragma once
// Reading printed PDF files back with poppler's command-line tools.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace pdftools {

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the whole file, or of one page (1-based) when `page` is given.
inline QString text(const QString &pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << "-layout" << pdf << "-";
    return run("pdftotext", args);
}

// The text in the order it was drawn, which keeps slanted lines whole.
inline QString rawText(const QString &pdf)
{
    return run("pdftotext", { "-raw", pdf, "-" });
}

inline QString info(const QString &pdf)
{
    return run("pdfinfo", { pdf });
}

inline QString infoField(const QString &pdf, const QString &field)
{
    const QRegularExpression re("^" + QRegularExpression::escape(field) + ":\\s*(.*)$",
                                QRegularExpression::MultilineOption);
    const auto m = re.match(info(pdf));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

inline int pages(const QString &pdf)
{
    return infoField(pdf, "Pages").toInt();
}

// Page size in points, e.g. 595 x 842 for A4 portrait.
inline QSizeF pageSize(const QString &pdf)
{
    const QRegularExpression re("([0-9.]+) x ([0-9.]+) pts");
    const auto m = re.match(infoField(pdf, "Page size"));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// One page rendered at the given resolution.
inline QImage render(const QString &pdf, int page, int dpi, const QString &scratch)
{
    const QString base = scratch + "/page";
    run("pdftoppm", { "-f", QString::number(page), "-l", QString::number(page), "-r",
                      QString::number(dpi), "-png", "-singlefile", pdf, base });
    return QImage(base + ".png");
}

} // namespace pdftools
