/*
 * Turns text lines into printed pages by keeping one painter open on the shared printer and a
 * vertical cursor that each line feed pushes down. SelectPrinter settles the target and
 * orientation, and BeginJob derives margins and tab stops from the resulting page width, so that
 * order matters. PageHeader leaves the cursor below the heading with the body font set, and
 * PrintLine moves on from there, reporting when the bottom margin is reached. The m_pdf flag
 * records that the job took over the printer for a PDF, so that the ways of ending a job hand the
 * printer back.
 */
#include "printjob.h"

#include "dialogs.h"
#include "printer.h"
#include "settings.h"

#include <QFile>
#include <QFontMetrics>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

const QString Sample = QStringLiteral("ABCJabcj");

} // namespace

PrintJob &PrintJob::instance()
{
    static PrintJob job;
    return job;
}

// Integer division drops the fraction: a portrait page 4960 pixels wide gives 24, a landscape one
// 7016 wide gives 23. The floor of 1 keeps margins and tab stops from collapsing to zero on very
// narrow pages.
int PrintJob::DeviceUnitFor(int pageWidth, bool landscape)
{
    return std::max(1, pageWidth / (landscape ? 300 : 200));
}

// The labels are fixed text, so an empty setting still leaves its label in the line.
QString PrintJob::CompanyHeaderNote()
{
    const QString note = ReadSetting(QStringLiteral("Firma_PostNr")) + QLatin1Char(' ')
        + ReadSetting(QStringLiteral("Firma_PostSted"))
        + QStringLiteral("   e-post: ") + ReadSetting(QStringLiteral("Firma_Epost"))
        + QStringLiteral("   telefon: ") + ReadSetting(QStringLiteral("Firma_Telefon"))
        + QStringLiteral("   telefax: ") + ReadSetting(QStringLiteral("Firma_Telefax"))
        + QStringLiteral("   mobiltlf.: ") + ReadSetting(QStringLiteral("Firma_Mobil"))
        + QStringLiteral("   org.nr.: ") + ReadSetting(QStringLiteral("Firma_OrgNr"))
        + QStringLiteral("   kontonr.: ") + ReadSetting(QStringLiteral("Firma_KontoNr"));
    return note.left(255);
}

void PrintJob::stopRunningJob(bool abort)
{
    QPrinter &printer = Printer();
    // Read before EndPdfDirection below, which puts the printer's earlier target back and so loses
    // this name.
    const QString file = m_pdf ? printer.outputFileName() : QString();
    if (abort)
        printer.abort();
    // The painter must end before EndPdfDirection, which returns without restoring anything while
    // the printer is active.
    if (m_painter.isActive())
        m_painter.end();
    // A PDF cannot be taken back from a spooler; an aborted one must not stay behind
    // looking like a finished printout.
    if (abort && !file.isEmpty())
        QFile::remove(file);
    if (m_pdf)
        EndPdfDirection();
    m_pdf = false;
}

bool PrintJob::SelectPrinter()
{
    // A printer cannot be reconfigured while it prints, so the running document is dealt
    // with first. Keeping it means finishing it as it is, so its pages are not lost.
    if (m_painter.isActive()) {
        const bool abort = AskJaNei(QStringLiteral("En utskrift pågår allerede, vil du avbryte denne ?"), true);
        stopRunningJob(abort);
    }

    if (PdfDirectionApplied())
        EndPdfDirection(); // a PDF chosen for a job that never began
    bool result = true;
    // A waiting PDF direction bypasses both the printer setting and the dialog, so result stays
    // true.
    if (PdfDirected()) {
        ApplyPdfDirection();
    } else {
        SelectPrinterIndex(ReadSettingInt(QStringLiteral("Skriver_Index")));
        // Without a printer of the system there is nothing to print on directly; the dialog
        // then lets the user name the PDF file instead.
        const bool direct = ReadSettingInt(QStringLiteral("Skriver_VisDialog")) == 1 && !PrinterNames().isEmpty();
        if (!direct)
            result = RunPrintDialog();
    }
    // Set after the dialog, so the stored orientation overrides one chosen there. EndPdfDirection
    // keeps the orientation too, when it restores the rest.
    Printer().setPageOrientation(ReadSettingInt(QStringLiteral("Skriver_Orientering")) == 1
                                     ? QPageLayout::Landscape : QPageLayout::Portrait);
    return result;
}

