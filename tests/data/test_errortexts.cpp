// The error window's code tables and what one report shows and logs.
#include "errortexts.h"

#include <gtest/gtest.h>

namespace {

// Checks the lookups by error code on their own and then combined in one report. ErrorCategory
// names the source of a code, the text functions give its wording, and MakeErrorReport joins both
// with the caller's message and detail into a heading, a second line, three panels and two log
// lines. What goes where depends on the code, so the report cases take codes from different
// ranges. The tests share no state and can run in any order.
TEST(ErrorTexts, CategoryAndTextByCode)
{
    struct Case {
        int code;
        const char *category;
        const char *text; // from the code's own table
    };
    // Many codes sit in pairs on the edges of the ranges: 106 has a text and 107 has none, 216
    // still has a category and 217 does not. Codes 107 and 149 show that an empty text does not
    // mean an empty category.
    const Case cases[] = {
        {-1, "", ""},
        {0, "", ""},
        {1, "WIN/DOS", "Feil funksjonsnummer"},
        {7, "WIN/DOS", "Kontrollblokker i minnet er ødelagt"},
        {39, "WIN/DOS", "Disk full"},
        {40, "WIN/DOS", "UDOKUMENTERT DOS FEIL, 28h"},
        {47, "WIN/DOS", "UDOKUMENTERT DOS FEIL, 2Fh"},
        {49, "WIN/DOS", "UDOKUMENTERT DOS FEIL, 31h"},
        {59, "WIN/DOS", "UVENTET FEIL PÅ NETTET"},
        {73, "WIN/DOS", "UDOKUMENTERT DOSFEIL, 49h"},
        {79, "WIN/DOS", "UDOKUMENTERT DOSFEIL, 4Fh"},
        {89, "WIN/DOS", "UDOKUMENTERT DOS FEIL, 59h"},
        {91, "WIN/DOS", "UDOKUMENTERT DOSFEIL, 5Bh"},
        {93, "WIN/DOS", "UDOKUMENTERT DOSFEIL, 5Dh"},
        {99, "WIN/DOS", "UDOKUMENTERT DOSFEIL, 63h"},
        {106, "WIN/DOS", "FEIL I DET NUMERISKE FORMAT"},
        {107, "WIN/DOS", ""},
        {149, "WIN/DOS", ""},
        {150, "WIN/DOS", "DISKETTEN ER SKRIVEBESKYTTET"},
        {162, "WIN/DOS", "MASKINVARE FEIL"},
        {163, "WIN/DOS", ""},
        {199, "WIN/DOS", ""},
        {211, "WIN/DOS", "FORSØK PÅ Å KALLE OPP EN ABSTRAKT VIRITUELL METODE"},
        {216, "WIN/DOS", "GENERELL BESKYTTELSE FEIL"},
        {217, "", ""},
        {4096, "", ""},
        {4097, "FlashFiler", "Server kan ikke lukkes"},
        {4099, "FlashFiler", "Sesjon kan ikke startes, sjekk innstillinger til databaseserver"},
        {4100, "FlashFiler", "Kan ikke åpne tabell"},
        {4101, "FlashFiler", "Databasen finnes ikke"},
        {4102, "", ""},
        {8708, "", ""},
        {9728, "", ""},
        {9729, "BDE", "Key violation"},
        {9734, "BDE", "Cannot MODIFY or DELETE this Master record"},
        {9740, "BDE", "Field is blank"},
        {9741, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ErrorCategory(c.code), QString::fromUtf8(c.category));
        // The first table with a text wins, so a code present in two tables is judged by the
        // earlier one alone. Where none has a text, as for 4102, the last lookup must give an
        // empty string.
        const QString text = !SystemErrorText(c.code).isEmpty()     ? SystemErrorText(c.code)
                             : !DatabaseCodeText(c.code).isEmpty() ? DatabaseCodeText(c.code)
                                                                   : RecordRuleText(c.code);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST(ErrorTexts, SystemTableHasItsShape)
{
    int withText = 0;
    for (int code = 1; code <= 216; ++code) {
        const QString t = SystemErrorText(code);
        EXPECT_LE(t.size(), 50) << code;
        EXPECT_EQ(t, t.trimmed()) << code;
        withText += t.isEmpty() ? 0 : 1;
        // The undocumented codes carry their own number in hexadecimal.
        if (t.startsWith("UDOKUMENTERT")) {
            // Code 93 is 5d in base 16, so its text must end in 5Dh; the padding would turn 7 into
            // 07h.
            EXPECT_TRUE(t.endsWith(QString::number(code, 16).toUpper().rightJustified(2, '0') + "h")) << code;
        }
    }
    // The sum is 136. It tells how many codes have a text, not which ones; the edge codes in the
    // first test help with that.
    EXPECT_EQ(withText, 106 + 13 + 17); // 1-106, 150-162, 200-216
}

TEST(ErrorTexts, ReportFillsWindowAndLogByRange)
{
    struct Case {
        int code;
        const char *message, *detail;
        const char *heading, *second, *panel0, *panel1, *panel2;
        const char *log1, *log2;
    };
    // For 4100 and 4101 the heading is the code's own text, which moves the message to the second
    // line and the detail to the last panel. The other codes here keep message and detail in the
    // first two places and show the code's text, if it has one, in the last panel.
    const Case cases[] = {
        {0, "Kan ikke lagre denne posten", "reklamasjon",
         "Kan ikke lagre denne posten", "reklamasjon", "", "0", "",
         "FEIL NR.0:  ", "FEIL NR.0: Kan ikke lagre denne posten reklamasjon"},
        {93, "Melding", "Detalj",
         "Melding", "Detalj", "WIN/DOS", "93", "UDOKUMENTERT DOSFEIL, 5Dh",
         "FEIL NR.93: WIN/DOS UDOKUMENTERT DOSFEIL, 5Dh", "FEIL NR.93: Melding Detalj"},
        {4101, "Regnskap", "",
         "Databasen finnes ikke", "Regnskap", "FlashFiler", "4101", "",
         "FEIL NR.4101: FlashFiler ", "FEIL NR.4101: Regnskap "},
        {4100, "reklamasjon", "Alias:Salg",
         "Kan ikke åpne tabell", "reklamasjon", "FlashFiler", "4100", "Alias:Salg",
         "FEIL NR.4100: FlashFiler Alias:Salg", "FEIL NR.4100: reklamasjon Alias:Salg"},
        {9729, "Kan ikke lagre denne posten", "reklamasjon",
         "Kan ikke lagre denne posten", "reklamasjon", "BDE", "9729", "Key violation",
         "FEIL NR.9729: BDE Key violation", "FEIL NR.9729: Kan ikke lagre denne posten reklamasjon"},
        {8708, "Posten er endret av en annen", "Lever",
         "Posten er endret av en annen", "Lever", "", "8708", "",
         "FEIL NR.8708:  ", "FEIL NR.8708: Posten er endret av en annen Lever"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const ErrorReport r = MakeErrorReport(c.code, QString::fromUtf8(c.message), QString::fromUtf8(c.detail));
        EXPECT_EQ(r.heading, QString::fromUtf8(c.heading));
        EXPECT_EQ(r.secondLine, QString::fromUtf8(c.second));
        EXPECT_EQ(r.panel[0], QString::fromUtf8(c.panel0));
        EXPECT_EQ(r.panel[1], QString::fromUtf8(c.panel1));
        EXPECT_EQ(r.panel[2], QString::fromUtf8(c.panel2));
        // Comparing whole lists also checks that there are exactly two lines. Empty parts keep
        // their separating space, so the first line for code 0 ends in two spaces.
        EXPECT_EQ(r.logLines, QStringList({QString::fromUtf8(c.log1), QString::fromUtf8(c.log2)}));
    }
}

TEST(ErrorTexts, LongTextsAreCutTo255)
{
    // Message and detail are cut separately, so the second log line is 11 + 255 + 1 + 255 = 522
    // characters long and is not itself held to 255.
    const ErrorReport r = MakeErrorReport(0, QString(300, 'm'), QString(400, 'd'));
    EXPECT_EQ(r.heading, QString(255, 'm'));
    EXPECT_EQ(r.secondLine, QString(255, 'd'));
    EXPECT_EQ(r.logLines[1], "FEIL NR.0: " + QString(255, 'm') + " " + QString(255, 'd'));
}

} // namespace
