/*
 * Draws document pages, laid out in millimetres, on whatever painter m_canvas points to: the
 * preview's or the printer's. ResetView must run first, as it fixes the pixels per millimetre, the
 * margins and the start position. PageRoutine then makes the drawing calls, which share a current
 * position, line height, font, pen and brush; text and shapes are placed relative to that
 * position, and it moves only when told to. PrintDocument puts the printer in place of the
 * preview, runs PageRoutine once and lets go of the painter again.
 */
#include "printengine.h"

#include "printer.h"
#include "settings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Longer text is cut here, not wrapped.
constexpr int MaxText = 255;

// The colours the documents were designed with.
const QColor Silver(192, 192, 192);
const QColor Green(0, 128, 0);

Qt::BrushStyle hatchToQt(int style)
{
    switch (style) {
    case PrintEngine::Solid: return Qt::SolidPattern;
    case PrintEngine::Clear: return Qt::NoBrush;
    case PrintEngine::Horizontal: return Qt::HorPattern;
    case PrintEngine::Vertical: return Qt::VerPattern;
    case PrintEngine::ForwardDiagonal: return Qt::FDiagPattern;
    case PrintEngine::BackwardDiagonal: return Qt::BDiagPattern;
    case PrintEngine::Cross: return Qt::CrossPattern;
    case PrintEngine::DiagonalCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// A box given by two corners, as the drawing operations take it.
QRect boxOf(int x1, int y1, int x2, int y2)
{
    // The corners may come in any order: (10, 30) and (4, 12) give x 4, y 12, width 6, height 18.
    // QPainter outlines a rectangle one pixel past its width and height, so the far edges land on
    // the larger coordinates.
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

} // namespace

PrintEngine::PrintEngine()
{
    // Until a caller sets its own routine, printing gives the test page and a click only beeps.
    PageRoutine = [this] { TestPage(); };
    ClickRoutine = [](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { QApplication::beep(); };
    m_pen = QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_brush = QBrush(Qt::white, Qt::SolidPattern);
    m_pageBox = QSize(m_zoom * PageWidthMm, m_zoom * PageHeightMm);
}

PrintEngine &PrintEngine::instance()
{
    // Built on first use and then shared, so font, brush and position carry over from one user to
    // the next.
    static PrintEngine engine;
    return engine;
}

void PrintEngine::SetJobTitle(const QString &title)
{
    m_jobTitle = title.left(MaxText);
}

void PrintEngine::SetZoom(int zoom)
{
    // At least 1, because the scale taken from it is a divisor. The new zoom reaches m_scale only
    // at the next ResetView, and a font already set keeps its size until SetFontSize runs again.
    m_zoom = std::max(1, zoom);
    if (ViewChanged)
        ViewChanged();
}

void PrintEngine::SetRotated(bool rotated)
{
    m_rotated = rotated;
    if (ViewChanged)
        ViewChanged();
}

// Recomputes the scale, page box, margins and start position for the current target. Everything
// drawn afterwards depends on these, so it runs again after a change of target, zoom or rotation.
void PrintEngine::ResetView()
{
    int width = 0;
    int height = 0;
    if (m_printing && m_printer) {
        m_printer->setPageOrientation(m_rotated ? QPageLayout::Landscape : QPageLayout::Portrait);
        width = m_printer->width();
        height = m_printer->height();
        // Measured across the sheet's short side, which is the height when rotated. The division
        // drops the remainder: 4960 pixels over 210 mm give 23 pixels per millimetre.
        m_scale = std::max(1, (m_rotated ? height : width) / PageWidthMm);
    } else {
        width = m_zoom * (m_rotated ? PageHeightMm : PageWidthMm);
        height = m_zoom * (m_rotated ? PageWidthMm : PageHeightMm);
        m_scale = m_zoom;
    }
    m_pageBox = QSize(width, height);

    m_x = ReadSettingInt(QStringLiteral("Skriver_VenstreMarg"));
    m_y = ReadSettingInt(QStringLiteral("Skriver_ToppMarg"));
    m_left = ToDevice(m_x);
    m_top = ToDevice(m_y);
    // The last pixel inside the margin: a width of 840 with a margin of 40 pixels gives 799.
    m_right = width - ToDevice(ReadSettingInt(QStringLiteral("Skriver_HoyreMarg"))) - 1;
    m_bottom = height - ToDevice(ReadSettingInt(QStringLiteral("Skriver_BunnMarg"))) - 1;

    // With m_left 40, m_right 799 and a scale of 4, the half width is 759 / 2 = 379, then 379 / 4
    // = 94 mm, and m_rightMm is 199.
    m_halfWidth = ((m_right - m_left) / 2) / m_scale;
    m_rightMm = m_right / m_scale;
    m_bottomMm = m_bottom / m_scale;
}

int PrintEngine::PaintBoxLeft(int clientWidth) const
{
    // Centres the page in a wider window: 1000 pixels for a page of 840 leave 80 on the left. A
    // narrower window gives 0.
    return clientWidth > m_pageBox.width() ? (clientWidth - m_pageBox.width()) / 2 : 0;
}

void PrintEngine::SetColumn(int mm)
{
    // Columns count from the left margin while m_x counts from the sheet's edge: column 5 with a
    // 10 mm margin gives 15. SetRow does the same from the top margin.
    m_x = mm + m_left / m_scale;
}

void PrintEngine::SetRow(int mm)
{
    m_y = mm + m_top / m_scale;
}

void PrintEngine::NextLine(double factor)
{
    // Moves by a multiple of the line height, rounded to whole millimetres: from 30 with a line of
    // 5, a factor of 1.5 gives 38. It does not look for the end of the page; PageFull does that.
    m_y = static_cast<int>(std::lround(m_lineHeight * factor + m_y));
}

int PrintEngine::TextWidth(const QString &text) const
{
    // Without a canvas the screen's metrics stand in. With one, the painter's own are used,
    // because a printer's resolution gives other pixel widths for the same font.
    if (!m_canvas)
        return QFontMetrics(m_font).horizontalAdvance(text);
    m_canvas->setFont(m_font);
    return m_canvas->fontMetrics().horizontalAdvance(text);
}

int PrintEngine::TextHeight(const QString &text) const
{
    // Every measured sample gives the font's full height, ascent and descent together.
    Q_UNUSED(text);
    if (!m_canvas)
        return QFontMetrics(m_font).height();
    m_canvas->setFont(m_font);
    return m_canvas->fontMetrics().height();
}

void PrintEngine::recomputeLineHeight()
{
    // Whole millimetres plus one, so that lines never overlap: 17 pixels at a scale of 4 give 4 +
    // 1 = 5. Without a canvas the old height stays.
    if (m_canvas)
        m_lineHeight = TextHeight(QStringLiteral("@My")) / m_scale + 1;
}

void PrintEngine::TextOutDevice(int x, int y, const QString &text)
{
    if (!m_canvas)
        return;
    const QString t = text.left(MaxText);
    m_canvas->setFont(m_font);
    const QFontMetrics fm = m_canvas->fontMetrics();
    // Text is drawn on the brush colour, as the documents expect (white boxes, shaded
    // headings, white text on the green title box).
    if (m_brush.style() == Qt::SolidPattern)
        m_canvas->fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()), m_brush.color());
    m_canvas->setPen(QPen(m_textColour));
    // y is the top of the text, but the painter wants the baseline: y 100 with an ascent of 12
    // draws at 112.
    m_canvas->drawText(x, y + fm.ascent(), t);
}

// Draws at an offset in millimetres from the current position and leaves that position alone. It
// also refreshes the line height for the font in use, so a NextLine after it fits this text.
void PrintEngine::TextAt(int x, int y, const QString &text)
{
    if (!m_canvas)
        return;
    const QString t = text.left(MaxText);
    TextOutDevice(ToDevice(m_x + x), ToDevice(m_y + y), t);
    m_lineHeight = TextHeight(QStringLiteral("@My")) / m_scale + 1;
    // Kept in millimetres as a running maximum; DrawingHeader clears it and uses it to place a
    // second column.
    m_widest = std::max(m_widest, TextWidth(t) / m_scale);
}

bool PrintEngine::TextInColumn(int column, const QString &text)
{
    TextAt(column + 1, 0, text);
    return true;
}

void PrintEngine::TextRight(int indent, const QString &text)
{
    // Cut before measuring, so that the width is that of the text really drawn.
    const QString t = text.left(MaxText);
    // The offset is worked out from the left margin but TextAt adds it to m_x, so the text ends at
    // the right margin when the column is 0. With margins at 40 and 799, a text of 200 pixels and
    // a scale of 4, it is 559 / 4 - 1 = 138.
    TextAt((m_right - TextWidth(t) - m_left) / m_scale - indent - 1, 0, t);
}

void PrintEngine::TextLine(const QString &text)
{
    // Without m_autoAdvance the position stays, and the next TextLine lands on the same line.
    TextAt(1, 0, text);
    if (m_autoAdvance)
        NextLine(1);
}

void PrintEngine::TextRotated(int angle, int x, int y, const QString &text)
{
    if (!m_canvas)
        return;
    const QString t = text.left(MaxText);
    // Moving the origin first makes the text turn about its own top left corner; an angle of 900
    // reads upwards. The restore undoes the turn for later drawing.
    m_canvas->save();
    m_canvas->translate(ToDevice(m_x + x), ToDevice(m_y + y));
    // Tenths of a degree counter-clockwise; the painter turns clockwise for positive angles.
    m_canvas->rotate(-angle / 10.0);
    m_canvas->setFont(m_font);
    const QFontMetrics fm = m_canvas->fontMetrics();
    if (m_brush.style() == Qt::SolidPattern)
        m_canvas->fillRect(QRect(0, 0, fm.horizontalAdvance(t), fm.height()), m_brush.color());
    m_canvas->setPen(QPen(m_textColour));
    m_canvas->drawText(0, fm.ascent(), t);
    m_canvas->restore();
    m_lineHeight = TextHeight(QStringLiteral("@My")) / m_scale + 1;
    m_widest = std::max(m_widest, TextWidth(t) / m_scale);
}

void PrintEngine::applyShapeTools()
{
    // Text calls and DrawHatchedBox set the painter's pen or brush directly, so shapes must put
    // the engine's own back before drawing. The canvas must not be null here; callers check it.
    m_canvas->setPen(m_pen);
    m_canvas->setBrush(m_brush);
}

void PrintEngine::CheckBoxText(int column, const QString &text, bool marked)
{
    const int h = m_lineHeight;
    if (m_canvas) {
        const int side = ToDevice(h - h / 3);
        const int x1 = ToDevice(column + 1) + m_left;
        const int y1 = ToDevice(m_y) + h / 4;
        const int x2 = x1 + side;
        const int y2 = y1 + side;
        applyShapeTools();
        m_canvas->drawRect(boxOf(x1, y1, x2, y2));
        if (marked) {
            m_canvas->drawLine(x1, y1, x2, y2);
            m_canvas->drawLine(x2, y1, x1, y2);
        }
    }
    // With a line height of 6 the box has sides of 4 mm and the text starts 6 mm after the box's
    // left edge, leaving a gap of 2, as long as the current column is 0.
    TextInColumn(column + h, text);
}

void PrintEngine::SetTextColour(const QColor &colour)
{
    // A setting of -2 turns every colour passed here into black. Code that writes m_textColour
    // itself is not affected.
    m_textColour = ReadSettingInt(QStringLiteral("Skriver_BrukFarge")) == -2 ? QColor(Qt::black) : colour;
}

void PrintEngine::SetFillColour(const QColor &colour)
{
    // An empty brush would not show the colour, so it becomes solid; a hatched one keeps its
    // pattern.
    m_brush.setColor(colour);
    if (m_brush.style() == Qt::NoBrush)
        m_brush.setStyle(Qt::SolidPattern);
}

void PrintEngine::SetPenWidth(int thirds)
{
    // The width is in thirds of a millimetre: at a scale of 23 a third is 7 pixels, so 2 gives 14.
    // Scales under 3 make the third 0, and the pen then stays at 1 pixel.
    m_pen.setWidth(std::max(1, thirds * (m_scale / 3)));
}

void PrintEngine::SetFontSize(int points)
{
    int size = points;
    // On screen the size follows the zoom: 20 points at a zoom of 4 give 20.78, rounded to 21. In
    // print the points are used as they are.
    if (!m_printing)
        size = static_cast<int>(std::lround(points / 3.85 * m_zoom));
    m_font.setPointSize(std::max(1, size));
}

void PrintEngine::SetFontFace(const QString &face)
{
    // An empty face falls back to the platform's default font.
    m_font.setFamily(face.isEmpty() ? QFont().family() : face);
}

void PrintEngine::SetFont(const QString &face, int points)
{
    // The line height comes last because it is measured from the finished font. SetFontFace or
    // SetFontSize alone leaves the old one in place.
    SetFontFace(face);
    SetFontSize(points);
    recomputeLineHeight();
}

void PrintEngine::ShadeLine()
{
    // The silver brush stays set afterwards, so that text written on the band gets the same
    // background.
    m_brush = QBrush(Silver, Qt::SolidPattern);
    recomputeLineHeight();
    if (!m_canvas)
        return;
    applyShapeTools();
    const int y1 = ToDevice(m_y) - m_scale / 4;
    const int y2 = ToDevice(m_y) + ToDevice(m_lineHeight);
    m_canvas->drawRect(boxOf(m_left, y1, m_right, y2));
}

void PrintEngine::SectionHeading(const QString &text)
{
    SetTextColour(Qt::black);
    ShadeLine();
    TextInColumn(0, text);
    // Back to white only after the text, or the following lines would be drawn on silver.
    m_brush = QBrush(Qt::white, Qt::SolidPattern);
    NextLine(1);
}

bool PrintEngine::PageFull(int lines) const
{
    // Asks whether that many more lines would reach the bottom margin. At a scale of 4 with
    // m_bottom 1147, 3 lines of 5 mm from row 250 end at 1060 and fit; from row 275 they end at
    // 1160 and do not.
    return ToDevice(lines * m_lineHeight + m_y) >= m_bottom;
}

void PrintEngine::NewPage()
{
    // Only a print job feeds a new sheet; in the preview just the position goes back to the top
    // margin.
    if (m_printing && m_printer)
        m_printer->newPage();
    SetColumn(0);
    SetRow(0);
}

void PrintEngine::DrawLine(int x, int y, int dx, int dy)
{
    if (!m_canvas)
        return;
    // dx and dy are lengths from the starting point, not a second point.
    applyShapeTools();
    m_canvas->drawLine(ToDevice(m_x + x), ToDevice(m_y + y), ToDevice(m_x + x + dx), ToDevice(m_y + y + dy));
}

void PrintEngine::DrawEllipse(int x1, int y1, int x2, int y2)
{
    if (!m_canvas)
        return;
    applyShapeTools();
    m_canvas->drawEllipse(boxOf(ToDevice(m_x + x1), ToDevice(m_y + y1), ToDevice(m_x + x2), ToDevice(m_y + y2)));
}

void PrintEngine::DrawArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!m_canvas)
        return;
    const QRect box = boxOf(ToDevice(m_x + x1), ToDevice(m_y + y1), ToDevice(m_x + x2), ToDevice(m_y + y2));
    if (box.width() == 0 || box.height() == 0)
        return;
    const double cx = box.x() + box.width() / 2.0;
    const double cy = box.y() + box.height() / 2.0;
    const double a = box.width() / 2.0;
    const double b = box.height() / 2.0;
    // The arc runs between the rays towards the two points. The painter measures its angles
    // on the ellipse's parameter, so each ray is turned into the parameter where it meets
    // the ellipse.
    auto parameterOf = [&](int px, int py) {
        const double dx = ToDevice(m_x + px) - cx;
        const double dy = ToDevice(m_y + py) - cy;
        // dy is negated because device rows grow downwards while the painter's angles run
        // counter-clockwise.
        return std::atan2(-dy * a, dx * b) * 180.0 / std::numbers::pi;
    };
    const double start = parameterOf(x3, y3);
    double span = parameterOf(x4, y4) - start;
    // Keeps the arc running counter-clockwise from the first ray to the second. From 90 to -90
    // degrees the span is -180, which becomes 180; two equal rays give the whole ellipse.
    while (span <= 0)
        span += 360.0;
    applyShapeTools();
    // The painter takes sixteenths of a degree, so 90 is passed as 1440.
    m_canvas->drawArc(box, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
}

