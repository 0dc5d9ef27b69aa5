#pragma once
// Answers the modal windows that the code under test opens (the error window, yes/no
// questions): every new modal window is handed once to the handler, from inside its own
// event loop. A window the handler leaves open is closed with result -77 and counted, so a
// broken window cannot hang the test.
#include "terrorform.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// What an error window showed.
struct SeenError {
    QString caption, heading, second, panel[3];
    bool operator==(const SeenError &) const = default;
};

inline SeenError ReadErrorForm(const TErrorForm *f)
{
    return {f->windowTitle(), f->Label1->text(), f->Label2->text(),
            {f->PanelText(0), f->PanelText(1), f->PanelText(2)}};
}

class ModalWatch {
public:
    using Handler = std::function<void(QWidget *)>;

    // Without a handler, error windows are recorded and closed with their "O&k" button, and
    // any other modal window is left to the fallback (closed with -77 and counted).
    explicit ModalWatch(Handler handler = {}) : m_handler(std::move(handler))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
    }

    QList<SeenError> errors;   // error windows seen, in order
    int others = 0;            // other modal windows handed to the handler
    int leftOpen = 0;          // windows nobody closed

    static void ClickOk(QWidget *w)
    {
        if (auto *f = qobject_cast<TErrorForm *>(w))
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    }

private:
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == m_last)
            return;
        m_last = w;
        if (auto *f = qobject_cast<TErrorForm *>(w)) {
            errors << ReadErrorForm(f);
            if (m_handler)
                m_handler(w);
            else
                ClickOk(w);
        } else {
            ++others;
            if (m_handler)
                m_handler(w);
        }
        if (m_last && QApplication::activeModalWidget() == w && w->isVisible()) {
            ++leftOpen;
            if (auto *d = qobject_cast<QDialog *>(w))
                d->done(-77);
            else
                w->close();
        }
    }

    Handler m_handler;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};
