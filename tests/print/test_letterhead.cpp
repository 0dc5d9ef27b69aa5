// The company letterhead on the millimetre engine, printed to PDF and measured.
#include "letterhead.h"
#include "pdftools.h"
#include "printengine.h"
#include "settings.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// Prints a page through PrintEngine to a PDF and measures where the words landed. print() installs
// a page routine that draws the letterhead and a body line and notes the engine's scale and edges;
// pdftools then reads the file back as text and word boxes. Edges are in printer pixels and boxes
// in points, so pt() brings them together. The noted values belong to the latest print and are
// overwritten by the next, and settings must be written before the print that should show them.
class LetterheadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSettingsStore();
        dir = testenv::scratchDir();
        WriteSetting("Firma_Navn", "Myrvang Mek AS");
        WriteSetting("Firma_PostNr", "7500");
        WriteSetting("Firma_PostSted", "Stjørdal");
        WriteSetting("Firma_Telefon", "74800000");
        WriteSetting("Firma_OrgNr", "987654321");
        WriteSetting("Firma_KontoNr", "42001234567"); // read back as Firma_Kontonr
        WriteSettingInt("Skriver_VenstreMarg", 15);
        WriteSettingInt("Skriver_ToppMarg", 10);
        WriteSettingInt("Skriver_HoyreMarg", 15);
        WriteSettingInt("Skriver_BunnMarg", 20);
    }
    void TearDown() override { ResetSettingsStore(); }

    // Prints one page: the letterhead and a body line under it.
    QList<pdftools::Word> print(const QString &name, bool footer)
    {
        const QString pdf = dir->path() + "/" + name;
        // The routine stays in the engine after print() returns, so footer is captured by value; a
        // reference would dangle.
        engine.PageRoutine = [this, footer] {
            Letterhead(engine, "Firmabeskrivelse", footer);
            titleInside = engine.JobTitle();
            engine.TextInColumn(0, "Brødtekst");
            scale = engine.Scale();
            rightPx = engine.RightEdge();
            bottomPx = engine.BottomEdge();
        };
        EXPECT_TRUE(engine.PrintDocumentToPdf(pdf));
        // simplified() folds runs of blanks into one. The tests on printed text therefore expect a
        // single blank before "Kontonr.", where LetterheadDetails() itself gives two.
        text = pdftools::text(pdf).simplified();
        return pdftools::words(pdf);
    }
    // 600 pixels and 72 points to the inch: at a scale of 24 pixels per mm, 16 mm is 384 pixels or
    // 46.08 points.
    static double pt(int px) { return px * 72.0 / 600.0; }

    PrintEngine engine;
    std::unique_ptr<QTemporaryDir> dir;
    QString text;
    int scale = 0, rightPx = 0, bottomPx = 0;
    QString titleInside;
};

TEST_F(LetterheadTest, DetailsLineLeavesOutAnEmptyFaxOnly)
{
    // The fax label disappears together with its empty value.
    EXPECT_EQ(LetterheadDetails(),
              "Myrvang Mek AS 7500 Stjørdal Telefon: 74800000 Org.nr: 987654321  Kontonr.:42001234567");
    WriteSetting("Firma_Telefax", "74800001");
    EXPECT_EQ(LetterheadDetails(),
              "Myrvang Mek AS 7500 Stjørdal Telefon: 74800000 Telefax: 74800001 Org.nr: 987654321  Kontonr.:42001234567");
    // The line is cut at 255 characters, so a name of 300 fills it and pushes out all the other
    // details.
    WriteSetting("Firma_Navn", QString(300, 'N'));
    EXPECT_EQ(LetterheadDetails(), QString(255, 'N'));
}

