#pragma once
// The millimetre print engine. A document is drawn by one page routine on a virtual A4 sheet
// whose coordinates are whole millimetres; the same routine runs into the preview window on
// every repaint or onto the printer. One integer scale turns millimetres into device pixels,
// so the document looks the same at any zoom and on paper.
//
// One engine serves the whole program (instance()); the state is only meaningful inside a
// page routine, and ResetView starts every paint and print afresh.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QSize>
#include <QString>
#include <Qt>

#include <functional>

class QPainter;
class QPrinter;

class PrintEngine
{
public:
    using Routine = std::function<void()>;
    using ClickHandler = std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>;

    static constexpr int PageWidthMm = 210;
    static constexpr int PageHeightMm = 297;

    // Brush styles of DrawHatchedBox, in the usual hatch numbering.
    enum HatchStyle { Solid = 0, Clear = 1, Horizontal = 2, Vertical = 3, ForwardDiagonal = 4,
                      BackwardDiagonal = 5, Cross = 6, DiagonalCross = 7 };
    // Directions of DrawArrow.
    static constexpr int ArrowRight = 3;
    static constexpr int ArrowDown = 5;

    PrintEngine();
    static PrintEngine &instance();

    // The document. PageRoutine starts as the test page; ClickRoutine (a left click in the
    // preview, in device pixels from the top-left margin corner) starts as a beep.
    Routine PageRoutine;
    ClickHandler ClickRoutine;

    // Spooler title for the next print, at most 255 characters; emptied by every print.
    QString JobTitle() const { return m_jobTitle; }
    void SetJobTitle(const QString &title);

    // --- View and geometry -------------------------------------------------------------
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);                 // never below 1
    bool Rotated() const { return m_rotated; }
    void SetRotated(bool rotated);          // tells the preview at once
    bool Printing() const { return m_printing; }
    int Scale() const { return m_scale; }
    QSize PageBox() const { return m_pageBox; }

    // Recomputes the page box, scale, origin and margin rectangle: from the printer while
    // printing (whose orientation it sets), else from zoom and rotation.
    void ResetView();
    // Where the preview's paint box starts inside a client area of the given width.
    int PaintBoxLeft(int clientWidth) const;

    int LeftEdge() const { return m_left; }
    int TopEdge() const { return m_top; }
    int RightEdge() const { return m_right; }
    int BottomEdge() const { return m_bottom; }
    int HalfWidth() const { return m_halfWidth; }
    int RightEdgeMm() const { return m_rightMm; }
    int BottomEdgeMm() const { return m_bottomMm; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    int LineHeight() const { return m_lineHeight; }
    int WidestText() const { return m_widest; }
    void ClearWidestText() { m_widest = 0; }
    bool AutoAdvance() const { return m_autoAdvance; }
    void SetAutoAdvance(bool on) { m_autoAdvance = on; }

    // The canvas the operations draw on: the preview's painter during a repaint, the
    // printer's during a print, none otherwise (the operations then draw nothing).
    QPainter *Canvas() const { return m_canvas; }
    void SetCanvas(QPainter *canvas) { m_canvas = canvas; }

    // Tells the preview that zoom or rotation changed (set by the preview window).
    std::function<void()> ViewChanged;

    // --- Operations of a page routine ---------------------------------------------------
    int ToDevice(int mm) const { return mm * m_scale; }
    void SetColumn(int mm);
    void SetRow(int mm);
    void NextLine(double factor);
    void TextAt(int x, int y, const QString &text);
    bool TextInColumn(int column, const QString &text);
    void TextRight(int indent, const QString &text);
    void TextLine(const QString &text);
    void TextRotated(int angle, int x, int y, const QString &text);
    void CheckBoxText(int column, const QString &text, bool marked);
    void SetTextColour(const QColor &colour);
    void SetFillColour(const QColor &colour);
    void SetPenWidth(int thirds);
    void SetFontSize(int points);
    void SetFont(const QString &face, int points);
    void ShadeLine();
    void SectionHeading(const QString &text);
    bool PageFull(int lines) const;
    void NewPage();
    void DrawLine(int x, int y, int dx, int dy);
    void DrawEllipse(int x1, int y1, int x2, int y2);
    void DrawArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void DrawArrow(int x, int y, int size, int direction);
    void DrawHatchedBox(int x1, int y1, int x2, int y2, int style);
    void DrawGrid(int step, const QColor &colour);
    void DrawPageFrame();
    void DrawingHeader(const QString &title);
    void TestPage();

    // The canvas's own state, which the operations above change.
    QFont Font() const { return m_font; }
    QColor TextColour() const { return m_textColour; }
    QPen Pen() const { return m_pen; }
    QBrush Brush() const { return m_brush; }
    void SetPenColour(const QColor &colour) { m_pen.setColor(colour); }
    void SetPenPixels(int pixels) { m_pen.setWidth(pixels < 1 ? 1 : pixels); }
    // Line height from the current font (as drawing text does).
    void RecomputeLineHeight() { recomputeLineHeight(); }
    void SetBrush(const QBrush &brush) { m_brush = brush; }
    void SetFontFace(const QString &face);
    void SetFontBold(bool bold) { m_font.setBold(bold); }

    // Measurements in device pixels with the current font on the current canvas.
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text = QStringLiteral("@My")) const;
    // Draws text with its top-left corner at a device position, as TextAt does but without
    // the origin and without touching line height or widest text.
    void TextOutDevice(int x, int y, const QString &text);

    // Prints PageRoutine: the print dialog first (unless the job is directed to a PDF file),
    // then every page on the printer. False when the dialog was cancelled or the printer
    // could not be set up.
    bool PrintDocument();
    // Prints PageRoutine into the PDF file `path` without any dialog.
    bool PrintDocumentToPdf(const QString &path);

private:
    void recomputeLineHeight();
    void applyShapeTools();
    void drawPolyline(const int *points, int count);

    QString m_jobTitle = QStringLiteral("utskrift");
    int m_zoom = 5;
    bool m_rotated = false;
    bool m_printing = false;
    int m_scale = 5;
    QSize m_pageBox;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int m_halfWidth = 0, m_rightMm = 0, m_bottomMm = 0;
    int m_x = 0, m_y = 0;
    int m_lineHeight = 1;
    int m_widest = 0;
    bool m_autoAdvance = false;
    QPainter *m_canvas = nullptr;
    QPrinter *m_printer = nullptr;

    QFont m_font;
    QColor m_textColour = Qt::black;
    QPen m_pen;
    QBrush m_brush;
};
