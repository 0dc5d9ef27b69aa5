#pragma once
// The line print job that list printouts use: straight onto the printer, line by line, in
// the printer's device pixels. A page header with the company name and the document title
// (only the title on pre-printed paper), a small line of company details, body lines with
// tab columns, page breaks driven by the caller, and page numbers on jobs of several pages.
//
// Calling order: SelectPrinter (nothing is printed when it returns false), BeginJob,
// optionally SetHeaderNote, PageHeader, then PrintLine for every body line with NextPage
// whenever PrintLine returns false, and EndJob. One job at a time for the whole program.
#include <QPainter>
#include <QString>

#include <array>

class PrintJob
{
public:
    static constexpr int TabStops = 21; // stop 0 is the printable edge, 1..20 every 10 units
    static constexpr int BodySize = 8;  // points of the body font

    static PrintJob &instance();

    // Printer and orientation from the settings, and the print dialog unless printing
    // directly. False when the user cancels the dialog.
    bool SelectPrinter();
    // The same choice for a job written to the PDF file `path`, without any dialog.
    bool SelectPdf(const QString &path);

    // Resets the job and starts the printer document with the right title as its spooler
    // title. False (after telling the user) when the printer cannot start.
    bool BeginJob(const QString &leftTitle, const QString &rightTitle);
    void PageHeader();
    // Feeds one line and draws it; true while the page still has room for another.
    bool PrintLine(const QString &text);
    void NextPage();
    void EndJob();
    // Throws the running document away: nothing reaches the printer, and a PDF file of it is
    // removed, so that a printout that could not be finished never passes for a whole one.
    void AbortJob();

    void SetBold(bool on);
    void SetBodyFont();

    // The small line under the page header; a caller may replace it before PageHeader.
    QString HeaderNote() const { return m_headerNote; }
    void SetHeaderNote(const QString &note) { m_headerNote = note.left(255); }

    // For callers that draw their own rules and headings on the printer canvas.
    int CurrentY() const { return m_currentY; }
    int LeftMarginPx() const { return m_leftMargin; }
    int TopMarginPx() const { return m_topMargin; }
    int BottomMarginPx() const { return m_bottomMargin; }
    int DeviceUnit() const { return m_deviceUnit; }
    int TabStop(int index) const { return m_tabs.at(static_cast<size_t>(index)); }
    int LineHeight() const { return m_lineHeight; }
    int PageNumber() const { return m_page; }
    bool SeveralPages() const { return m_severalPages; }
    bool Active() const { return m_painter.isActive(); }
    QPainter *Canvas() { return &m_painter; }
    QString LeftTitle() const { return m_leftTitle; }
    QString RightTitle() const { return m_rightTitle; }

    // Device pixels per nominal millimetre for a printer page of the given width.
    static int DeviceUnitFor(int pageWidth, bool landscape);
    // The company details line of the page header, from the company settings.
    static QString CompanyHeaderNote();

private:
    void lineFeed(double factor);
    void drawTop(int x, int top, const QString &text);
    void setFont(const QString &face, int points);
    void pageNumber();
    int textHeight();
    void stopRunningJob(bool abort);

    QPainter m_painter;
    int m_currentY = 0;
    int m_currentX = 0;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_bottomMargin = 0;
    int m_rightMargin = 0;
    int m_lineHeight = 50;
    int m_lineStep = 0;
    int m_deviceUnit = 1;
    std::array<int, TabStops> m_tabs{};
    int m_tabIndex = 0;
    int m_page = 0;
    bool m_severalPages = false;
    bool m_prePrinted = false;
    bool m_pdf = false;
    QString m_leftTitle;
    QString m_rightTitle;
    QString m_headerNote;
};
