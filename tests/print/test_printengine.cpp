// The millimetre engine: its geometry, the operations' measurements, and whole documents
// printed to PDF and read back.
#include "modalwatch.h"
#include "pdftools.h"
#include "printengine.h"
#include "printer.h"
#include "settings.h"
#include "testenv.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

class PrintEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSettingsStore();
        dir = testenv::scratchDir();
    }
    void TearDown() override { ResetSettingsStore(); }

    void margins(int left, int top, int right, int bottom)
    {
        WriteSettingInt("Skriver_VenstreMarg", left);
        WriteSettingInt("Skriver_ToppMarg", top);
        WriteSettingInt("Skriver_HoyreMarg", right);
        WriteSettingInt("Skriver_BunnMarg", bottom);
    }
    QString path(const QString &name) const { return dir->path() + "/" + name; }

    std::unique_ptr<QTemporaryDir> dir;
};

struct ViewCase
{
    int zoom;
    bool rotated;
    int left, top, right, bottom;          // margins in mm
    int boxW, boxH;                        // page box
    int leftPx, topPx, rightPx, bottomPx;  // margin rectangle
    int half, rightMm, bottomMm;
};

TEST_F(PrintEngineTest, PreviewGeometryFollowsZoomRotationAndMargins)
{
    const ViewCase cases[] = {
        // A right margin of 20 mm at zoom 5 puts the right edge at 1050 - 100 - 1.
        { 5, false, 10, 15, 20, 25, 1050, 1485, 50, 75, 949, 1359, 89, 189, 271 },
        // Rotated: the sheet is 297 mm wide and 210 mm high.
        { 3, true, 0, 0, 0, 0, 891, 630, 0, 0, 890, 629, 148, 296, 209 },
        { 1, false, 5, 5, 5, 5, 210, 297, 5, 5, 204, 291, 99, 204, 291 },
        { 4, true, 12, 0, 7, 3, 1188, 840, 48, 0, 1159, 827, 138, 289, 206 },
    };
    for (const ViewCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " rotated " << c.rotated);
        margins(c.left, c.top, c.right, c.bottom);
        PrintEngine e;
        e.SetZoom(c.zoom);
        e.SetRotated(c.rotated);
        e.ResetView();
        EXPECT_EQ(e.Scale(), c.zoom);
        EXPECT_EQ(e.PageBox(), QSize(c.boxW, c.boxH));
        EXPECT_EQ(e.LeftEdge(), c.leftPx);
        EXPECT_EQ(e.TopEdge(), c.topPx);
        EXPECT_EQ(e.RightEdge(), c.rightPx);
        EXPECT_EQ(e.BottomEdge(), c.bottomPx);
        EXPECT_EQ(e.HalfWidth(), c.half);
        EXPECT_EQ(e.RightEdgeMm(), c.rightMm);
        EXPECT_EQ(e.BottomEdgeMm(), c.bottomMm);
        // The origin starts at the margin corner.
        EXPECT_EQ(e.X(), c.left);
        EXPECT_EQ(e.Y(), c.top);
    }
}

TEST_F(PrintEngineTest, OriginColumnsRowsAndPlacement)
{
    margins(10, 20, 0, 0);
    PrintEngine e;
    e.SetZoom(0); // never below 1
    EXPECT_EQ(e.Zoom(), 1);
    e.SetZoom(5);
    e.ResetView();
    e.SetColumn(3);
    e.SetRow(7);
    EXPECT_EQ(e.X(), 13);
    EXPECT_EQ(e.Y(), 27);
    EXPECT_EQ(e.ToDevice(13), 65);

    // The page is centred in a wider client and starts at the left edge otherwise.
    EXPECT_EQ(e.PaintBoxLeft(1250), 100);
    EXPECT_EQ(e.PaintBoxLeft(1051), 0);
    EXPECT_EQ(e.PaintBoxLeft(1050), 0);
    EXPECT_EQ(e.PaintBoxLeft(600), 0);
}

TEST_F(PrintEngineTest, TextMeasurementsDriveLineHeightWidestTextAndPageFull)
{
    margins(0, 0, 0, 10);
    QImage image(1050, 1485, QImage::Format_RGB32);
    QPainter painter(&image);
    PrintEngine e;
    e.SetZoom(5);
    e.ResetView();
    e.SetCanvas(&painter);
    e.SetFont("DejaVu Sans", 12);

    const int height = e.TextHeight("@My");
    ASSERT_GT(height, 0);
    e.TextAt(0, 0, "Kort");
    EXPECT_EQ(e.LineHeight(), height / 5 + 1);
    e.ClearWidestText();
    e.TextAt(0, 0, "En mye lengre tekst");
    e.TextAt(0, 0, "Kort");
    EXPECT_EQ(e.WidestText(), e.TextWidth("En mye lengre tekst") / 5);

    const int y = e.Y();
    e.NextLine(1.5);
    EXPECT_EQ(e.Y(), y + qRound(e.LineHeight() * 1.5));

    // bottom = 1485 - 50 - 1 = 1434 pixels: full once n lines from the top reach it.
    e.SetRow(0);
    const int lh = e.LineHeight();
    const int first = (1434 + 5 * lh - 1) / (5 * lh);
    EXPECT_FALSE(e.PageFull(first - 1));
    EXPECT_TRUE(e.PageFull(first));
    e.SetCanvas(nullptr);
}

