#pragma once
// The progress window of one long operation: a step text and a bar from 0 to 100. It has no
// buttons; Esc without Shift, Ctrl or Alt asks the running operation to stop, and the
// operation closes the window itself.
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

class TVisProsessForm : public QWidget
{
    Q_OBJECT
public:
    explicit TVisProsessForm(QWidget *owner = nullptr);

    QLabel *VisLabel = nullptr;
    QProgressBar *Shape = nullptr;

    // Esc has been pressed since the window opened.
    bool isAborted() const { return m_aborted; }

    // Inside the window's own key handling (where it must not be deleted at once).
    bool isHandlingKey() const { return m_handlingKey; }

    // Whether a key press asks the operation to stop: Esc with no Shift, Ctrl or Alt.
    static bool isAbortKey(int key, Qt::KeyboardModifiers modifiers);

    // Delivers the events waiting for this window (Esc above all) while the operation keeps
    // the event loop from running. Input for other windows is dropped meanwhile.
    void deliverPendingEvents();

signals:
    void aborted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_aborted = false;
    bool m_handlingKey = false;
};

// The open progress window, null when none is open.
extern QPointer<TVisProsessForm> VisProsessForm;
