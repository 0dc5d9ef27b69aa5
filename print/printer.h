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
// print dialog.
void DirectToPdf(const QString &path);
bool PdfDirected();           // a direction waits for its job
QString DirectedPdfPath();

// Takes up the waiting direction: the printer is put into PDF mode for that file. False when
// no direction waits. Called by the print paths at the start of a job.
bool ApplyPdfDirection();
// True between ApplyPdfDirection and EndPdfDirection.
bool PdfDirectionApplied();
// After the directed job: the printer goes back to where the user had it print.
void EndPdfDirection();

// The print dialog of the preview window; RunPrintDialog uses it when one is registered.
void SetPrintDialog(QPrintDialog *dialog);

// Shows the print dialog on Printer(); true when the user chose to print. On a machine
// without printers the dialog offers printing to a PDF file, with a file name filled in.
bool RunPrintDialog(const QString &documentName = QString());

// Gives the printer a PDF file name in the user's documents folder, made from the
// document's name, when it prints to a file and has none yet. A print dialog shows the
// name it finds when it is made.
void PrepareDefaultPdfName(const QString &documentName);

// A message box titled "FEIL" with one OK button and no owner, for failures of the printer
// set-up; the text also goes to the log.
void ShowPrintError(const QString &text);
