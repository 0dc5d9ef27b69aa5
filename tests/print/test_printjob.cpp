// The line print job, printed to PDF and read back: page headers on plain and pre-printed
// paper, page numbers, tab columns, page breaks, orientation and the running-job question.
#include "modalwatch.h"
#include "pdftools.h"
#include "printer.h"
#include "printjob.h"
#include "settings.h"
#include "testenv.h"

#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr double PxToPt = 72.0 / 600.0; // the job's PDF is drawn at 600 dpi

class PrintJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSettingsStore();
        dir = testenv::scratchDir();
        WriteSetting("Firma_Navn", "Myrvang Mek AS");
        WriteSetting("Firma_PostNr", "7500");
        WriteSetting("Firma_PostSted", "Stjørdal");
        WriteSetting("Firma_Epost", "post@myrvang.no");
        WriteSetting("Firma_Telefon", "74800000");
        WriteSetting("Firma_OrgNr", "987654321");
        WriteSetting("Firma_Kontonr", "42001234567");
        WriteSettingInt("Skriver_VenstreMarg", 20);
        WriteSettingInt("Skriver_ToppMarg", 10);
        WriteSettingInt("Skriver_HoyreMarg", 10);
        WriteSettingInt("Skriver_BunnMarg", 20);
    }
    void TearDown() override
    {
        if (job.Active())
            job.EndJob();
        ResetSettingsStore();
    }
    QString path(const QString &name) const { return dir->path() + "/" + name; }

    // Prints body lines "Linje n" until the job stands on page `pages` with `extra` lines
    // on it; returns how many lines went on each page.
    QList<int> printPages(int pages, int extra)
    {
        QList<int> perPage{ 0 };
        int n = 0;
        while (true) {
            const bool room = job.PrintLine(QString("Linje %1").arg(++n));
            ++perPage.last();
            if (job.PageNumber() == pages && perPage.last() >= extra)
                break;
            if (!room) {
                job.NextPage();
                perPage.append(0);
            }
        }
        return perPage;
    }

    PrintJob &job = PrintJob::instance();
    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(PrintJobTest, ThreePageJobNumbersEveryPageAndRepeatsTheHeader)
{
    WriteSettingInt("Skriver_Sidenummer", 1);
    const QString pdf = path("tre.pdf");
    ASSERT_TRUE(job.SelectPdf(pdf));
    ASSERT_TRUE(job.BeginJob(ReadSetting("Firma_Navn"), "Reklamasjonsliste"));
    job.PageHeader();
    const QList<int> perPage = printPages(3, 5);
    job.EndJob();

    ASSERT_EQ(pdftools::pages(pdf), 3);
    EXPECT_EQ(pdftools::infoField(pdf, "Title"), "Reklamasjonsliste");
    EXPECT_EQ(perPage.size(), 3);
    EXPECT_EQ(perPage[0], perPage[1]); // full pages hold the same number of lines
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdftools::text(pdf, page).simplified();
        EXPECT_TRUE(text.contains("Myrvang Mek AS"));
        EXPECT_TRUE(text.contains("Reklamasjonsliste"));
        EXPECT_TRUE(text.contains("7500 Stjørdal e-post: post@myrvang.no telefon: 74800000 telefax: mobiltlf.:"));
        for (int other = 1; other <= 3; ++other)
            EXPECT_EQ(text.contains(QString("-%1-").arg(other)), other == page) << other;
    }
    // Every body line is printed once, in order, none lost at the breaks.
    const QString all = pdftools::text(pdf);
    const int total = perPage[0] + perPage[1] + perPage[2];
    int from = 0;
    for (int n = 1; n <= total; ++n) {
        const int at = all.indexOf(QRegularExpression(QString("\\bLinje %1\\b").arg(n)), from);
        ASSERT_GE(at, 0) << n;
        from = at;
    }
    EXPECT_FALSE(all.contains(QString("Linje %1").arg(total + 1)));
}

TEST_F(PrintJobTest, PageNumbersOnlyOnJobsOfSeveralPagesWhenSwitchedOn)
{
    struct Case { int setting; int pages; bool numbered; } cases[] = {
        { 1, 1, false }, { 0, 2, false }, { 1, 2, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " pages " << c.pages);
        WriteSettingInt("Skriver_Sidenummer", c.setting);
        const QString pdf = path(QString("n%1%2.pdf").arg(c.setting).arg(c.pages));
        ASSERT_TRUE(job.SelectPdf(pdf));
        ASSERT_TRUE(job.BeginJob("Venstre", "Høyre"));
        job.PageHeader();
        printPages(c.pages, 3);
        job.EndJob();
        ASSERT_EQ(pdftools::pages(pdf), c.pages);
        const QString text = pdftools::text(pdf);
        EXPECT_EQ(text.contains("-1-"), c.numbered);
        EXPECT_EQ(text.contains(QString("-%1-").arg(c.pages)), c.numbered);
    }
}

