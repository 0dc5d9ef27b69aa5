/*
 * Shows the engine's document as a sheet in a scrollable window and turns menu choices into engine
 * zoom, rotation or printing. The engine holds the view state; ResetView copies its page box onto
 * the paint box, and each repaint lends the engine a painter, runs its page routine and takes the
 * painter back. Zoom and rotation changes must therefore be followed by ResetView. While the
 * engine prints, both layout and painting stand back. Settings are read at the end of construction
 * and saved on destruction, except rotation, which the menu saves at once.
 */
#include "tprintform.h"

#include "printengine.h"
#include "printer.h"
#include "settings.h"
#include "tpaintbox.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

// Set by the constructor of the first form on the program's engine and cleared by that form's
// destructor, so it never dangles.
TPrintForm *PrintForm = nullptr;

namespace {

const QString WindowKey = QStringLiteral("UTSKRIFTFORM");

void showPreviewOf(TPrintForm *form)
{
    // The paint box hands the engine its canvas on every repaint; outside a paint the
    // engine has none, and it draws into the preview, not onto the printer.
    form->Engine().SetCanvas(nullptr);
    form->ResetView();
    form->show();
    form->raise();
    form->activateWindow();
}

} // namespace

// A null engine means the program's own, so m_engine is never null. Qt::Window keeps the form a
// separate window even with a parent.
TPrintForm::TPrintForm(PrintEngine *engine, QWidget *parent)
    : QWidget(parent, Qt::Window), m_engine(engine ? engine : &PrintEngine::instance())
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Forhåndsvisning"));
    setGeometry(366, 172, 562, 419);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_client = new QScrollArea(this);
    m_client->setFrameShape(QFrame::NoFrame);
    // The scroll area must leave the holder's size alone: ResetView sets it, and scroll bars
    // appear when the holder outgrows the viewport.
    m_client->setWidgetResizable(false);
    m_client->setPalette(pal);
    m_client->viewport()->setPalette(pal);
    m_client->viewport()->setAutoFillBackground(true);
    layout->addWidget(m_client);
    m_sheetHolder = new QWidget;
    m_sheetHolder->setPalette(pal);
    m_sheetHolder->setAutoFillBackground(true);
    m_client->setWidget(m_sheetHolder);

    PaintBox = new TPaintBox(m_sheetHolder);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setCursor(Qt::CrossCursor);
    connect(PaintBox, &TPaintBox::paint, this, &TPrintForm::PaintBoxPaint);
    connect(PaintBox, &TPaintBox::mouseDown, this, &TPrintForm::PaintBoxMouseDown);

    PrepareDefaultPdfName(m_engine->JobTitle());
    PrintDialog = new QPrintDialog(&Printer(), this);
    PrintDialog->setObjectName(QStringLiteral("PrintDialog"));
    // A form on another engine keeps its dialog to itself and leaves the program's registered one
    // in place.
    if (m_engine == &PrintEngine::instance())
        SetPrintDialog(PrintDialog);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Oppdater1 = PopupMenu1->addAction(QStringLiteral("Oppdater"), this, &TPrintForm::Oppdater1Click);
    Utskrift1 = PopupMenu1->addAction(QStringLiteral("Utskrift"), this, &TPrintForm::Utskrift1Click);
    N1 = PopupMenu1->addSeparator();
    Zoom1 = PopupMenu1->addMenu(QStringLiteral("Zoom"));
    Zoomin1 = Zoom1->addAction(QStringLiteral("Zoom in"), this, &TPrintForm::Zoomin1Click);
    Zoomut1 = Zoom1->addAction(QStringLiteral("Zoom ut"), this, &TPrintForm::Zoomut1Click);
    Helsiden1 = Zoom1->addAction(QStringLiteral("Hele siden"), this, &TPrintForm::Helsiden1Click);
    Sidebredde1 = Zoom1->addAction(QStringLiteral("Sidebredde"), this, &TPrintForm::Sidebredde1Click);
    Roter1 = PopupMenu1->addAction(QStringLiteral("Roter"), this, &TPrintForm::Roter1Click);

    // Zoom or rotation changed elsewhere (the setup dialog turns the sheet at once).
    m_engine->ViewChanged = [this] { ResetView(); };
    if (!PrintForm && m_engine == &PrintEngine::instance())
        PrintForm = this;

    // Runs last because ViewChanged and resize events lead to ResetView, which uses the scroll
    // area, holder and paint box.
    FormCreate();
}

