#pragma once
// The print preview "Forhåndsvisning": one sheet on which the engine's page routine is drawn
// on every repaint, with a popup menu to refresh, print, zoom and turn the sheet. A left
// click goes to the engine's click routine.
#include <QWidget>

class PrintEngine;
class QAction;
class QMenu;
class QPainter;
class QPrintDialog;
class QScrollArea;
class TPaintBox;

class TPrintForm : public QWidget
{
    Q_OBJECT
public:
    // The program's preview works on the program's engine; the preview of another engine
    // is for tests.
    explicit TPrintForm(PrintEngine *engine = nullptr, QWidget *parent = nullptr);
    ~TPrintForm() override;

    PrintEngine &Engine() const { return *m_engine; }

    TPaintBox *PaintBox = nullptr;
    QPrintDialog *PrintDialog = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Oppdater1 = nullptr;
    QAction *Utskrift1 = nullptr;
    QAction *N1 = nullptr;
    QMenu *Zoom1 = nullptr;
    QAction *Zoomin1 = nullptr;
    QAction *Zoomut1 = nullptr;
    QAction *Helsiden1 = nullptr;
    QAction *Sidebredde1 = nullptr;
    QAction *Roter1 = nullptr;

public slots:
    void ResetView();
    void PaintBoxPaint(QPainter &painter);
    void PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void FormCreate();
    void Oppdater1Click();
    void Utskrift1Click();
    void Zoomin1Click();
    void Zoomut1Click();
    void Helsiden1Click();
    void Sidebredde1Click();
    void Roter1Click();
    void FormShow();
    void FormDestroy();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize screenSize() const;

    PrintEngine *m_engine;
    QScrollArea *m_client = nullptr;
    QWidget *m_sheetHolder = nullptr;
};

// The preview made at start-up; ShowPreview makes it when there is none yet.
extern TPrintForm *PrintForm;

// Shows the program's engine's document in the preview (not modal).
void ShowPreview();
