#pragma once
// Answers the modal windows that the code under test opens (the error window, yes/no
// questions): every new modal window is handed once to the handler, from inside its own
// event loop. A window the handler leaves open is closed with result -77 and counted, so a
// broken window cannot hang the test.
// Error windows are known by their object names, so that tests of the layers below the
// windows can use it without linking them.
#include "failurerecorder.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

inline bool IsErrorForm(const QWidget *w)
{
    return w && w->objectName() == QLatin1String("ErrorForm");
}

inline SeenError ReadErrorForm(const QWidget *f)
{
    auto label = [f](const char *name) {
        const QLabel *l = f->findChild<QLabel *>(QLatin1String(name));
        return l ? l->text() : QString();
    };
    return {f->windowTitle(), label("Label1"), label("Label2"), {label("Panel0"), label("Panel1"), label("Panel2")}};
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
        if (!IsErrorForm(w))
            return;
        if (auto *ok = w->findChild<QPushButton *>(QStringLiteral("BitBtn1")))
            QTest::mouseClick(ok, Qt::LeftButton);
    }

private:
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == m_last)
            return;
        m_last = w;
        if (IsErrorForm(w)) {
            errors << ReadErrorForm(w);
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
