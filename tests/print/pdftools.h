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
    // The fonts set "fi" and "fl" as ligatures; tests compare the letters.
    return QString::fromUtf8(process.readAllStandardOutput())
        .replace(QChar(0xFB01), QLatin1String("fi"))
        .replace(QChar(0xFB02), QLatin1String("fl"));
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

// A word with its box in points from the page's top-left corner.
struct Word
{
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

inline QList<Word> words(const QString &pdf)
{
    const QString html = run("pdftotext", { "-bbox", pdf, "-" });
    QList<Word> out;
    int page = 0;
    const QRegularExpression re(R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        out.append({ page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble(), text });
    }
    return out;
}

// The first word with this text (on the given page when page > 0); page 0 when none.
inline Word find(const QList<Word> &all, const QString &text, int page = 0)
{
    for (const Word &w : all)
        if (w.text == text && (page == 0 || w.page == page))
            return w;
    return { 0, 0, 0, 0, 0, QString() };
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
