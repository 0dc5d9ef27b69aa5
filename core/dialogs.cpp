#include "dialogs.h"

#include "log.h"
#include "msgformlayout.h"
#include "settings.h"
#include "tinputform.h"
#include "tjaneiform.h"
#include "tmsgform.h"
#include "tslettedialog.h"
#include "tvisprosessform.h"
#include "waitcursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <memory>

QString LastInputText;

namespace {

constexpr int MaxText = 255;

QString cut(const QString &text)
{
    return text.left(MaxText);
}

// The window a new dialog belongs to: the one the user works in.
QWidget *currentOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

bool g_progressAborted = false;

void applyButtons(TMsgForm *f, const MsgFormLayout &l)
{
    f->OkKnapp->move(l.okLeft, f->OkKnapp->y());
    f->JaKnapp->move(l.jaLeft, f->JaKnapp->y());
    f->NeiKnapp->move(l.neiLeft, f->NeiKnapp->y());
}

// Shows a window that the caller paints into without returning to the event loop: it has
// to be on the screen once before its repaints can show. Input waits for the event loop.
void exposeNow(QWidget *w)
{
    QWindow *handle = w->windowHandle();
    if (handle && !handle->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                        | QEventLoop::ExcludeSocketNotifiers);
}

} // namespace

bool ShowMessageWindow(const QString &heading, const QString &line2, const QString &line3, int mode)
{
    const QString h = cut(heading), l2 = cut(line2), l3 = cut(line3);
    TMsgForm *f = MsgFormInstance();
    // A message raised while the window is already up (from a handler that runs during
    // another message) gets a window of its own, so that neither loses its text or answer.
    std::unique_ptr<TMsgForm> extra;
    if (f->isVisible()) {
        extra = std::make_unique<TMsgForm>();
        f = extra.get();
    }

    f->setWindowTitle(MsgFormCaption(mode, f->windowTitle()));
    if (QWidget *focused = f->focusWidget())
        focused->clearFocus();
    f->JaKnapp->setText(QStringLiteral("Ja"));
    f->NeiKnapp->setText(QStringLiteral("Nei"));

    f->FeilMsg->setVisible(true);
    f->Msg1->setVisible(true);
    f->FeilMsg->setText(h);
    f->Msg1->setText(l2);
    f->Msg2->setText(l3);
    f->setUpperCase(false);
    if (mode == MsgInput)
        f->LetStr->setText(l3);
    for (QLabel *label : {f->FeilMsg, f->Msg1, f->Msg2})
        TMsgForm::autoSizeLabel(label);

    const MsgFormLayout l = ComputeMsgFormLayout(f->FeilMsg->width(), f->Msg1->width(),
                                                 f->Msg2->width(), mode, f->OkKnapp->width());
    f->FeilMsg->move(l.feilMsgLeft, f->FeilMsg->y());
    f->Msg1->move(l.msg1Left, f->Msg1->y());
    f->Msg2->move(l.msg2Left, f->Msg2->y());
    f->Msg2->setVisible(l.msg2Visible);
    applyButtons(f, l);
    f->JaKnapp->setVisible(l.jaNeiVisible);
    f->NeiKnapp->setVisible(l.jaNeiVisible);
    f->OkKnapp->setVisible(l.okVisible);
    f->LetStr->setVisible(l.letStrVisible);
    f->LetLabel->setVisible(false);
    f->Hurtig->setVisible(false);
    f->FraStart->setVisible(false);
    f->LetStr->setGeometry(f->LetStr->x(), l.letStrTop, l.letStrWidth, f->LetStr->height());
    f->setWindowWidth(l.windowWidth);
    f->JaKnapp->setDefault(l.jaNeiVisible);
    f->OkKnapp->setDefault(l.okVisible);

    const bool result = f->exec() == QDialog::Accepted;
    if (mode == MsgInput)
        LastInputText = cut(f->LetStr->text());
    f->hide();

    if (mode == MsgError)
        WriteLog(QStringLiteral("FEILMELDING (") + ReadSetting(QStringLiteral("Brukernavn"))
                 + QStringLiteral("): ") + h + QLatin1Char(' ') + l2 + QLatin1Char(' ') + l3);
    return result;
}