// `points` holds x and y in turn, so it needs 2 * count numbers. The line is not closed by itself:
// a closed outline must repeat its first point, as DrawArrow does.
void PrintEngine::drawPolyline(const int *points, int count)
{
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(ToDevice(m_x + points[2 * i]), ToDevice(m_y + points[2 * i + 1]));
    applyShapeTools();
    m_canvas->drawPolyline(polygon);
}

void PrintEngine::DrawArrow(int x, int y, int s, int direction)
{
    if (!m_canvas)
        return;
    // (x, y) is the middle of the shaft's blunt end. For s = 2, h is 1: a right arrow has a shaft
    // 2 long and 2 thick, a head 6 across, and its tip at x + 5. The down arrow is the same shape
    // turned, and other directions draw nothing.
    const int h = s / 2;
    if (direction == ArrowRight) {
        const int e = y - h - s;
        const int p[] = { x + s, e + s,  x, e + s,  x, e + 2 * s,  x + s, e + 2 * s,
                          x + s, e + 3 * s,  x + 2 * s + h, e + s + h,  x + s, e,  x + s, e + s };
        drawPolyline(p, 8);
    } else if (direction == ArrowDown) {
        const int e = x - h - s;
        const int p[] = { e + s, y + s,  e + s, y,  e + 2 * s, y,  e + 2 * s, y + s,
                          e + 3 * s, y + s,  e + s + h, y + 2 * s + h,  e, y + s,  e + s, y + s };
        drawPolyline(p, 8);
    }
}

