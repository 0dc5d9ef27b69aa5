#pragma once
// The program's one printer and where its next job goes: a printer of the system, or a PDF
// file named by the caller (the deviation report attaches such a file, and these machines
// often have no printer at all). The millimetre engine and the line job both print on it.
#include <QString>
#include <QStringList>

class QPrinter;
class QPrintDialog;
class QWidget;

// The printer object shared by every printout. It is created on first use and released only
// when the application object goes, so it outlives the preview window and its dialog.
QPrinter &Printer();

// Names of the system's printers in the order the printer list shows them.
QStringList PrinterNames();

// Chooses a printer of the system by its place in PrinterNames(); -1 (and any index outside
// the list) means the system's default printer. Without printers the output is a PDF file.
void SelectPrinterIndex(int index);

// The next print job (PrintDocument or a line job) is written to this PDF file, without the
// print dialog. The direction is used up when that job ends.
void DirectToPdf(const QString &path);
bool PdfDirected();
QString DirectedPdfPath();

// Puts the printer into PDF mode for the directed file. Returns false when no file is
// directed. Called by the print paths at the start of a job.
bool ApplyPdfDirection();
// Drops the direction once its job has ended (or failed to start).
void EndPdfDirection();

// The print dialog of the preview window; RunPrintDialog uses it when one is registered.
void SetPrintDialog(QPrintDialog *dialog);

// Shows the print dialog on Printer(); true when the user chose to print. On a machine
// without printers the dialog offers printing to a PDF file, with a file name filled in.
bool RunPrintDialog();

// A message box titled "FEIL" with one OK button and no owner, for failures of the printer
// set-up; the text also goes to the log.
void ShowPrintError(const QString &text);