bool SearchDialog(bool continueSearch)
{
    TMsgForm *f = MsgFormInstance();

    f->LetStr->setGeometry(f->LetStr->x(), 24, 177, f->LetStr->height());
    f->setUpperCase(true);
    f->FeilMsg->setText(QStringLiteral("*"));
    f->Msg1->clear();
    f->Msg2->clear();
    f->setWindowTitle(QStringLiteral("Søk etter...."));
    f->JaKnapp->setText(QStringLiteral("Søk"));
    f->NeiKnapp->setText(QStringLiteral("Avbryt"));

    for (QLabel *label : {f->FeilMsg, f->Msg1, f->Msg2})
        label->setVisible(false);
    MsgFormLayout l;
    // 202 pixels, unless the system's font needs more for "Søk fra start" to show whole.
    l.windowWidth = qMax(MsgFormBaseWidth, f->FraStart->geometry().right() + 1 + 8);
    PlaceMsgFormButtons(l, f->OkKnapp->width());
    applyButtons(f, l);
    f->JaKnapp->setVisible(true);
    f->NeiKnapp->setVisible(true);
    f->OkKnapp->setVisible(false);
    for (QWidget *w : {static_cast<QWidget *>(f->LetStr), static_cast<QWidget *>(f->LetLabel),
                       static_cast<QWidget *>(f->Hurtig), static_cast<QWidget *>(f->FraStart)})
        w->setVisible(true);
    f->setWindowWidth(l.windowWidth);
    f->JaKnapp->setDefault(true);
    f->OkKnapp->setDefault(false);

    if (continueSearch) {
        f->FraStart->setChecked(false);
        return true;
    }
    const bool result = f->exec() == QDialog::Accepted;
    f->hide();
    return result;
}

bool AskYesNo(const QString &question)
{
    QPointer<TSlettedialog> d = new TSlettedialog(currentOwner());
    d->Label1->setText(cut(question));
    const bool result = d->exec() == QDialog::Accepted;
    delete d; // null when the owner went away meanwhile and took it along
    return result;
}

bool AskJaNei(const QString &question, bool defaultAnswer)
{
    QPointer<TJaNeiForm> f;
    {
        WaitCursor wait;
        f = new TJaNeiForm(currentOwner());
        f->Svar = defaultAnswer;
        f->setQuestion(cut(question));
    }

    f->exec();
    const bool answer = f ? f->Svar : defaultAnswer;
    delete f;
    return answer;
}

void ShowProgress(const QString &caption)
{
    delete VisProsessForm; // one operation at a time; a window left open goes
    g_progressAborted = false;
    auto *f = new TVisProsessForm(currentOwner());
    VisProsessForm = f;
    QObject::connect(f, &TVisProsessForm::aborted, f, [] { g_progressAborted = true; });
    f->Shape->setValue(0);
    f->setWindowTitle(cut(caption));
    f->show();
    f->raise();
    f->activateWindow(); // Esc goes to the active window
    exposeNow(f);
}

void SetProgressText(const QString &text)
{
    if (!VisProsessForm)
        return;
    VisProsessForm->VisLabel->setText(cut(text));
    exposeNow(VisProsessForm);
    if (VisProsessForm)
        VisProsessForm->VisLabel->repaint();
}

void SetProgressPosition(int position)
{
    if (!VisProsessForm)
        return;
    VisProsessForm->Shape->setValue(qBound(0, position, 100));
    VisProsessForm->Shape->repaint();
}

void CloseProgress()
{
    TVisProsessForm *f = VisProsessForm;
    if (!f)
        return;
    VisProsessForm = nullptr;
    // An operation may close the window from a slot of its aborted() signal, that is from
    // inside the window's own key handling; it goes once that is over.
    if (f->isHandlingKey()) {
        f->hide();
        f->deleteLater();
    } else {
        delete f;
    }
}

bool ProgressAborted()
{
    if (VisProsessForm)
        VisProsessForm->deliverPendingEvents();
    return g_progressAborted;
}

bool ShowInputWindow(const QString &prompt, QString &text)
{
    QPointer<TInputForm> f = InputForm;
    const bool own = !f;
    if (own)
        f = new TInputForm(currentOwner());
    f->Label1->setText(cut(prompt));
    f->Edit1->setText(cut(text));
    const bool ok = f->exec() == QDialog::Accepted;
    if (ok && f)
        text = f->Edit1->text();
    if (own)
        delete f;
    else if (f)
        f->hide();
    return ok;
}