void PrintEngine::DrawHatchedBox(int x1, int y1, int x2, int y2, int style)
{
    if (m_canvas) {
        // The white pen hides the outline on white paper, so only the black hatching shows.
        m_canvas->setPen(QPen(Qt::white, m_pen.width()));
        m_canvas->setBrush(QBrush(Qt::black, hatchToQt(style)));
        m_canvas->drawRect(boxOf(ToDevice(m_x + x1), ToDevice(m_y + y1), ToDevice(m_x + x2), ToDevice(m_y + y2)));
    }
    // Done even without a canvas, so the pen and brush left behind are the same either way.
    m_pen.setColor(Qt::black);
    m_brush = QBrush(Qt::white, Qt::SolidPattern);
}

void PrintEngine::DrawGrid(int step, const QColor &colour)
{
    // A step below 1 would never bring the loops to their end.
    if (!m_canvas || step < 1)
        return;
    const QColor previous = m_pen.color();
    m_pen.setWidth(1);
    m_pen.setColor(colour);
    applyShapeTools();
    for (int x = m_x; x <= m_rightMm; x += step)
        m_canvas->drawLine(ToDevice(x), ToDevice(m_y), ToDevice(x), ToDevice(m_bottomMm));
    for (int y = m_y; y <= m_bottomMm; y += step)
        m_canvas->drawLine(ToDevice(m_x + 1), ToDevice(y), ToDevice(m_rightMm), ToDevice(y));
    // Only the colour is put back; the pen keeps its width of 1.
    m_pen.setColor(previous);
}

