#pragma once
// Answers the modal windows a call opens, so that tests can run code that asks or warns.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace modalwatch {

// While alive, every modal window that appears is handed to `answer` (which must close
// it), after its visible texts are collected in `texts` and its title in `titles`.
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