TPrintForm::~TPrintForm()
{
    // The zoom and placement are saved while engine and window are still usable; then the callback
    // goes, since it captures this form.
    FormDestroy();
    m_engine->ViewChanged = nullptr;
    if (PrintForm == this)
        PrintForm = nullptr;
}

QSize TPrintForm::screenSize() const
{
    // With no screen at all the size is 0 x 0, which the zoom commands turn into zoom 1.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(0, 0);
}

void TPrintForm::ResetView()
{
    if (m_engine->Printing())
        return; // the print owns the engine's geometry while it runs
    m_engine->ResetView();
    const QSize box = m_engine->PageBox();
    const int clientWidth = m_client->viewport()->width();
    // The holder is never narrower than the viewport, leaving room to place a small sheet:
    // viewport 562 and box 400 give 562, box 800 gives 800 and sideways scrolling.
    m_sheetHolder->resize(std::max(clientWidth, box.width()), box.height());
    PaintBox->setGeometry(m_engine->PaintBoxLeft(clientWidth), 0, box.width(), box.height());
    PaintBox->update();
}

void TPrintForm::PaintBoxPaint(QPainter &painter)
{
    if (m_engine->Printing())
        return;
    m_engine->SetCanvas(&painter);
    m_engine->ResetView();
    if (m_engine->PageRoutine)
        m_engine->PageRoutine();
    // The painter lives on the stack of TPaintBox::paintEvent, so the engine must not keep its
    // address after this call.
    m_engine->SetCanvas(nullptr);
}

void TPrintForm::PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (button == Qt::RightButton) {
        PopupMenu1->popup(PaintBox->mapToGlobal(QPoint(x, y)));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // The routine gets positions relative to the engine's edges: x 50 with a left edge of 20
    // arrives as 30.
    if (m_engine->ClickRoutine)
        m_engine->ClickRoutine(button, shift, x - m_engine->LeftEdge(), y - m_engine->TopEdge());
    PaintBox->update();
}

void TPrintForm::FormCreate()
{
    const int zoom = ReadSettingInt(QStringLiteral("PreViewZoom"));
    // A stored zoom of zero or less is ignored, and the engine keeps the one it has.
    if (zoom > 0)
        m_engine->SetZoom(zoom);
    m_engine->SetRotated(ReadSettingBool(QStringLiteral("RotatedView")));
    RestoreWindowPlacement(this, WindowKey);
}

void TPrintForm::Oppdater1Click()
{
    PaintBox->update();
}

void TPrintForm::Utskrift1Click()
{
    m_engine->PrintDocument();
    showPreviewOf(this);
}

void TPrintForm::Zoomin1Click()
{
    m_engine->SetZoom(m_engine->Zoom() + 1);
    ResetView();
}

void TPrintForm::Zoomut1Click()
{
    // Zoom stops at 1; a further step down only lays the sheet out again.
    if (m_engine->Zoom() > 1)
        m_engine->SetZoom(m_engine->Zoom() - 1);
    ResetView();
}

void TPrintForm::Helsiden1Click()
{
    // A turned sheet is as high as the page is wide. The fit is to the whole screen, not this
    // window, and rounds down: 1080 pixels over 297 mm gives 3.
    const int sheetHeight = m_engine->Rotated() ? PrintEngine::PageWidthMm : PrintEngine::PageHeightMm;
    m_engine->SetZoom(std::max(1, screenSize().height() / sheetHeight));
    ResetView();
}

void TPrintForm::Sidebredde1Click()
{
    const int sheetWidth = m_engine->Rotated() ? PrintEngine::PageHeightMm : PrintEngine::PageWidthMm;
    m_engine->SetZoom(std::max(1, screenSize().width() / sheetWidth));
    ResetView();
}

void TPrintForm::Roter1Click()
{
    m_engine->SetRotated(!m_engine->Rotated());
    ResetView();
    WriteSettingBool(QStringLiteral("RotatedView"), m_engine->Rotated());
}

void TPrintForm::FormShow()
{
    ResetView();
}

void TPrintForm::FormDestroy()
{
    // Rotation is not written here, so a turn made outside Roter1Click is not stored by this form.
    WriteSettingInt(QStringLiteral("PreViewZoom"), m_engine->Zoom());
    SaveWindowPlacement(this, WindowKey);
}

void TPrintForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TPrintForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ResetView(); // keeps the sheet centred in the new width
}

void ShowPreview()
{
    if (!PrintForm) {
        // The constructor itself assigns PrintForm, as no engine is passed and none is set yet;
        // the last line relies on that.
        auto *form = new TPrintForm;
        // Made on demand, it goes with the program's last window.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, [form] { delete form; });
    }
    showPreviewOf(PrintForm);
}