void PrintEngine::DrawPageFrame()
{
    SetPenWidth(2);
    m_pen.setColor(Qt::black);
    if (!m_canvas)
        return;
    applyShapeTools();
    m_canvas->drawRect(boxOf(m_left, m_top, m_right, m_bottom));
}

void PrintEngine::DrawingHeader(const QString &title)
{
    DrawPageFrame();

    SetColumn(5);
    SetRow(25);
    const int rightMm = m_rightMm;
    const int bottomMm = m_bottomMm;
    // Shrunk just for DrawGrid, which stops at these limits, so that the grid ends 5 mm inside the
    // frame. They are restored at once because later drawing reads them.
    m_rightMm -= 5;
    m_bottomMm -= 5;
    DrawGrid(4, QColor(176, 255, 255));
    m_rightMm = rightMm;
    m_bottomMm = bottomMm;

    SetColumn(0);
    SetRow(0);
    SetPenWidth(2);
    m_pen.setColor(Qt::black);
    if (m_canvas) {
        applyShapeTools();
        m_canvas->drawLine(m_left, m_top + ToDevice(20), m_right, m_top + ToDevice(20));
    }

    // Still set when the title is written, which gives the text a green background to match the
    // box. It has to be white again before the company name.
    m_brush = QBrush(Green, Qt::SolidPattern);
    if (m_canvas) {
        applyShapeTools();
        const QRect box = boxOf(ToDevice(m_x + m_halfWidth + 1), m_top + ToDevice(1), m_right - ToDevice(1),
                                m_top + ToDevice(19));
        const double radius = ToDevice(5) / 2.0;
        m_canvas->drawRoundedRect(box, radius, radius);
    }

    SetFont(QStringLiteral("Arial"), 20);
    m_textColour = Qt::white;
    TextAt(m_halfWidth + 4, 2, title);

    m_brush = QBrush(Qt::white, Qt::SolidPattern);
    m_textColour = Qt::black;
    m_font.setBold(false);
    m_font.setItalic(false);
    m_font.setUnderline(false);
    SetFont(QStringLiteral("Arial"), 20);
    SetFontFace(ReadSetting(QStringLiteral("Skriver_HeaderFont")));
    TextAt(4, 2, ReadSetting(QStringLiteral("Firma_Navn")));

    SetFont(QStringLiteral("Arial"), 12);
    TextAt(4, 14, ReadSetting(QStringLiteral("Firma_PostNr")) + QLatin1Char(' ') + ReadSetting(QStringLiteral("Firma_PostSted")));

    SetFont(QStringLiteral("Arial"), 6);
    SetColumn(60);
    SetRow(3);
    m_autoAdvance = true;
    // Cleared so that it measures these labels alone. The loop needs m_autoAdvance, which stays on
    // after this method.
    m_widest = 0;
    for (const char *label : { "e-post:", "telefon:", "telefax:", "mobiltlf.:", "org.nr.:" })
        TextLine(QString::fromLatin1(label));

    // Labels start at column 60 plus TextLine's 1 mm. If the widest takes 12 mm it ends at 73, and
    // the values start at 74 + 1 = 75.
    SetColumn(m_widest + 62);
    SetRow(3);
    for (const char *key : { "Firma_Epost", "Firma_Telefon", "Firma_Telefax", "Firma_Mobil", "Firma_OrgNr" })
        TextLine(ReadSetting(QString::fromLatin1(key)));

    SetColumn(0);
    SetRow(0);
    SetPenWidth(1);
}

