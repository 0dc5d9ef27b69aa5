/*
 * Shows one file transfer and keeps its window alive while the network steps run on other threads.
 * HentFil and SendFil mark the window busy, show it and call the transfer function with two
 * things: the window as observer, and a runner that puts each step on a worker thread while a
 * local event loop turns. Progress from the worker passes through atomics and a queued call, so
 * that the widgets are touched only on their own thread.
 */
#include "tftpform.h"

#include "waitcursor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>

#include <limits>

TFTPform::TFTPform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FTPform"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    setFixedSize(225, 102);

    ftpfil = new QLabel(this);
    ftpfil->setObjectName(QStringLiteral("ftpfil"));
    ftpfil->setAlignment(Qt::AlignCenter);
    ftpfil->setGeometry(8, 8, 201, 17);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 32, 201, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    Panel0 = new QLabel(QStringLiteral("0"), StatusBar1);
    Panel0->setObjectName(QStringLiteral("Panel0"));
    Panel0->setFixedWidth(60);
    Panel0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel1 = new QLabel(QStringLiteral("Klar"), StatusBar1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumWidth(50);
    StatusBar1->addWidget(Panel0);
    StatusBar1->addWidget(Panel1, 1);
    StatusBar1->setGeometry(0, 102 - 22, 225, 22);
}

void TFTPform::FormShow()
{
    setWindowTitle(FtpConnectionValues().server);
    ftpfil->clear();
}

void TFTPform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for instance on restoring a minimised window;
    // running FormShow then would wipe the file name in mid-transfer.
    if (!event->spontaneous())
        FormShow();
}

void TFTPform::closeEvent(QCloseEvent *event)
{
    // The transfer cannot be left half-way; the window goes when it ends.
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TFTPform::IdFTP1Connected()
{
    Panel1->setText(QStringLiteral("Tilkoblet"));
    Panel1->repaint();
}

void TFTPform::IdFTP1Disconnected()
{
    Panel1->setText(QStringLiteral("Frakoblet"));
    Panel1->repaint();
}

void TFTPform::IdFTP1WorkBegin(bool reading)
{
    Panel1->setText(reading ? QStringLiteral("Laster ned data") : QStringLiteral("Laster opp data"));
    Panel1->repaint();
}

void TFTPform::IdFTP1Work(qint64 count)
{
    // The bar counts in kilobytes past its int range; the panel says the bytes.
    const int shift = ProgressBar1->property("rkShift").toInt();
    ProgressBar1->setValue(int(std::min<qint64>(count >> shift, ProgressBar1->maximum())));
    Panel0->setText(QString::number(count));
    ProgressBar1->repaint();
    Panel0->repaint();
}

void TFTPform::Work(qint64 bytes)
{
    if (QThread::currentThread() == thread()) {
        IdFTP1Work(bytes);
        return;
    }
    // From the transfer's thread: the window shows the latest count at its next turn.
    m_bytes = bytes;
    // At most one update is waiting at a time: the exchange answers true while one is queued, and
    // that one will pick up the newer count.
    if (!m_workPosted.exchange(true))
        QMetaObject::invokeMethod(this, [this] {
            // The flag is cleared before the count is read. The other way round, a count stored
            // between the two would post nothing and go unshown.
            m_workPosted = false;
            IdFTP1Work(m_bytes);
        }, Qt::QueuedConnection);
}

void TFTPform::SizeKnown(qint64 size)
{
    int shift = 0;
    // The bar takes an int, so large sizes are scaled down by 1024 until they fit: 5368709120
    // bytes exceed 2147483647, and a shift of 10 gives 5242880. A size of 0 gets the maximum 1, as
    // a range of 0 to 0 would make the bar a busy indicator.
    while ((size >> shift) > std::numeric_limits<int>::max())
        shift += 10;
    ProgressBar1->setProperty("rkShift", shift);
    ProgressBar1->setMaximum(int(std::max<qint64>(size >> shift, 1)));
    ProgressBar1->setValue(0);
}

void TFTPform::Repaint()
{
    setWindowTitle(FtpConnectionValues().server);
    repaint();
}

void TFTPform::runOffThread(const std::function<void()> &step)
{
    QEventLoop loop;
    QThread *worker = QThread::create(step);
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Paints, timers and the transfer's progress go on; the user's input waits.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal is sent just before the thread really ends, and a QThread must not be
    // deleted while it still runs.
    worker->wait();
    delete worker;
    // The last count the transfer reported.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TFTPform::begin(const QString &path)
{
    // Shown before the name is set, because showing runs FormShow, which clears the label.
    show();
    // Either slash ends the folder part. With neither, both searches give -1 and the whole text is
    // shown.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    ftpfil->setText(path.mid(cut + 1));
    repaint();
}

int TFTPform::HentFil(const QString &path)
{
    WaitCursor wait;
    m_busy = true;
    begin(path);
    const int error = FtpDownload(path, this, [this](const std::function<void()> &step) { runOffThread(step); });
    // Cleared before close, since closeEvent refuses to close a busy window.
    m_busy = false;
    close();
    return error;
}

int TFTPform::SendFil(const QString &path)
{
    WaitCursor wait;
    m_busy = true;
    begin(path);
    const int error = FtpUpload(path, this, [this](const std::function<void()> &step) { runOffThread(step); });
    m_busy = false;
    close();
    return error;
}
