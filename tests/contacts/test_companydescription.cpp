// The company description printout read back from its PDF: the two column blocks where the
// layout puts them, the check-box lines only for suppliers and customers, a long note and a
// long contact list running over pages with their headings again.
#include "../print/pdftools.h"
#include "companydescription.h"
#include "dbengine.h"
#include "failurerecorder.h"
#include "printengine.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tdatafiler.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// Each test has its own scratch folder with a settings file and an SQLite database. A test fills
// the register through company(), prints through print() and then looks at the words read back
// from the PDF.
class CompanyDescription : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettingsStore();
        dir = testenv::scratchDir();
        OpenSettingsFile(dir->path() + "/VARNHOLT.INI");
        // The settings file has to be open before these are written. The text in FirmaDef3 is
        // looked for later on the supplier's print.
        WriteSetting("Firma_Navn", "Myrvang Mek AS");
        WriteSetting("FirmaDef1", "Kunde");
        WriteSetting("FirmaDef2", "Leverandør");
        WriteSetting("FirmaDef3", "Utstyrsleverandør");
        WriteSetting("FirmaDef4", "Bransje");
        ASSERT_TRUE(engine.open(dir->path() + "/verkstua.db"));
        df = std::make_unique<TDataFiler>();
        // The tables get their engine here, before the first of them is opened below.
        df->SetEngineForAll(&engine);
        // Answers in place of a window: the assignment sets the caller's flag and is at the same
        // time the true that is returned.
        df->VelgFirmaVindu = [](bool &c) { return c = true; };
        WriteSetting("LagreNyPost", "Nei");
        ASSERT_TRUE(df->FirmaTable->Open());
        ASSERT_TRUE(df->KontaktTable->Open());
    }
    // df was given the address of engine, so it is dropped first, while the engine still exists.
    void TearDown() override
    {
        df.reset();
        ResetSettingsStore();
    }
    // Adds one company and then its contacts, numbered from 1. The company is posted before the
    // first contact is appended, and a failed ASSERT leaves this helper, not the test that called
    // it.
    void company(bool customer, bool supplier, int contacts)
    {
        Table &t = *df->FirmaTable;
        ASSERT_TRUE(t.Append());
        df->FirmaTableNavn->SetAsString("Alfa Bygg AS");
        df->FirmaTableOrgNr->SetAsString("987 654 321");
        df->FirmaTableTelefon->SetAsString("74801234");
        df->FirmaTableTelefax->SetAsString("74801235");
        df->FirmaTableGateadr->SetAsString("Storgata 1");
        df->FirmaTablePostnr->SetAsString("7500");
        df->FirmaTablePoststed->SetAsString("Stjørdal");
        df->FirmaTableBransje->SetAsString("Bygg");
        df->FirmaTableKunde->SetAsBoolean(customer);
        df->FirmaTableLeverandr->SetAsBoolean(supplier);
        df->FirmaTableKreditt->SetAsBoolean(true);
        df->FirmaTableKredittsum->SetAsFloat(12500);
        ASSERT_TRUE(t.Post());
        for (int i = 1; i <= contacts; ++i) {
            ASSERT_TRUE(df->KontaktTable->Append());
            df->KontaktTableKontakt->SetAsString(QString("Kontakt%1").arg(i));
            // Gives 9 and the number padded to seven digits, so contact 12 has "90000012". The
            // long test knows the mobile numbers by this shape.
            df->KontaktTableMobil->SetAsString(QString("9%1").arg(i, 7, 10, QChar('0')));
            df->KontaktTableAvdeling->SetAsString("Salg");
            ASSERT_TRUE(df->KontaktTable->Post());
        }
    }
    // Prints the current company and returns the text. The words and pages of the previous print
    // are replaced, so a test must look at them before it prints again.
    QString print(const QStringList &note = {})
    {
        // The counter gives each print within a test a file of its own, firma1.pdf, firma2.pdf and
        // so on.
        const QString pdf = dir->path() + QString("/firma%1.pdf").arg(++n);
        PrintEngine &e = PrintEngine::instance();
        TDataFiler *d = df.get();
        e.PageRoutine = [d, note] { CompanyDescriptionPage(*d, note); };
        EXPECT_TRUE(e.PrintDocumentToPdf(pdf));
        words = pdftools::words(pdf);
        pages = pdftools::pages(pdf);
        return pdftools::text(pdf);
    }
    // Counts pages, not hits: a word that stands twice on a page counts once. The whole word must
    // match, so "NOTAT:" is looked for with its colon.
    int pagesWith(const QString &word)
    {
        QSet<int> p;
        for (const pdftools::Word &w : words)
            if (w.text == word)
                p << w.page;
        return int(p.size());
    }

    std::unique_ptr<QTemporaryDir> dir;
    // Declared before df, so that it is also destroyed after it.
    SqliteEngine engine;
    std::unique_ptr<TDataFiler> df;
    QList<pdftools::Word> words;
    int pages = 0;
    int n = 0;
    FailureRecorder recorder;
};

} // namespace

