#pragma once
// Drives a modal dialog from inside its own event loop: once the dialog is up, `act` runs
// with it (inspect, click, type). If `act` leaves it open, the dialog is closed with an
// unusual result code and the failure recorded, so that a broken dialog cannot hang a test.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

struct DialogDriver
{
    bool ran = false;      // act ran with a modal dialog
    bool leftOpen = false; // act did not close it

    void whenModal(std::function<void(QWidget *)> act, int tries = 400)
    {
        auto *timer = new QTimer;
        timer->setInterval(5);
        auto left = std::make_shared<int>(tries);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act, left] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) {
                if (--*left <= 0) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
            timer->stop();
            timer->deleteLater();
            ran = true;
            act(w);
            if (QApplication::activeModalWidget() == w && w->isVisible()) {
                leftOpen = true;
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->done(-77);
                else
                    w->hide();
            }
        });
        timer->start();
    }
};