TEST_F(LetterheadTest, PlainPaperHasNameTitleAndDetailsAboveTheBody)
{
    const auto words = print("plain.pdf", false);
    EXPECT_TRUE(text.contains("Myrvang Mek AS 7500 Stjørdal Telefon: 74800000 Org.nr: 987654321 Kontonr.:42001234567"));
    const auto name = pdftools::find(words, "Myrvang");
    const auto title = pdftools::find(words, "Firmabeskrivelse");
    const auto details = pdftools::find(words, "Telefon:");
    const auto body = pdftools::find(words, "Brødtekst");
    // find() gives page 0 for a missing word; stopping here keeps an all-zero box from being
    // measured.
    ASSERT_EQ(title.page, 1);
    // The name starts 1 mm inside the left margin; the title ends just inside the right one.
    EXPECT_NEAR(name.xMin, pt(16 * scale), 1.5);
    EXPECT_LE(title.xMax, pt(rightPx) + 0.5);
    EXPECT_GE(title.xMax, pt(rightPx - 3 * scale));
    EXPECT_NEAR(name.yMin, title.yMin, 1);
    // y grows downwards, so a larger yMin lies lower on the page. The one point of slack lets
    // neighbouring boxes touch.
    EXPECT_GT(details.yMin, title.yMax - 1);
    EXPECT_GT(body.yMin, details.yMax - 1);
    // The letterhead names the job.
    EXPECT_EQ(titleInside, "Firmabeskrivelse");
}

TEST_F(LetterheadTest, FooterPutsTheDetailsUnderTheBottomMargin)
{
    const auto words = print("footer.pdf", true);
    const auto title = pdftools::find(words, "Firmabeskrivelse");
    const auto details = pdftools::find(words, "Telefon:");
    const auto body = pdftools::find(words, "Brødtekst");
    ASSERT_EQ(details.page, 1);
    // Below the bottom edge, yet above 842 points, the height of an A4 sheet.
    EXPECT_GT(details.yMin, pt(bottomPx));
    EXPECT_LT(details.yMax, 842);
    EXPECT_GT(body.yMin, title.yMax - 1);
    // With the details moved to the foot, the body follows close under the title.
    EXPECT_LT(body.yMin, title.yMax + 40);

    // Without a bottom margin the line stays on the sheet.
    WriteSettingInt("Skriver_BunnMarg", 0);
    const auto low = pdftools::find(print("nomargin.pdf", true), "Telefon:");
    ASSERT_EQ(low.page, 1);
    EXPECT_LE(low.yMax, 842.5);
}

TEST_F(LetterheadTest, PrePrintedPaperCarriesOnlyTheTitleWhereItIsAligned)
{
    WriteSettingInt("Skriver_FortryktHeader", 1);
    // The logo case must come last: it is compared with the body position left by a case without
    // logo lines.
    struct { int rightAligned; int logoLines; } cases[] = { { 0, 0 }, { 1, 0 }, { 0, 6 } };
    double bodyWithoutLogo = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "PrnLHJH " << c.rightAligned << " logo " << c.logoLines);
        // Both settings are written in each round, as the store keeps the values of the round
        // before.
        WriteSettingInt("PrnLHJH", c.rightAligned);
        WriteSetting("Skriver_Logojustering", QString::number(c.logoLines));
        const auto words = print(QString("pre%1%2.pdf").arg(c.rightAligned).arg(c.logoLines), false);
        EXPECT_FALSE(text.contains("Myrvang"));
        EXPECT_FALSE(text.contains("Telefon:"));
        const auto title = pdftools::find(words, "Firmabeskrivelse");
        const auto body = pdftools::find(words, "Brødtekst");
        ASSERT_EQ(title.page, 1);
        if (c.rightAligned)
            EXPECT_GE(title.xMax, pt(rightPx - 3 * scale));
        else
            EXPECT_NEAR(title.xMin, pt(16 * scale), 1.5);
        if (c.logoLines == 0)
            bodyWithoutLogo = body.yMin;
        else
            EXPECT_GT(body.yMin, bodyWithoutLogo + 6 * 2.5); // six body lines of at least 1 mm
    }
}

} // namespace