// One company is printed three times, as customer, as supplier and as neither, by editing the same
// record between the prints.
TEST_F(CompanyDescription, ColumnsAndCheckBoxLinesByKind)
{
    company(true, false, 2);
    QString text = print();
    EXPECT_TRUE(text.contains("FIRMA-BESKRIVELSE"));
    const auto org = pdftools::find(words, "Org.nr.:");
    const auto tel = pdftools::find(words, "Telefon:");
    const auto telValue = pdftools::find(words, "74801234");
    const auto name = pdftools::find(words, "Alfa");
    // A page number of 0 is taken as "not found", so the places below are compared only when the
    // word is there.
    ASSERT_GT(org.page, 0);
    // Left block at the margin, the right labels past the middle and their values after them,
    // on the same lines.
    EXPECT_NEAR(org.xMin, name.xMin, 0.5);
    // The division is done in floating point and gives 297.5 as the middle of the page.
    EXPECT_GT(tel.xMin, 595 / 2.0);
    EXPECT_GT(telValue.xMin, tel.xMax);
    EXPECT_NEAR(org.yMin, tel.yMin, 0.5);
    EXPECT_NEAR(pdftools::find(words, "Bransje:").xMin, org.xMin, 0.5);
    EXPECT_NEAR(pdftools::find(words, "Kunde/lev.").xMin, tel.xMin, 0.5);
    EXPECT_TRUE(text.contains("Momspliktig"));
    EXPECT_TRUE(text.contains("FastKunde"));
    EXPECT_TRUE(text.contains("Kredittbegrensning"));
    // The 12500 from company() is printed with a space between the thousands and two decimals.
    EXPECT_TRUE(text.contains("12 500.00"));
    EXPECT_FALSE(text.contains("Rammeavtale"));

    ASSERT_TRUE(df->FirmaTable->Edit());
    df->FirmaTableKunde->SetAsBoolean(false);
    df->FirmaTableLeverandr->SetAsBoolean(true);
    ASSERT_TRUE(df->FirmaTable->Post());
    text = print();
    EXPECT_TRUE(text.contains("Rammeavtale"));
    EXPECT_TRUE(text.contains("Utstyrsleverandør"));
    EXPECT_FALSE(text.contains("Momspliktig"));

    // Neither box is ticked now. The credit limit is still set in the record, but its line must be
    // gone, while the contacts are printed as before. An empty note leaves out its heading too.
    ASSERT_TRUE(df->FirmaTable->Edit());
    df->FirmaTableLeverandr->SetAsBoolean(false);
    ASSERT_TRUE(df->FirmaTable->Post());
    text = print();
    EXPECT_FALSE(text.contains("Rammeavtale"));
    EXPECT_FALSE(text.contains("Momspliktig"));
    EXPECT_FALSE(text.contains("Kredittbegrensning"));
    EXPECT_FALSE(text.contains("NOTAT:"));
    EXPECT_TRUE(text.contains("Kontakt2"));
    EXPECT_TRUE(recorder.reports.isEmpty());
}

TEST_F(CompanyDescription, LongNoteAndContactsRunOverPagesWithTheirHeadings)
{
    // With 150 contacts and 90 note lines, both parts have to break over pages.
    company(true, false, 150);
    QStringList note;
    for (int i = 1; i <= 90; ++i)
        note << QString("Notatlinje%1").arg(i);
    print(note);
    ASSERT_GE(pages, 3);
    // Every page the note runs on starts it under its heading.
    QSet<int> notePages;
    for (const pdftools::Word &w : words)
        if (w.text.startsWith("Notatlinje"))
            notePages << w.page;
    // The heading is looked for on each page by itself, and y grows downwards, so a larger yMin
    // means the line stands below it.
    for (int p : notePages) {
        const auto heading = pdftools::find(words, "NOTAT:", p);
        ASSERT_GT(heading.page, 0) << "page " << p;
        for (const pdftools::Word &w : words)
            if (w.page == p && w.text.startsWith("Notatlinje")) {
                EXPECT_GT(w.yMin, heading.yMin);
            }
    }
    // Without this the loop above would also pass if the whole note stood on one page.
    EXPECT_GE(pagesWith("NOTAT:"), 2);
    // Every page with contacts starts them under the heading, and the columns line up.
    QSet<int> contactPages;
    // "Kontakt" is seven letters, so a digit at index 7 picks "Kontakt12" and leaves out the bare
    // word used in a label.
    for (const pdftools::Word &w : words)
        if (w.text.startsWith("Kontakt") && w.text.size() > 7 && w.text.at(7).isDigit())
            contactPages << w.page;
    ASSERT_GE(contactPages.size(), 2);
    for (int p : contactPages) {
        const auto heading = pdftools::find(words, "Avdeling", p);
        EXPECT_GT(heading.page, 0) << "page " << p;
        const auto mobile = pdftools::find(words, "Mobil", p);
        // Eight characters starting with 9 are the mobile numbers. The company's own telephone
        // starts with 7 and its organisation number is printed in groups of three, so neither is
        // mixed in.
        for (const pdftools::Word &w : words)
            if (w.page == p && w.text.startsWith("9") && w.text.size() == 8) {
                EXPECT_NEAR(w.xMin, mobile.xMin, 0.5);
                EXPECT_GT(w.yMin, heading.yMin);
            }
    }
    // The last contact must be there as well, so the list isn't cut off at a page break.
    EXPECT_TRUE(pdftools::find(words, "Kontakt150").page > 0);
}