TEST_F(PrintJobTest, PrePrintedPaperCarriesOnlyTheTitle)
{
    WriteSettingInt("Skriver_Fortrykt", 1);
    const QString pdf = path("fortrykt.pdf");
    ASSERT_TRUE(job.SelectPdf(pdf));
    ASSERT_TRUE(job.BeginJob(ReadSetting("Firma_Navn"), "Timespesifikasjon"));
    job.PageHeader();
    job.PrintLine("Første linje");
    job.EndJob();

    const QString text = pdftools::text(pdf);
    EXPECT_TRUE(text.contains("Timespesifikasjon"));
    EXPECT_TRUE(text.contains("Første linje"));
    EXPECT_FALSE(text.contains("Myrvang"));
    EXPECT_FALSE(text.contains("e-post:"));
    // The title sits at the top-left margin corner: 20 mm x 24 px, 10 mm x 24 px.
    const auto words = pdftools::words(pdf);
    const auto title = pdftools::find(words, "Timespesifikasjon");
    EXPECT_NEAR(title.xMin, 480 * PxToPt, 3);
    EXPECT_NEAR(title.yMin, 240 * PxToPt, 12);
    EXPECT_GT(pdftools::find(words, "Første").yMin, title.yMax);
}

TEST_F(PrintJobTest, HeaderNoteKeepsEveryLabelWhileTheLetterheadDropsAnEmptyFax)
{
    EXPECT_EQ(PrintJob::CompanyHeaderNote(),
              "7500 Stjørdal   e-post: post@myrvang.no   telefon: 74800000   telefax:    mobiltlf.: "
              "   org.nr.: 987654321   kontonr.: 42001234567");
    WriteSetting("Firma_PostSted", QString(300, 'x'));
    EXPECT_EQ(PrintJob::CompanyHeaderNote().size(), 255);

    // A caller's own note replaces it for the page header.
    const QString pdf = path("note.pdf");
    ASSERT_TRUE(job.SelectPdf(pdf));
    ASSERT_TRUE(job.BeginJob("Venstre", "Timespesifikasjon"));
    job.SetHeaderNote("Utskrift: 22.12.2026 10:15");
    job.PageHeader();
    job.EndJob();
    const QString text = pdftools::text(pdf);
    EXPECT_TRUE(text.contains("Utskrift: 22.12.2026 10:15"));
    EXPECT_FALSE(text.contains("e-post:"));
}

TEST_F(PrintJobTest, TabColumnsCountFromThePrintableEdge)
{
    const QString pdf = path("tab.pdf");
    ASSERT_TRUE(job.SelectPdf(pdf));
    ASSERT_TRUE(job.BeginJob("Venstre", "Tabulering"));
    EXPECT_EQ(job.DeviceUnit(), 24);
    EXPECT_EQ(job.LeftMarginPx(), 480);
    EXPECT_EQ(job.TabStop(0), 0);
    EXPECT_EQ(job.TabStop(1), 240);
    EXPECT_EQ(job.TabStop(20), 4800);
    job.PageHeader();
    job.PrintLine("aaa\tbbb");
    job.PrintLine("ccc");
    job.PrintLine("d1\td2\td3\t\td5");
    job.PrintLine(QString("\t").repeated(25) + "z"); // more tabs than stops: the rest stays at stop 20
    job.EndJob();

    const auto words = pdftools::words(pdf);
    struct { const char *word; int px; } at[] = {
        { "aaa", 0 }, { "bbb", 240 }, { "ccc", 480 }, { "d1", 0 }, { "d2", 240 }, { "d3", 480 }, { "d5", 960 },
        { "z", 4800 },
    };
    for (const auto &w : at)
        EXPECT_NEAR(pdftools::find(words, w.word).xMin, w.px * PxToPt, 1.5) << w.word;
    // Lines follow one another downwards.
    EXPECT_LT(pdftools::find(words, "aaa").yMin, pdftools::find(words, "ccc").yMin);
    EXPECT_NEAR(pdftools::find(words, "aaa").yMin, pdftools::find(words, "bbb").yMin, 0.5);
}

