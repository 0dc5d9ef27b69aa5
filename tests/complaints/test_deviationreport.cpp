// The deviation report's text byte for byte, and the texts its dispatch is made of.
#include "deviationreport.h"

#include <gtest/gtest.h>

namespace {

// The two rules that divide the report, 72 characters each. As std::string objects they also let
// the expected texts be put together with +, which two string literals do not allow.
const std::string EQ(72, '=');
const std::string HY(72, '-');

// Values with every field filled and nearly all of them different, so that a value printed on the
// wrong line shows up. The tests start from this and clear what they want missing. The leading
// blanks in the description and the empty last line of the supplier complaint are there to show
// that memo lines come through unchanged.
DeviationReportValues full()
{
    DeviationReportValues v;
    v.companyName = QStringLiteral("Myrvang Mek AS");
    v.number = QStringLiteral("57");
    v.date = QStringLiteral("01.03.2026");
    v.status = QStringLiteral("Under behandling");
    v.caseHandler = QStringLiteral("Kari Hansen");
    v.salesperson = QStringLiteral("Per Selger");
    v.description = {QStringLiteral("Sprukne bord"), QStringLiteral("  i to pakker")};
    v.documentation = {QStringLiteral("Bilder")};
    v.customerNr = QStringLiteral("101");
    v.customerName = QStringLiteral("Alfa Bygg AS");
    v.orderNr = QStringLiteral("4711");
    v.invoiceNr = QStringLiteral("F-88");
    v.creditNoteNr = QStringLiteral("K-1");
    v.customerAgreement = {QStringLiteral("Ny levering")};
    v.supplierNr = QStringLiteral("202");
    v.supplierName = QStringLiteral("Bø Trelast");
    v.lotNr = QStringLiteral("P-9");
    v.supplierOrderNr = QStringLiteral("R-77");
    v.incomingCreditNr = QStringLiteral("IK-5");
    v.supplierComplaint = {QStringLiteral("Krav om kreditt"), QString()};
    v.correctiveAction = {QStringLiteral("Østlandet sjekker")};
    return v;
}

// Joins the lines and ends the last one too, so an expected text closes with a line break. The
// comparison is made on UTF-8 bytes.
std::string text(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString() + "\n";
}

} // namespace

TEST(DeviationReport, EverySection)
{
    const DeviationReportSections all{true, true, true, true, true};
    // Labels are right aligned, with the colon in column 17 in the heading and column 16 in the
    // customer and supplier sections, counted in characters and not bytes because of the Ø. The
    // two empty lines after "Krav om kreditt" are the memo's own empty last line and the one that
    // parts the sections.
    EXPECT_EQ(text(ComposeDeviationReport(full(), all)),
              "Myrvang Mek AS\n" + EQ + "\n"
              "      AVVIK NR. :  57\n"
              "      AVVIK DATO:  01.03.2026\n"
              "          STATUS:  Under behandling\n"
              "   SAKSBEHANDLER:  Kari Hansen\n"
              "ANSVARLIG SELGER:  Per Selger\n" + HY + "\n"
              "\n"
              "Sprukne bord\n"
              "  i to pakker\n"
              "\n"
              "DOKUMENTASJON MOTTATT:\n"
              "Bilder\n"
              "\n" + EQ + "\n"
              "         KUNDE : 101 Alfa Bygg AS\n"
              "     ORDRE NR. : 4711\n"
              "   FAKTURA NR. : F-88\n"
              "KREDITNOTA NR. : K-1\n" + HY + "\n"
              "Ny levering\n"
              "\n" + EQ + "\n"
              "    LEVERANDØR : 202 Bø Trelast\n"
              "         PARTI : P-9\n"
              "      ORDRENR. : R-77\n"
              "KREDITNOTA NR. : IK-5\n" + HY + "\n"
              "Krav om kreditt\n"
              "\n"
              "\n" + EQ + "\n"
              "KORRIGERENDE TILTAK:\n" + HY + "\n"
              "Østlandet sjekker\n");
}

