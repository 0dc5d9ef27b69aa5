// The record window's deadline, files and history driven as a user would: files dropped on the
// window with real drag events, opened from a private copy, saved through the file dialog and
// deleted after the question; a file over the limit told and not stored; a status change
// through the status box in the history; a deadline typed before the complaint's date refused.
#include "attachmentstore.h"
#include "complainthistory.h"
#include "complaintsidetables.h"
#include "complaintwindowtest.h"
#include "dbengine.h"
#include "settings.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "trekldata.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QMessageBox>
#include <QtTest>

#include <memory>

class SporingPanelTest : public ComplaintWindowTest {
    Q_OBJECT

    std::unique_ptr<Trekldata> m_form;
    QTemporaryDir m_files;

    TSporingPanel &panel() { return *m_form->SporingPanel; }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    static QByteArray png()
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        return bytes;
    }

    // Drags the files over the widget and drops them there, as the window system delivers it.
    bool drop(QWidget *target, const QStringList &paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    QStringList listed()
    {
        QStringList names;
        for (int i = 0; i < panel().VedleggListe->topLevelItemCount(); ++i)
            names << panel().VedleggListe->topLevelItem(i)->text(0);
        return names;
    }
    void select(int row)
    {
        QTreeWidget *list = panel().VedleggListe;
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(list->currentItem(), list->topLevelItem(row));
    }
    void typeDeadline(const QString &text)
    {
        QLineEdit *e = panel().eFrist;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QList<HistoryEntry> history(int id)
    {
        QList<HistoryEntry> h;
        ComplaintHistory::Read(*m_engine, id, h);
        return h;
    }

private slots:
    void initTestCase()
    {
        startProgram();
        QVERIFY(m_files.isValid());
    }
    void cleanupTestCase() { stopProgram(); }

    void init()
    {
        openRegister();
        put(rekl().Def(), {{"id", 1}, {"aktiv", 1}, {"varseldato", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}});
        put(rekl().Def(), {{"id", 2}, {"aktiv", 3}, {"varseldato", QDateTime(QDate(2026, 3, 5), QTime(0, 0))}});
        QVERIFY(TableOpen(rekl()));
        QVERIFY(rekl().SetFiltered(false));
        QVERIFY(rekl().SetIndexName("id"));
        QVERIFY(rekl().First());
        m_form = std::make_unique<Trekldata>(nullptr, m_df.get());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QTRY_COMPARE(panel().Complaint(), 1);
    }

    void cleanup()
    {
        const QStringList modals = takeModals();
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join("\n")));
        m_form.reset();
        closeRegister();
    }

    void droppedFilesAreAddedOpenedSavedAndDeleted()
    {
        const QByteArray photo = png();
        const QByteArray letter = "Kunden skriver: delen var sprukket ved levering.";
        // Dropped on a memo: the files are added, the memo's text stays as it was.
        QVERIFY(drop(m_form->BeskrivelseMemo, {file("skade.png", photo), file("brev.txt", letter)}));
        QCOMPARE(listed(), (QStringList{"skade.png", "brev.txt"}));
        QCOMPARE(m_form->BeskrivelseMemo->toPlainText(), QString());
        QCOMPARE(panel().VedleggListe->iconSize(), QSize(40, 40));
        const QImage thumb = panel().VedleggListe->topLevelItem(0)->icon(0).pixmap(64, 64).toImage();
        QCOMPARE(thumb.pixelColor(thumb.width() / 2, thumb.height() / 2), QColor(Qt::darkRed));
        QCOMPARE(panel().VedleggListe->topLevelItem(1)->text(1), QString("%1 B").arg(letter.size()));
        QCOMPARE(panel().VedleggListe->topLevelItem(0)->text(2), "TESTER " + QDate::currentDate().toString("dd.MM.yy"));
        QCOMPARE(rekl().State(), TableState::Browse);

        // Another complaint shows its own files: none. Back again, both.
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbNext), Qt::LeftButton);
        QTRY_COMPARE(panel().Complaint(), 2);
        QCOMPARE(listed(), QStringList());
        QVERIFY(!panel().AapneKnapp->isEnabled());
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbPrior), Qt::LeftButton);
        QTRY_COMPARE(listed(), (QStringList{"skade.png", "brev.txt"}));

        // Opened from a copy only this user can read, by a double-click too.
        QStringList opened;
        panel().OpenWith = [&](const QString &path) {
            opened << path;
            return true;
        };
        select(1);
        QTest::mouseClick(panel().AapneKnapp, Qt::LeftButton);
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(opened[0].startsWith(panel().CopyFolder() + "/"));
        QVERIFY(opened[0].endsWith("/brev.txt"));
        QFile copy(opened[0]);
        QCOMPARE(copy.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), letter);
        QCOMPARE(QFileInfo(panel().CopyFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        const QTreeWidget *list = panel().VedleggListe;
        const QPoint first = list->visualItemRect(list->topLevelItem(0)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        QTRY_COMPARE(opened.size(), 2);
        QFile image(opened[1]);
        QVERIFY(image.open(QIODevice::ReadOnly));
        QCOMPARE(image.readAll(), photo);

        // Saved elsewhere through the file dialog.
        const QString saveAs = m_files.filePath("lagret.png");
        // Asked again at every turn of the guard until the dialog closes: while the dialog's
        // folder is still being read in the background, it may put its own name back in the
        // name field and refuse the first accept. Accepted from the event loop, not from inside
        // the guard's timer, so that a box it raises is met by the guard too.
        m_onModal = [&](QWidget *w) {
            // When that name (the dropped file's own, which exists beside it) was accepted,
            // the dialog asks before replacing it: "No" keeps the dialog for the next turn.
            if (auto *box = qobject_cast<QMessageBox *>(w); box && qobject_cast<QFileDialog *>(box->parentWidget())) {
                if (QAbstractButton *no = box->button(QMessageBox::No))
                    QMetaObject::invokeMethod(no, "click", Qt::QueuedConnection);
                return true;
            }
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog)
                return false;
            dialog->selectFile(saveAs);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        };
        select(0);
        QTest::mouseClick(panel().LagreKnapp, Qt::LeftButton);
        QFile saved(saveAs);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), photo);

        // Deleted after the delete question; answered "Avbryt" first, nothing goes.
        bool answer = false;
        m_onModal = [&](QWidget *w) {
            for (QPushButton *b : w->findChildren<QPushButton *>())
                if (b->text() == (answer ? "O&k" : "&Avbryt")) {
                    b->click();
                    return true;
                }
            return false;
        };
        select(0);
        QTest::mouseClick(panel().SlettKnapp, Qt::LeftButton);
        QCOMPARE(listed(), (QStringList{"skade.png", "brev.txt"}));
        answer = true;
        select(0);
        QTest::mouseClick(panel().SlettKnapp, Qt::LeftButton);
        QCOMPARE(listed(), QStringList{"brev.txt"});
        QList<AttachmentInfo> stored;
        QVERIFY(AttachmentStore(*m_engine).List(1, stored));
        QCOMPARE(stored.size(), 1);
    }

    void aFileOverTheLimitIsToldAndNotStored()
    {
        WriteSetting(VedleggMaksKey, "0.001"); // 1048 bytes
        QVERIFY(drop(m_form->eDato, {file("stor.pdf", QByteArray(5000, 'x')), file("liten.pdf", QByteArray(100, 'y')),
                                     m_files.filePath("borte.pdf")}));
        const QStringList modals = takeModals();
        QCOMPARE(modals.size(), 2);
        QVERIFY2(modals[0].contains("stor.pdf er 4.9 kB, større enn grensen for vedlegg på 1.0 kB"), qPrintable(modals[0]));
        QVERIFY2(modals[1].contains("borte.pdf finnes ikke"), qPrintable(modals[1]));
        QCOMPARE(listed(), QStringList{"liten.pdf"});
        WriteSetting(VedleggMaksKey, "");
    }

    void theHistoryShowsAStatusChangeThroughTheStatusBox()
    {
        QComboBox *box = m_form->StatusBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *view = box->view();
        QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([view] { return !view->isVisible(); }));
        QTest::mouseClick(m_form->DBNavigator1->Button(DBNavigator::nbPost), Qt::LeftButton);
        QCOMPARE(inDb(1, "aktiv").toInt(), 3);

        QTreeWidget *h = panel().HistorikkListe;
        QTRY_COMPARE(h->topLevelItemCount(), 1);
        const QTreeWidgetItem *top = h->topLevelItem(0);
        QCOMPARE(top->text(1), "TESTER");
        QCOMPARE(top->text(2), "Status");
        QCOMPARE(top->text(3), "Registrert → Under behandling");
        QVERIFY(top->font(2).bold());
        QCOMPARE(top->foreground(2).color(), QColor(0, 128, 0));
        // Nothing in the window edits the history.
        QCOMPARE(h->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!(top->flags() & Qt::ItemIsEditable));
    }

    void aDeadlineBeforeTheComplaintsDateIsRefused()
    {
        QVERIFY(panel().eFrist->isEnabled());
        typeDeadline("01.03.2026");
        const QStringList modals = takeModals();
        QCOMPARE(modals.size(), 1);
        QVERIFY2(modals[0].contains("Fristen 01.03.2026 er før avviket ble meldt (02.03.2026)"), qPrintable(modals[0]));
        QCOMPARE(panel().eFrist->text(), QString());
        QVERIFY(history(1).isEmpty());

        typeDeadline("20.3.2026");
        QTRY_COMPARE(panel().eFrist->text(), "20.03.2026");
        QCOMPARE(df().ReklamasjonTablefrist->Value().toDate(), QDate(2026, 3, 20));
        const QList<HistoryEntry> h = history(1);
        QCOMPARE(h.size(), 1);
        QCOMPARE(h[0].field, "frist");
        QCOMPARE(h[0].newValue, "20.03.2026");
        QCOMPARE(panel().HistorikkListe->topLevelItemCount(), 1);
        QCOMPARE(takeModals(), QStringList());
    }

private:
    TDataFiler &df() { return *m_df; }
};

QTEST_MAIN(SporingPanelTest)
#include "wtest_sporingpanel.moc"
