#pragma once
// The deviation report of one complaint as plain text lines, and the texts its dispatch
// needs (recipient list, subjects, the PDF file's name). No window: the report window reads
// the values from the record window and hands them in.
#include <QList>
#include <QString>
#include <QStringList>

struct DeviationReportValues {
    QString companyName;       // Firma_Navn
    QString number, date, status, caseHandler, salesperson;
    QStringList description, documentation;
    QString customerNr, customerName, orderNr, invoiceNr, creditNoteNr;
    QStringList customerAgreement;
    QString supplierNr, supplierName, lotNr, supplierOrderNr, incomingCreditNr;
    QStringList supplierComplaint;
    QStringList correctiveAction;
};

struct DeviationReportSections {
    bool description = true;
    bool documentation = true;
    bool customer = false;
    bool supplier = false;
    bool corrective = false;
};

// The report, line by line.
QStringList ComposeDeviationReport(const DeviationReportValues &values, const DeviationReportSections &sections);

// One recipient of the report window: its box and its address field.
struct ReportRecipient {
    bool ticked = false;
    QString address;
};

// The recipient list of the report with its PDF file: customer, supplier and case handler
// (in that order) and then the other address, each when ticked and not empty, joined by
// commas; at most 255 characters.
QString PdfRecipientList(const ReportRecipient &customer, const ReportRecipient &supplier,
                         const ReportRecipient &caseHandler, const ReportRecipient &other);

// "AVVIK 57 Under behandling"
QString PdfSubject(const QString &number, const QString &status);
// "Status reklamasjon nr. 57 fra <company>", at most 255 characters.
QString TextSubject(const QString &number, const QString &companyName);
// The PDF file of the report: the PDF folder and "A<number>.PDF".
QString ReportPdfPath(const QString &pdfFolder, const QString &number);
// The printout's document title, "A57".
QString ReportDocumentTitle(const QString &number);