TEST(DeviationReport, OptionalLinesAndDefaultSections)
{
    // Default boxes, no salesperson, status 100 (no text), empty memos.
    DeviationReportValues v = full();
    v.salesperson.clear();
    // An empty status keeps its line with nothing after the label, while an empty salesperson
    // takes the whole line away. The empty description still leaves the blank line on either side
    // of it.
    v.status.clear();
    v.description.clear();
    EXPECT_EQ(text(ComposeDeviationReport(v, DeviationReportSections{})),
              "Myrvang Mek AS\n" + EQ + "\n"
              "      AVVIK NR. :  57\n"
              "      AVVIK DATO:  01.03.2026\n"
              "          STATUS:  \n"
              "   SAKSBEHANDLER:  Kari Hansen\n" + HY + "\n"
              "\n"
              "\n"
              "DOKUMENTASJON MOTTATT:\n"
              "Bilder\n");

    // The customer section of a complaint without order, invoice and credit note, and
    // without a customer number: the KUNDE line between the rules, then the agreement.
    v = full();
    v.orderNr.clear();
    v.invoiceNr.clear();
    v.creditNoteNr.clear();
    // With no customer number the blank that follows it stays, so two blanks stand before the
    // name. The three cleared numbers leave no line at all.
    v.customerNr.clear();
    DeviationReportSections customerOnly{false, false, true, false, false};
    EXPECT_EQ(text(ComposeDeviationReport(v, customerOnly)),
              "Myrvang Mek AS\n" + EQ + "\n"
              "      AVVIK NR. :  57\n"
              "      AVVIK DATO:  01.03.2026\n"
              "          STATUS:  Under behandling\n"
              "   SAKSBEHANDLER:  Kari Hansen\n"
              "ANSVARLIG SELGER:  Per Selger\n" + HY + "\n"
              "\n" + EQ + "\n"
              "         KUNDE :  Alfa Bygg AS\n" + HY + "\n"
              "Ny levering\n");

    // Only some of the supplier's numbers.
    v = full();
    v.lotNr.clear();
    v.incomingCreditNr.clear();
    DeviationReportSections supplierOnly{false, false, false, true, false};
    const QStringList lines = ComposeDeviationReport(v, supplierOnly);
    // The first ten lines are skipped: company, rule, five heading lines, rule, an empty line and
    // the section's rule. The expected text ends in a line break although mid() and join() add
    // none, since the memo's last line is empty.
    EXPECT_EQ(lines.mid(10).join(QLatin1Char('\n')).toStdString(),
              "    LEVERANDØR : 202 Bø Trelast\n"
              "      ORDRENR. : R-77\n" + HY + "\nKrav om kreditt\n");
    for (const QString &l : lines) {
        if (l.startsWith(QLatin1Char('=')) || l.startsWith(QLatin1Char('-')))
        {
            EXPECT_EQ(l.size(), 72);
        }
    }
}

// An address is used only when its box is ticked and it is not empty, and no comma is left for one
// that is skipped. The order is fixed: customer, supplier, case handler, other. The last may hold
// several addresses, as "a,b" passes through as typed.
TEST(DeviationReport, RecipientListOfThePdf)
{
    const struct {
        ReportRecipient customer, supplier, caseHandler, other;
        const char *expected;
    } cases[] = {
        {{true, "k@a.no"}, {false, "l@b.no"}, {true, "s@c.no"}, {false, "x@d.no"}, "k@a.no,s@c.no"},
        {{true, ""}, {false, ""}, {false, "s@c.no"}, {true, "a,b"}, "a,b"},   // no customer number
        {{true, "k@a.no"}, {true, "l@b.no"}, {true, "s@c.no"}, {true, "x@d.no"}, "k@a.no,l@b.no,s@c.no,x@d.no"},
        {{false, "k@a.no"}, {false, "l@b.no"}, {false, "s@c.no"}, {false, "x@d.no"}, ""},
        {{false, ""}, {true, "l@b.no"}, {false, ""}, {true, ""}, "l@b.no"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PdfRecipientList(c.customer, c.supplier, c.caseHandler, c.other).toStdString(), c.expected);
    const QString longAddress(200, QLatin1Char('a'));
    // Two addresses of 200 and a comma make 401 characters, which are cut to 255.
    EXPECT_EQ(PdfRecipientList({true, longAddress}, {true, longAddress}, {}, {}).size(), 255);
}

TEST(DeviationReport, SubjectsAndFileNames)
{
    EXPECT_EQ(PdfSubject("57", "Under behandling"), QStringLiteral("AVVIK 57 Under behandling"));
    EXPECT_EQ(TextSubject("57", "Myrvang Mek AS"), QStringLiteral("Status reklamasjon nr. 57 fra Myrvang Mek AS"));
    // The fixed part of the subject is 30 characters, so with a name of 300 the whole would be
    // 330; the limit of 255 applies to the subject and not to the name alone.
    EXPECT_EQ(TextSubject("57", QString(300, QLatin1Char('M'))).size(), 255);
    EXPECT_EQ(ReportDocumentTitle("57"), QStringLiteral("A57"));
    // The file name is the document title with ".PDF" in capitals. A folder given with or without
    // a closing slash must lead to the same path, with no doubled slash.
    EXPECT_EQ(ReportPdfPath("/home/kari/pdf", "57"), QStringLiteral("/home/kari/pdf/A57.PDF"));
    EXPECT_EQ(ReportPdfPath("/home/kari/pdf/", "57"), QStringLiteral("/home/kari/pdf/A57.PDF"));
}