TEST_F(PrintEngineTest, TurnedTextRunsCounterClockwiseFromItsCorner)
{
    QImage image(420, 594, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PrintEngine e;
    e.SetZoom(2);
    e.ResetView();
    e.SetCanvas(&painter);
    e.SetFont("DejaVu Sans", 12);
    const QFont before = e.Font();
    const int w = e.TextWidth("MMMMMMMM");
    const int h = e.TextHeight();
    e.TextRotated(900, 100, 200, "MMMMMMMM"); // a quarter turn: reads upwards from (200, 400)
    e.SetCanvas(nullptr);
    painter.end();
    EXPECT_EQ(e.Font(), before);

    auto inkIn = [&](const QRect &r) {
        int dark = 0;
        for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(inkIn(QRect(200, 400 - w, h, w)), 50);   // right of the corner, above it
    EXPECT_EQ(inkIn(QRect(200, 402, h, w)), 0);         // nothing below
    EXPECT_EQ(inkIn(QRect(200 - h - 2, 400 - w, h, w)), 0); // nothing on the left
}

TEST_F(PrintEngineTest, ShapesPutTheirInkWhereTheGeometrySays)
{
    QImage image(1050, 1485, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PrintEngine e;
    e.SetZoom(5);
    e.ResetView(); // no margins: origin at the sheet's corner, 5 pixels per mm
    e.SetCanvas(&painter);
    auto gray = [&](int x, int y) { return qGray(image.pixel(x, y)); };

    // Arrows: seven segments, tip at 2s + s/2 from the point.
    e.DrawArrow(50, 50, 4, PrintEngine::ArrowRight);
    e.DrawArrow(150, 50, 4, PrintEngine::ArrowDown);
    e.DrawArrow(100, 100, 4, 4); // no such direction
    // The left half of an ellipse in the box (20, 150)-(60, 250).
    e.DrawArc(20, 150, 60, 250, 40, 150, 40, 250);
    // A ticked and an empty check box.
    e.SetFont("DejaVu Sans", 12);
    e.SetRow(200);
    e.CheckBoxText(100, "Ja", true);
    const int h = e.LineHeight();
    e.SetRow(220);
    e.CheckBoxText(100, "Nei", false);
    // A shaded heading moves the line on and leaves the brush white.
    e.SetRow(260);
    e.SectionHeading("Kontakt");
    const int afterHeading = e.Y();
    e.DrawHatchedBox(10, 10, 20, 20, PrintEngine::DiagonalCross);
    e.SetCanvas(nullptr);
    painter.end();

    EXPECT_LT(gray(300, 250), 128);  // right arrow's tip (60, 50)
    EXPECT_LT(gray(250, 250), 128);  // its tail at x = 50
    EXPECT_EQ(gray(262, 250), 255);  // inside the outline
    EXPECT_LT(gray(750, 300), 128);  // down arrow's tip (150, 60)
    EXPECT_LT(gray(750, 250), 128);  // its tail at y = 50
    for (int x = 470; x < 530; ++x)  // the unknown direction drew nothing
        ASSERT_EQ(gray(x, 500), 255) << x;
    EXPECT_LT(gray(100, 1000), 128); // the arc's far left (20, 200)
    EXPECT_EQ(gray(299, 1000), 255); // nothing on the right side
    EXPECT_LT(gray(200, 750), 128);  // it starts at the top (40, 150)

    const int side = 5 * (h - h / 3);
    const int x1 = 5 * 101;
    const int ticked = 5 * 200 + h / 4;
    const int empty = 5 * 220 + h / 4;
    EXPECT_LT(gray(x1, ticked + side / 2), 128);                   // box edge
    EXPECT_LT(gray(x1 + side / 2, ticked + side / 2), 128);        // the cross's centre
    EXPECT_LT(gray(x1, empty + side / 2), 128);
    EXPECT_EQ(gray(x1 + side / 2, empty + side / 2), 255);         // empty inside

    EXPECT_EQ(afterHeading, 260 + h);
    EXPECT_EQ(QColor(image.pixel(1040, 5 * 260 + 2)), QColor(192, 192, 192)); // silver band to the right edge
    EXPECT_EQ(e.Brush(), QBrush(Qt::white, Qt::SolidPattern));
    EXPECT_EQ(e.Pen().color(), QColor(Qt::black));
}

TEST_F(PrintEngineTest, TextColourPenWidthAndPreviewFontSize)
{
    struct { const char *value; bool black; } colours[] = {
        { nullptr, false }, { "0", false }, { "1", false }, { "-2", true }, { "-3", false },
    };
    for (const auto &c : colours) {
        ResetSettingsStore();
        if (c.value)
            WriteSetting("Skriver_BrukFarge", c.value);
        PrintEngine e;
        e.SetTextColour(Qt::red);
        EXPECT_EQ(e.TextColour(), c.black ? QColor(Qt::black) : QColor(Qt::red)) << (c.value ? c.value : "absent");
    }

    struct { int zoom; int thirds; int width; } pens[] = {
        { 5, 1, 1 }, { 5, 2, 2 }, { 9, 2, 6 }, { 2, 3, 1 }, { 1, 0, 1 },
    };
    for (const auto &p : pens) {
        PrintEngine e;
        e.SetZoom(p.zoom);
        e.ResetView();
        e.SetPenWidth(p.thirds);
        EXPECT_EQ(e.Pen().width(), p.width) << "zoom " << p.zoom << " thirds " << p.thirds;
    }

    // In the preview a font is sized by the zoom: 10 points at zoom 5 is 10 / 3.85 * 5 = 12.99.
    struct { int zoom; int points; int size; } fonts[] = {
        { 5, 10, 13 }, { 1, 10, 3 }, { 3, 8, 6 }, { 1, 1, 1 },
    };
    for (const auto &f : fonts) {
        PrintEngine e;
        e.SetZoom(f.zoom);
        e.SetFontSize(f.points);
        EXPECT_EQ(e.Font().pointSize(), f.size) << "zoom " << f.zoom << " points " << f.points;
    }
}

TEST_F(PrintEngineTest, GridWithoutStepDrawsNothingAndReturns)
{
    QImage image(210, 297, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PrintEngine e;
    e.SetZoom(1);
    e.ResetView();
    e.SetCanvas(&painter);
    e.DrawGrid(0, Qt::red);
    e.DrawGrid(-3, Qt::red);
    painter.end();
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::white));
}

TEST_F(PrintEngineTest, TestPagePrintsItsTextsOnOneA4Sheet)
{
    WriteSetting("Firma_Navn", "Myrvang Mek AS");
    WriteSetting("Firma_PostNr", "7500");
    WriteSetting("Firma_PostSted", "Stjørdal");
    WriteSetting("Firma_Epost", "post@myrvang.no");
    margins(10, 10, 10, 10);
    PrintEngine e;
    const QString pdf = path("test.pdf");
    ASSERT_TRUE(e.PrintDocumentToPdf(pdf));

    EXPECT_EQ(pdftools::pages(pdf), 1);
    EXPECT_EQ(pdftools::pageSize(pdf).toSize(), QSize(595, 842));
    const QString text = pdftools::text(pdf);
    for (const char *expected : { "Test utskrift", "Myrvang Mek AS", "7500 Stjørdal", "e-post:", "org.nr.:",
                                  "post@myrvang.no", "TESTING", "Test 123", "Ny linje under", "Skal være på",
                                  "Samme vertikale linje", "Testing 1234", "tegningskilde: TEST",
                                  "12345678901234567890", "Dette er en test 123 ÆØÅ xxxx" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The ruler is 92 characters: nine times 1234567890, then 12.
    EXPECT_TRUE(text.contains(QString("1234567890").repeated(9) + "12"));
    EXPECT_FALSE(text.contains(QString("1234567890").repeated(9) + "123"));
    // The fan of turned texts: the flat ones (and those a few steps either side, which
    // pdftotext still reads as lines) are whole.
    const QString raw = pdftools::rawText(pdf);
    for (int degrees : { 10, 20, 30, 330, 340, 350, 360 })
        EXPECT_TRUE(raw.contains(QString("Rotert tekst, %1 grader").arg(degrees))) << degrees;
}

TEST_F(PrintEngineTest, RotationPrintsLandscapeWithTheScaleOfThePageHeight)
{
    PrintEngine e;
    int scale = 0;
    QSize box;
    e.PageRoutine = [&] {
        scale = e.Scale();
        box = e.PageBox();
        e.TextAt(10, 10, "Liggende");
    };
    e.SetRotated(true);
    const QString pdf = path("landscape.pdf");
    ASSERT_TRUE(e.PrintDocumentToPdf(pdf));
    EXPECT_EQ(pdftools::pageSize(pdf).toSize(), QSize(842, 595));
    EXPECT_GT(box.width(), box.height());
    EXPECT_EQ(scale, box.height() / 210);
    EXPECT_TRUE(pdftools::text(pdf).contains("Liggende"));

    e.SetRotated(false);
    const QString portrait = path("portrait.pdf");
    ASSERT_TRUE(e.PrintDocumentToPdf(portrait));
    EXPECT_EQ(pdftools::pageSize(portrait).toSize(), QSize(595, 842));
    EXPECT_EQ(scale, box.width() / 210);
    EXPECT_FALSE(e.Printing());
}

TEST_F(PrintEngineTest, PrintingSizesFontsInPointsAndNewPageStartsASheet)
{
    PrintEngine e;
    e.SetZoom(5);
    int printedSize = 0;
    bool printingInside = false;
    e.PageRoutine = [&] {
        printingInside = e.Printing();
        e.SetFont("DejaVu Sans", 10);
        printedSize = e.Font().pointSize();
        e.TextInColumn(0, "Side en");
        e.NewPage();
        e.TextInColumn(0, "Side to");
    };
    const QString pdf = path("pages.pdf");
    ASSERT_TRUE(e.PrintDocumentToPdf(pdf));
    EXPECT_TRUE(printingInside);
    EXPECT_EQ(printedSize, 10);
    EXPECT_EQ(pdftools::pages(pdf), 2);
    EXPECT_TRUE(pdftools::text(pdf, 1).contains("Side en"));
    EXPECT_TRUE(pdftools::text(pdf, 2).contains("Side to"));
    EXPECT_FALSE(pdftools::text(pdf, 1).contains("Side to"));

    // The same routine in the preview draws both pages over the one sheet.
    QImage image(1050, 1485, QImage::Format_RGB32);
    QPainter painter(&image);
    e.ResetView();
    e.SetCanvas(&painter);
    e.PageRoutine();
    e.SetCanvas(nullptr);
    EXPECT_EQ(printedSize, 13);
}

TEST_F(PrintEngineTest, JobTitleGoesToTheNextPrintOnly)
{
    PrintEngine e;
    e.PageRoutine = [&] { e.TextInColumn(0, "x"); };
    EXPECT_EQ(e.JobTitle(), "utskrift");
    e.SetJobTitle("Firmabeskrivelse");
    ASSERT_TRUE(e.PrintDocumentToPdf(path("a.pdf")));
    EXPECT_EQ(pdftools::infoField(path("a.pdf"), "Title"), "Firmabeskrivelse");
    EXPECT_EQ(e.JobTitle(), "");
    // An empty title leaves the printer's previous document title.
    ASSERT_TRUE(e.PrintDocumentToPdf(path("b.pdf")));
    EXPECT_EQ(pdftools::infoField(path("b.pdf"), "Title"), "Firmabeskrivelse");
    // A title set while a print runs is dropped with that print's end; one set during a
    // preview repaint is handed to the next print.
    e.PageRoutine = [&] { e.SetJobTitle("Neste"); };
    ASSERT_TRUE(e.PrintDocumentToPdf(path("c.pdf")));
    EXPECT_EQ(pdftools::infoField(path("c.pdf"), "Title"), "Firmabeskrivelse");
    EXPECT_EQ(e.JobTitle(), "");
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    e.SetCanvas(&painter);
    e.PageRoutine();
    e.SetCanvas(nullptr);
    ASSERT_TRUE(e.PrintDocumentToPdf(path("d.pdf")));
    EXPECT_EQ(pdftools::infoField(path("d.pdf"), "Title"), "Neste");

    e.SetJobTitle(QString(300, 'x'));
    EXPECT_EQ(e.JobTitle().size(), 255);
}

TEST_F(PrintEngineTest, PrinterThatCannotStartShowsTheErrorAndDrawsNothing)
{
    PrintEngine e;
    bool drawn = false;
    e.PageRoutine = [&] { drawn = true; };
    modalwatch::Watcher watcher([](QWidget *w) { modalwatch::reject(w); });
    EXPECT_FALSE(e.PrintDocumentToPdf(path("no/such/folder/x.pdf")));
    EXPECT_FALSE(drawn);
    EXPECT_FALSE(e.Printing());
    EXPECT_EQ(watcher.titles, QStringList{ "FEIL" });
    EXPECT_TRUE(watcher.texts.contains("Kan ikke tilordne printpeker"));
    // The direction is used up: the next print is not sent to the failed file.
    EXPECT_FALSE(PdfDirected());
}

TEST_F(PrintEngineTest, CancelledDialogChangesNothing)
{
    PrintEngine e;
    bool drawn = false;
    e.PageRoutine = [&] { drawn = true; };
    e.SetJobTitle("Behold");
    modalwatch::Watcher watcher([](QWidget *w) { modalwatch::reject(w); });
    EXPECT_FALSE(e.PrintDocument());
    EXPECT_FALSE(drawn);
    EXPECT_EQ(e.JobTitle(), "Behold");
    EXPECT_FALSE(watcher.titles.isEmpty()); // the print dialog was shown
}

} // namespace
