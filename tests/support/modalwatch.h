#pragma once
// Answers the modal windows that the code under test opens (the error window, yes/no
// questions): every new modal window is handed once to the handler, from inside its own
// event loop. A window the handler leaves open is closed with result -77 and counted, so a
// broken window cannot hang the test.
// Error windows are known by their object names, so that tests of the layers below the
// windows can use it without linking them.
#include "seenerror.h"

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
    QList<QStringList> seen;   // the texts of the visible labels of every window, in order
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
        QStringList texts;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisibleTo(w) && !l->text().isEmpty())
                texts << l->text();
        seen << texts;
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

// Hands the next modal window to `act` from inside its own event loop.
inline void whenModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start(10);
}

// A plainer watcher: while alive, every modal window that is up at a tick of its timer is
// handed to `answer` (which must close it), after its label texts are collected in `texts`
// and its title in `titles`.
namespace modalwatch {

class Watcher
{
public:
    explicit Watcher(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            titles << w->windowTitle();
            for (const QLabel *label : w->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            m_answer(w);
        });
        m_timer.start();
    }

    QStringList texts;
    QStringList titles;

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
};

// Closes the window as if Esc or the close box was used.
inline void reject(QWidget *w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
}

} // namespace modalwatch
