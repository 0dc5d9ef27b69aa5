/*
 * Turns the values of one complaint into the text lines of its report, and into the recipient
 * list, subjects and file name used to send it. The functions work on their arguments alone and
 * touch neither disk nor database. Path and printout title come from the same function, so the two
 * names agree.
 */
#include "deviationreport.h"

#include <QDir>

namespace {

const QString equalsRule(72, QLatin1Char('='));
const QString hyphenRule(72, QLatin1Char('-'));

} // namespace

// Labels are padded so that the colons line up in a fixed-width font: column 17 in the head,
// column 16 in the customer and supplier parts.
QStringList ComposeDeviationReport(const DeviationReportValues &v, const DeviationReportSections &s)
{
    QStringList out;
    out << v.companyName << equalsRule;
    out << QStringLiteral("      AVVIK NR. :  ") + v.number;
    out << QStringLiteral("      AVVIK DATO:  ") + v.date;
    out << QStringLiteral("          STATUS:  ") + v.status;
    out << QStringLiteral("   SAKSBEHANDLER:  ") + v.caseHandler;
    if (!v.salesperson.isEmpty())
        out << QStringLiteral("ANSVARLIG SELGER:  ") + v.salesperson;
    out << hyphenRule;
    if (s.description)
        out << QString() << v.description;
    if (s.documentation)
        out << QString() << QStringLiteral("DOKUMENTASJON MOTTATT:") << v.documentation;
    // An empty value drops the whole line, so no label stands without a value.
    auto optional = [&out](const char *label, const QString &value) {
        if (!value.isEmpty())
            out << QString::fromUtf8(label) + value;
    };
    if (s.customer) {
        out << QString() << equalsRule;
        out << QStringLiteral("         KUNDE : ") + v.customerNr + QLatin1Char(' ') + v.customerName;
        optional("     ORDRE NR. : ", v.orderNr);
        optional("   FAKTURA NR. : ", v.invoiceNr);
        optional("KREDITNOTA NR. : ", v.creditNoteNr);
        out << hyphenRule << v.customerAgreement;
    }
    if (s.supplier) {
        out << QString() << equalsRule;
        out << QStringLiteral("    LEVERANDØR : ") + v.supplierNr + QLatin1Char(' ') + v.supplierName;
        optional("         PARTI : ", v.lotNr);
        optional("      ORDRENR. : ", v.supplierOrderNr);
        optional("KREDITNOTA NR. : ", v.incomingCreditNr);
        out << hyphenRule << v.supplierComplaint;
    }
    if (s.corrective)
        out << QString() << equalsRule << QStringLiteral("KORRIGERENDE TILTAK:") << hyphenRule << v.correctiveAction;
    return out;
}

QString PdfRecipientList(const ReportRecipient &customer, const ReportRecipient &supplier,
                         const ReportRecipient &caseHandler, const ReportRecipient &other)
{
    QString list;
    for (const ReportRecipient *r : {&customer, &supplier, &caseHandler})
        if (r->ticked && !r->address.isEmpty())
            list += r->address + QLatin1Char(',');
    if (other.ticked && !other.address.isEmpty())
        list += other.address;
    // The first three addresses each leave a comma behind. With customer "a" and case handler "c"
    // but no other address the list is "a,c,", cut here to "a,c".
    if (list.endsWith(QLatin1Char(',')))
        list.chop(1);
    return list.left(255);
}

QString PdfSubject(const QString &number, const QString &status)
{
    return QStringLiteral("AVVIK ") + number + QLatin1Char(' ') + status;
}

QString TextSubject(const QString &number, const QString &companyName)
{
    // The cut takes from the end, so a long company name is shortened before the number is
    // touched.
    return (QStringLiteral("Status reklamasjon nr. ") + number + QStringLiteral(" fra ") + companyName).left(255);
}

QString ReportPdfPath(const QString &pdfFolder, const QString &number)
{
    // Only joins the names; WriteDeviationReportPdf creates the folder.
    return QDir(pdfFolder).filePath(ReportDocumentTitle(number) + QStringLiteral(".PDF"));
}

QString ReportDocumentTitle(const QString &number)
{
    // Keeps the title to 16 characters at most, the letter included.
    return QStringLiteral("A") + number.left(15);
}