// DirectToPdf only stores the path; SelectPrinter then finds it waiting and applies it. An empty
// path counts as no direction and leads to the ordinary printer choice.
bool PrintJob::SelectPdf(const QString &path)
{
    DirectToPdf(path);
    return SelectPrinter();
}

// Starts from the painter's current font, so bold survives a change of face or size; PageHeader
// therefore switches it off first.
void PrintJob::setFont(const QString &face, int points)
{
    QFont font = m_painter.font();
    font.setFamily(face);
    font.setPointSize(points);
    m_painter.setFont(font);
}

int PrintJob::textHeight()
{
    return m_painter.isActive() ? m_painter.fontMetrics().height() : 0;
}

void PrintJob::drawTop(int x, int top, const QString &text)
{
    if (!m_painter.isActive())
        return;
    // drawText takes the baseline as its y, so the ascent is added to make top the upper edge of
    // the text.
    m_painter.drawText(x, top + m_painter.fontMetrics().ascent(), text);
}

bool PrintJob::BeginJob(const QString &leftTitle, const QString &rightTitle)
{
    if (m_painter.isActive())
        stopRunningJob(false);
    // SelectPrinter has normally taken up a PDF direction already.
    m_pdf = ApplyPdfDirection() || PdfDirectionApplied();
    QPrinter &printer = Printer();
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    m_deviceUnit = DeviceUnitFor(printer.width(), landscape);

    m_currentY = 0;
    m_tabIndex = 0;
    m_currentX = 0;
    m_leftMargin = ReadSettingInt(QStringLiteral("Skriver_VenstreMarg")) * m_deviceUnit;
    m_topMargin = ReadSettingInt(QStringLiteral("Skriver_ToppMarg")) * m_deviceUnit;
    m_bottomMargin = ReadSettingInt(QStringLiteral("Skriver_BunnMarg")) * m_deviceUnit;
    m_lineHeight = 50;
    m_severalPages = false;
    m_page = 1;
    m_tabs[0] = 0;
    // With a device unit of 24 the stops lie at 240, 480 and so on up to 4800.
    for (int i = 1; i < TabStops; ++i)
        m_tabs[static_cast<size_t>(i)] = i * (m_deviceUnit * 10);
    // Rebuilt for each job, so a caller's own note must be set after BeginJob.
    m_headerNote = CompanyHeaderNote();

    printer.setDocName(rightTitle.left(255));
    if (!m_painter.begin(&printer)) {
        if (m_pdf)
            EndPdfDirection();
        m_pdf = false;
        ShowPrintError(QStringLiteral("Kan ikke tilordne printpeker"));
        return false;
    }
    m_painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    m_painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));

    // A bottom margin of zero becomes a tenth of the page height, for example 701 on a page 7016
    // high.
    if (m_bottomMargin == 0)
        m_bottomMargin = printer.height() / 10;
    m_leftTitle = leftTitle.left(255);
    m_rightTitle = rightTitle.left(255);
    return true;
}

void PrintJob::SetBold(bool on)
{
    QFont font = m_painter.font();
    font.setBold(on);
    m_painter.setFont(font);
}

void PrintJob::SetBodyFont()
{
    setFont(QStringLiteral("Courier New"), BodySize);
}

// Measures the font in use, so the font must be set before the feed. A text height of 100 gives a
// step of 108, the extra twelfth being the gap between lines; a factor of 2 moves the cursor 216.
void PrintJob::lineFeed(double factor)
{
    m_lineHeight = textHeight();
    m_lineStep = m_lineHeight / 12 + m_lineHeight;
    m_currentY += static_cast<int>(std::lround(m_lineStep * factor));
    m_tabIndex = 0;
    m_currentX = m_leftMargin;
    m_painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
}