TEST_F(PrintJobTest, DeviceUnitAndOrientationFollowThePrinterPage)
{
    EXPECT_EQ(PrintJob::DeviceUnitFor(4960, false), 24);
    EXPECT_EQ(PrintJob::DeviceUnitFor(7016, true), 23);

    WriteSettingInt("Skriver_Orientering", 1);
    const QString pdf = path("liggende.pdf");
    ASSERT_TRUE(job.SelectPdf(pdf));
    ASSERT_TRUE(job.BeginJob("Venstre", "Liggende"));
    EXPECT_EQ(job.DeviceUnit(), 23);
    EXPECT_EQ(job.TabStop(1), 230);
    EXPECT_EQ(job.LeftMarginPx(), 460);
    job.PageHeader();
    job.PrintLine("Bred linje");
    job.EndJob();
    EXPECT_EQ(pdftools::pageSize(pdf).toSize(), QSize(842, 595));

    WriteSettingInt("Skriver_Orientering", 0);
    const QString portrait = path("staende.pdf");
    ASSERT_TRUE(job.SelectPdf(portrait));
    ASSERT_TRUE(job.BeginJob("Venstre", "Stående"));
    job.EndJob();
    EXPECT_EQ(pdftools::pageSize(portrait).toSize(), QSize(595, 842));
}

TEST_F(PrintJobTest, ZeroBottomMarginStopsTheBodyAtNineTenths)
{
    WriteSettingInt("Skriver_BunnMarg", 0);
    ASSERT_TRUE(job.SelectPdf(path("bunn.pdf")));
    ASSERT_TRUE(job.BeginJob("Venstre", "Bunn"));
    job.PageHeader();
    const int height = Printer().height();
    EXPECT_EQ(job.BottomMarginPx(), height / 10);
    int previous = job.CurrentY();
    while (job.PrintLine("linje"))
        previous = job.CurrentY();
    EXPECT_LT(previous, height - height / 10);
    EXPECT_GE(job.CurrentY(), height - height / 10);
    job.EndJob();
}

TEST_F(PrintJobTest, RunningJobIsAbortedOrFinishedAsTheUserAnswers)
{
    for (const bool abort : { true, false }) {
        SCOPED_TRACE(abort ? "abort" : "keep");
        const QString first = path(abort ? "first-abort.pdf" : "first-keep.pdf");
        ASSERT_TRUE(job.SelectPdf(first));
        ASSERT_TRUE(job.BeginJob("Venstre", "Første"));
        job.PageHeader();
        job.PrintLine("Fra første jobb");

        modalwatch::Watcher watcher([abort](QWidget *w) {
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text().remove('&') == (abort ? "Ja" : "Nei")) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            modalwatch::reject(w);
        });
        const QString second = path(abort ? "second-abort.pdf" : "second-keep.pdf");
        ASSERT_TRUE(job.SelectPdf(second));
        EXPECT_TRUE(watcher.texts.contains("En utskrift pågår allerede, vil du avbryte denne ?"));
        EXPECT_FALSE(job.Active());
        EXPECT_EQ(QFile::exists(first), !abort);
        if (!abort) {
            EXPECT_TRUE(pdftools::text(first).contains("Fra første jobb"));
        }

        ASSERT_TRUE(job.BeginJob("Venstre", "Andre"));
        job.PageHeader();
        job.PrintLine("Fra andre jobb");
        job.EndJob();
        EXPECT_TRUE(pdftools::text(second).contains("Fra andre jobb"));
    }
}

TEST_F(PrintJobTest, CancelledDialogRefusesTheJob)
{
    WriteSettingInt("Skriver_VisDialog", 0);
    modalwatch::Watcher watcher([](QWidget *w) { modalwatch::reject(w); });
    EXPECT_FALSE(job.SelectPrinter());
    EXPECT_FALSE(watcher.titles.isEmpty());

    // Printing directly on a machine without printers still asks where the PDF goes.
    WriteSettingInt("Skriver_VisDialog", 1);
    if (PrinterNames().isEmpty()) {
        EXPECT_FALSE(job.SelectPrinter());
        EXPECT_EQ(watcher.titles.size(), 2);
    }
}

TEST_F(PrintJobTest, PrinterThatCannotStartIsReported)
{
    modalwatch::Watcher watcher([](QWidget *w) { modalwatch::reject(w); });
    ASSERT_TRUE(job.SelectPdf(path("missing/folder/x.pdf")));
    EXPECT_FALSE(job.BeginJob("Venstre", "Feil"));
    EXPECT_FALSE(job.Active());
    EXPECT_TRUE(watcher.texts.contains("Kan ikke tilordne printpeker"));
    EXPECT_EQ(watcher.titles, QStringList{ "FEIL" });
    // Lines of a job that never started draw nothing and break nothing.
    job.PageHeader();
    job.PrintLine("ingenting");
    job.NextPage();
    job.EndJob();
    EXPECT_FALSE(PdfDirected());
}

} // namespace