void PrintEngine::TestPage()
{
    DrawingHeader(QStringLiteral("Test utskrift"));
    SetPenWidth(1);

    SetColumn(10);
    SetRow(40);
    DrawLine(20, 0, 140, 0);
    DrawLine(20, 100, 140, 0);
    // The rays point straight up and straight down from the centre, at 90 and -90 degrees, so this
    // draws the left half of the ellipse.
    DrawArc(0, 0, 40, 100, 20, 0, 20, 100);
    DrawEllipse(140, 0, 180, 100);
    DrawEllipse(143, 5, 177, 95);
    SetFont(QStringLiteral("Arial"), 10);
    DrawArrow(113, 10, 2, ArrowRight);

    SetColumn(10);
    SetRow(170);
    DrawLine(100, 0, 0, 30);
    SetFont(QStringLiteral("Arial Black"), 12);
    TextAt(10, 0, QStringLiteral("TESTING"));
    DrawHatchedBox(21, 11, 29, 19, DiagonalCross);
    DrawHatchedBox(21, 26, 29, 34, DiagonalCross);
    for (const QString &line : { QStringLiteral("Test 123"), QStringLiteral("Ny linje under"),
                                 QStringLiteral("Skal være på"), QStringLiteral("Samme vertikale linje") }) {
        TextRight(100, line);
        NextLine(1);
    }

    SetFont(QStringLiteral("Arial"), 10);
    TextAt(38, 24, QStringLiteral("Testing 1234"));

    // The drawing-source note: its number is measured in the font before the face changes.
    const QString note = QStringLiteral("tegningskilde: TEST");
    const int centre = ToDevice(m_halfWidth) - TextWidth(note) / 2;
    SetFontFace(ReadSetting(QStringLiteral("Skriver_Font")));
    SetFontSize(8);
    m_textColour = Qt::black;
    TextOutDevice(ToDevice(5) + m_left, m_bottom - (TextHeight(QStringLiteral("@My")) + 10),
                  QString::number(centre) + QLatin1Char('-') + note);

    SetFont(QStringLiteral("Courier New"), 10);
    SetColumn(0);
    SetRow(0);
    QString ruler;
    for (int i = 0; i < 9; ++i)
        ruler += QStringLiteral("1234567890");
    ruler += QStringLiteral("12");
    TextAt(1, 21, ruler);

    SetFont(QStringLiteral("Arial"), 22);
    TextAt(1, 31, QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 ÆØÅ"));

    SetFont(QStringLiteral("Times New Roman"), 16);
    TextAt(1, 41, QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 xxx ÆØÅ Dette er en test 123 ÆØÅ"));

    SetFont(QStringLiteral("Arial"), 12);
    // From 100 to 3600 tenths of a degree: 36 texts around one point, 10 degrees apart.
    for (int i = 1; i <= 36; ++i)
        TextRotated(i * 100, 100, 250, QStringLiteral("Rotert tekst, ") + QString::number(i * 10) + QStringLiteral(" grader"));
}

bool PrintEngine::PrintDocument()
{
    if (PdfDirectionApplied())
        EndPdfDirection(); // a PDF chosen for a line job that never began
    const bool directed = ApplyPdfDirection();
    // A cancelled dialog returns before anything is changed, so the job title and the preview stay
    // as they were.
    if (!directed && !RunPrintDialog(m_jobTitle))
        return false;

    QPrinter &printer = Printer();
    // Both fields must be set before ResetView, which otherwise takes the screen's scale instead
    // of the printer's.
    m_printer = &printer;
    m_printing = true;
    ResetView();
    if (!m_jobTitle.isEmpty())
        printer.setDocName(m_jobTitle);

    // Every exit from here on goes through this, so that no pointer to the local painter or the
    // printer is left behind. The scale and margins keep the printer's values until the next
    // ResetView.
    auto finish = [&](bool ok) {
        m_canvas = nullptr; // the preview takes its canvas again on the next repaint
        m_printing = false;
        m_printer = nullptr;
        if (directed)
            EndPdfDirection();
        return ok;
    };

    if (!printer.isValid()) {
        ShowPrintError(QStringLiteral("Kan ikke opprette nytt printcanvas"));
        return finish(false);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowPrintError(QStringLiteral("Kan ikke tilordne printpeker"));
        return finish(false);
    }
    m_canvas = &painter;
    if (PageRoutine)
        PageRoutine();
    m_canvas = nullptr;
    // Ending the painter finishes the job, so its result decides whether printing succeeded.
    const bool ended = painter.end();
    // Cleared so that the next job does not inherit this title; the failures above keep it.
    m_jobTitle.clear();
    return finish(ended);
}

bool PrintEngine::PrintDocumentToPdf(const QString &path)
{
    // Must come first, because PrintDocument asks for the PDF direction at its start and shows the
    // print dialog when there is none.
    DirectToPdf(path);
    return PrintDocument();
}