void PrintJob::PageHeader()
{
    if (!m_painter.isActive())
        return;
    const int pageWidth = Printer().width();
    SetBold(false);
    m_prePrinted = ReadSettingInt(QStringLiteral("Skriver_Fortrykt")) == 1;
    if (m_prePrinted) {
        setFont(QStringLiteral("Arial"), 30);
        drawTop(m_leftMargin, m_topMargin, m_rightTitle);
        m_lineHeight = textHeight() + m_topMargin;
        // Adds to the cursor, which BeginJob and NextPage have set to zero; the other branch
        // assigns it outright.
        m_currentY += m_lineHeight;
    } else {
        m_rightMargin = ReadSettingInt(QStringLiteral("Skriver_HoyreMarg")) * m_deviceUnit;
        setFont(QStringLiteral("Times New Roman"), 20);
        drawTop(m_leftMargin, m_topMargin, m_leftTitle);
        const int width = m_painter.fontMetrics().horizontalAdvance(m_rightTitle);
        drawTop(pageWidth - width - m_rightMargin, m_topMargin, m_rightTitle);
        m_currentY = textHeight() + m_topMargin;
        m_painter.drawLine(m_leftMargin, m_currentY, pageWidth - m_rightMargin, m_currentY);
        setFont(QStringLiteral("Arial"), 6);
        PrintLine(m_headerNote);
    }
    setFont(QStringLiteral("Arial"), 12);
    lineFeed(2);
    // Comes last so that the next PrintLine measures its feed with the body font.
    SetBodyFont();
}

// With a device unit of 24, "a", "b" and "c" separated by tabs land at 0, 240 and 480, while a
// line without tabs starts at the left margin.
bool PrintJob::PrintLine(const QString &text)
{
    lineFeed(1);
    const int top = m_currentY - m_lineHeight;
    QString rest = text;
    int tab = rest.indexOf(QLatin1Char('\t'));
    while (tab >= 0) {
        // Tab columns count from the printable edge, not from the margin.
        drawTop(m_tabs[static_cast<size_t>(m_tabIndex)], top, rest.left(tab));
        // Stops run out after twenty tabs; further parts stay in the last column.
        m_tabIndex = std::min(m_tabIndex + 1, TabStops - 1);
        m_currentX = m_tabs[static_cast<size_t>(m_tabIndex)];
        rest.remove(0, tab + 1);
        tab = rest.indexOf(QLatin1Char('\t'));
    }
    drawTop(m_currentX, top, rest);
    // The line is already drawn when this is false, so the caller changes page before the next
    // line and does not repeat this one.
    return Printer().height() - m_bottomMargin > m_currentY;
}

// With height 7016 and text height 100, a margin of 701 puts the number at 6815, while a margin of
// 200 would give 7316 and is held at 6916. Leaves the body font set.
void PrintJob::pageNumber()
{
    if (ReadSettingInt(QStringLiteral("Skriver_Sidenummer")) == 0 || !m_painter.isActive())
        return;
    SetBodyFont();
    const int height = Printer().height();
    const int th = textHeight();
    // Inside the bottom margin; with a narrow margin the number is kept on the sheet.
    const int top = std::min(height - m_bottomMargin + 5 * th, height - th);
    drawTop(Printer().width() / 2, top, QLatin1Char('-') + QString::number(m_page) + QLatin1Char('-'));
}

void PrintJob::NextPage()
{
    if (!m_painter.isActive())
        return;
    // Must precede newPage and the increment, so that the number lands on the page it belongs to.
    pageNumber();
    m_severalPages = true;
    m_currentY = 0;
    m_tabIndex = 0;
    Printer().newPage();
    ++m_page;
    PageHeader();
}

void PrintJob::AbortJob()
{
    if (m_painter.isActive())
        stopRunningJob(true);
}

void PrintJob::EndJob()
{
    if (!m_painter.isActive())
        return;
    // Earlier pages got their number in NextPage; the last one gets it here, and a single page
    // stays unnumbered.
    if (m_severalPages)
        pageNumber();
    m_painter.end();
    if (m_pdf)
        EndPdfDirection();
    m_pdf = false;
}
