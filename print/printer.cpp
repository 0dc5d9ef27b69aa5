#include "printer.h"

#include "errorseam.h"
#include "log.h"

#include <QCoreApplication>
#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QPrinter *g_printer = nullptr;
QPointer<QPrintDialog> g_dialog;
QString g_pdfPath;

// What the printer was set to before a directed PDF job, so that the next job goes where
// the user had chosen and never silently into the same file again.
struct SavedTarget
{
    bool saved = false;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    QString printerName;
    QString fileName;
    int resolution = 0;
    QPageLayout layout;
};
SavedTarget g_saved;

void releasePrinter()
{
    delete g_printer;
    g_printer = nullptr;
}

// A file name for the dialog's "print to file" field, built from the document title so that
// the user sees what is printed; only plain characters, so a title cannot name a folder.
QString defaultPdfName(const QString &docName)
{
    QString base = docName;
    static const QRegularExpression unsafe(QStringLiteral("[^\\w\\- ]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    base.replace(unsafe, QStringLiteral("_"));
    base = base.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("utskrift");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(base + QStringLiteral(".pdf"));
}

} // namespace

QPrinter &Printer()
{
    if (!g_printer) {
        g_printer = new QPrinter(QPrinter::HighResolution);
        g_printer->setPageSize(QPageSize(QPageSize::A4));
        if (QCoreApplication::instance())
            qAddPostRoutine(releasePrinter);
    }
    return *g_printer;
}

QStringList PrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

void SelectPrinterIndex(int index)
{
    QPrinter &p = Printer();
    if (p.printerState() == QPrinter::Active)
        return; // a running job keeps its printer
    const QStringList names = PrinterNames();
    QString name;
    if (index >= 0 && index < names.size())
        name = names.at(index);
    else
        name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty() && !names.isEmpty())
        name = names.first();
    if (!name.isEmpty()) {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(name);
    } else {
        p.setOutputFormat(QPrinter::PdfFormat);
    }
}

void DirectToPdf(const QString &path)
{
    g_pdfPath = path;
}

bool PdfDirected()
{
    return !g_pdfPath.isEmpty();
}

QString DirectedPdfPath()
{
    return g_pdfPath;
}

bool ApplyPdfDirection()
{
    if (g_pdfPath.isEmpty())
        return false;
    const QString path = g_pdfPath;
    g_pdfPath.clear();
    QPrinter &p = Printer();
    if (!g_saved.saved) {
        g_saved.saved = true;
        g_saved.format = p.outputFormat();
        g_saved.printerName = p.printerName();
        g_saved.fileName = p.outputFileName();
        g_saved.resolution = p.resolution();
        g_saved.layout = p.pageLayout();
    }
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(path);
    // 600 dpi: a whole number of pixels per millimetre is fine enough for the engine's
    // integer scale, and a PDF has no unprintable border.
    p.setResolution(600);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return true;
}

bool PdfDirectionApplied()
{
    return g_saved.saved;
}

void EndPdfDirection()
{
    if (!g_saved.saved)
        return;
    QPrinter &p = Printer();
    if (p.printerState() == QPrinter::Active)
        return;
    const QPageLayout::Orientation orientation = p.pageLayout().orientation();
    if (g_saved.format == QPrinter::NativeFormat && !g_saved.printerName.isEmpty()) {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(g_saved.printerName);
    } else {
        p.setOutputFormat(g_saved.format);
        p.setOutputFileName(g_saved.fileName);
    }
    p.setResolution(g_saved.resolution);
    p.setPageLayout(g_saved.layout);
    // The orientation belongs to the print paths, which set it for every job.
    p.setPageOrientation(orientation);
    g_saved = SavedTarget();
}

void SetPrintDialog(QPrintDialog *dialog)
{
    g_dialog = dialog;
}

void PrepareDefaultPdfName(const QString &documentName)
{
    QPrinter &p = Printer();
    if (p.outputFormat() == QPrinter::PdfFormat && p.outputFileName().isEmpty())
        p.setOutputFileName(defaultPdfName(documentName));
}

bool RunPrintDialog(const QString &documentName)
{
    QPrinter &p = Printer();
    PrepareDefaultPdfName(documentName);
    if (g_dialog && g_dialog->printer() == &p)
        return g_dialog->exec() == QDialog::Accepted;
    QPrintDialog dialog(&p);
    return dialog.exec() == QDialog::Accepted;
}

void ShowPrintError(const QString &text)
{
    WriteLog(QStringLiteral("FEIL: ") + text);
    ReportFailure({FailureKind::Printer, text, {}, 0});
}
