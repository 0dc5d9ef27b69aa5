// Qt's own dialogs, as the program uses them, speak Norwegian Bokmål once the program has
// installed Qt's translations at start: the save dialog with its overwrite question, the
// print dialog with its page set-up, the print preview, the buttons of a question box and
// the context menus of the text fields.
// The system's Nynorsk stays installed beneath for the texts the program's Bokmål lacks.
#include "qttranslations.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

// The modal window that came up over `over`, once it is there.
QWidget *waitForModal(QWidget *over)
{
    QWidget *modal = nullptr;
    // The check reads the active modal window afresh on each pass while events run. Neither no
    // modal window nor `over` itself counts, so when `over` is modal too the wait goes on until a
    // second window stands above it.
    const bool up = QTest::qWaitFor([&] {
        modal = QApplication::activeModalWidget();
        return modal && modal != over;
    }, 5000);
    // After a timeout `modal` may still point at `over`, so the result is null rather than the
    // wrong window. Callers test for that before they touch it.
    return up ? modal : nullptr;
}

// The text is taken by value because remove() changes it in place. Every ampersand goes, so a
// mnemonic such as "&Lagre" compares as "Lagre"; a doubled one would vanish as well.
QString plain(QString text)
{
    return text.remove('&');
}

QStringList buttonTexts(QWidget *w)
{
    QStringList texts;
    // The search goes through all levels below `w`, so a button box and a whole dialog both work.
    // Hidden buttons are left out: only what the user can see is compared.
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isVisible())
            texts << plain(b->text());
    return texts;
}

QString labelText(QWidget *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
    // A label that isn't there gives a marker such as "<no fileTypeLabel>", so the comparison
    // fails with the missing name in its message instead of crashing on a null pointer.
    return label ? plain(label->text()) : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The entries of the context menu a right-click on `w` opens.
QStringList contextMenuOf(QWidget *w)
{
    QStringList entries;
    // Kept apart from `entries`, so that a menu without entries is not mistaken for no menu at
    // all.
    bool shown = false;
    // Queued before the event is sent: a field that runs its menu in a nested event loop does not
    // return from sendEvent() until the menu closes, so only a timer firing inside that loop can
    // read it.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000))
            return;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = true;
            // Separators and hidden actions are skipped. A menu text may carry its shortcut after
            // a tab, so "Angre\tCtrl+Z" is cut to "Angre".
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isVisible())
                    entries << plain(a->text()).section('\t', 0, 0);
            // Read first, then close: a field may delete its menu on closing, and closing is what
            // lets a nested menu loop end and sendEvent() return.
            menu->close();
        }
    });
    const QPoint at = w->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &click);
    // Some fields open their menu without waiting for it to close.
    if (!QTest::qWaitFor([&] { return shown; }, 5000))
        entries << QStringLiteral("<no menu>");
    return entries;
}

} // namespace

// The slots share only the translators that initTestCase() installs in the application; each
// builds its own widgets. A dialog that blocks in its own event loop is handled by a zero timer
// set before the click or key that opens it: the timer fires inside that loop, copies the texts
// out and closes the window, and the checks follow once the click returns.
class QtTranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so no text is compared
    // without the translations in place.
    void initTestCase()
    {
        const QStringList files = InstallQtTranslations();
        const QString ours = QStringLiteral(":/translations/qtbase_nb.qm");
        QVERIFY2(files.contains(ours), qPrintable(files.join('|')));
        // QFileInfo also resolves ":/" paths, so the same check covers files on disk and those
        // built into the program.
        for (const QString &file : files)
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        // Qt's Nynorsk, where the system has it, lies beneath ours.
        const QString nynorsk = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath("qtbase_nn.qm");
        // Qt asks the translator installed last first, so a lower index means beneath. The test
        // for >= 0 is needed because indexOf() gives -1 for a missing file, which would pass as
        // lower than any index.
        if (QFileInfo(nynorsk).isFile())
            QVERIFY2(files.indexOf(nynorsk) >= 0 && files.indexOf(nynorsk) < files.indexOf(ours), qPrintable(files.join('|')));
        // Installed once: a second call adds nothing.
        QCOMPARE(InstallQtTranslations(), files);
    }

    void saveDialogAndItsOverwriteQuestion()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString existing = folder.filePath("eksport.txt");
        // An empty file is enough, as the question depends only on the name being taken. The
        // temporary folder removes it at the end.
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        // The caption is left empty so that the title checked below is the one Qt supplies for a
        // save dialog.
        QFileDialog dialog(nullptr, QString(), folder.path());
        // The labels and the name field are found by the object names in Qt's own dialog; a native
        // one would have no such children.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Lagre som"));
        QCOMPARE(labelText(&dialog, "fileNameLabel"), QStringLiteral("Filnavn:"));
        QCOMPARE(labelText(&dialog, "fileTypeLabel"), QStringLiteral("Filtype:"));
        QCOMPARE(labelText(&dialog, "lookInLabel"), QStringLiteral("Søk i:"));
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        const QStringList buttons = buttonTexts(box);
        QVERIFY2(buttons.contains("Lagre") && buttons.contains("Avbryt"), qPrintable(buttons.join('|')));

        // An existing name: Qt asks before it overwrites.
        auto *name = dialog.findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, "eksport.txt");
        QString question;
        QStringList answers;
        // Return opens the question in a nested loop, so the answer has to be queued beforehand.
        // Rejecting it declines the overwrite and leaves the save dialog open, which is why that
        // is rejected separately at the end.
        QTimer::singleShot(0, [&] {
            if (auto *ask = qobject_cast<QMessageBox *>(waitForModal(&dialog))) {
                question = ask->text();
                answers = buttonTexts(ask);
                ask->reject();
            }
        });
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(question, QStringLiteral("eksport.txt finnes allerede.\nVil du erstatte den?"));
        QVERIFY2(answers.contains("Ja") && answers.contains("Nei"), qPrintable(answers.join('|')));
        dialog.reject();
    }

    void printDialog()
    {
        // Declared before the dialog so that it is destroyed after it; the dialog keeps a pointer
        // to the printer.
        QPrinter printer;
        QPrintDialog dialog(&printer);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Skriv ut"));
        const QStringList buttons = buttonTexts(&dialog);
        QVERIFY2(buttons.contains("Skriv ut") && buttons.contains("Avbryt") && buttons.contains("Egenskaper")
                 && buttons.contains("Valg >>"), qPrintable(buttons.join('|')));
        QCOMPARE(labelText(&dialog, "label"), QStringLiteral("Navn:"));

        // The options open on a click and name their parts in Bokmål.
        QPushButton *options = nullptr;
        // The pointer is kept because the button's text changes on the click: a second search for
        // "Valg >>" would find nothing.
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (plain(b->text()) == "Valg >>")
                options = b;
        QVERIFY(options);
        QTest::mouseClick(options, Qt::LeftButton);
        QTRY_COMPARE(plain(options->text()), QStringLiteral("Valg <<"));
        // Group titles and tab titles go into one list, so the check does not depend on which kind
        // of widget holds a part. For a visible tab widget all its tabs count, not just the one in
        // front.
        QStringList parts;
        for (QGroupBox *g : dialog.findChildren<QGroupBox *>())
            if (g->isVisible())
                parts << g->title();
        for (QTabWidget *tabs : dialog.findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isVisible())
                    parts << plain(tabs->tabText(i));
        for (const char *part : {"Utskriftsområde", "Utskriftsinnstillinger", "Eksemplarer", "Valg"})
            QVERIFY2(parts.contains(part), qPrintable(parts.join('|')));

        // "Egenskaper" opens the page set-up.
        QPushButton *properties = nullptr;
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (plain(b->text()) == "Egenskaper")
                properties = b;
        QVERIFY(properties);
        QString title;
        QStringList texts;
        // Texts are gathered without a visibility test, so those on pages not in front are
        // included. QAbstractButton takes in radio buttons as well as push buttons.
        QTimer::singleShot(0, [&] {
            if (QWidget *setup = waitForModal(&dialog)) {
                title = setup->windowTitle();
                for (QLabel *l : setup->findChildren<QLabel *>())
                    texts << plain(l->text());
                for (QAbstractButton *b : setup->findChildren<QAbstractButton *>())
                    texts << plain(b->text());
                for (QGroupBox *g : setup->findChildren<QGroupBox *>())
                    texts << g->title();
                setup->close();
            }
        });
        QTest::mouseClick(properties, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Skriveregenskaper"));
        for (const char *text : {"Sidestørrelse:", "Retning", "Stående", "Liggende", "Marger", "Papir"})
            QVERIFY2(texts.contains(text), qPrintable(texts.join('|')));
        dialog.reject();
    }

    void printPreview()
    {
        QPrinter printer;
        QPrintPreviewDialog preview(&printer);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Forhåndsvisning"));
        QStringList actions;
        // Actions are found whether or not they are shown, by their text alone. Nothing draws into
        // the preview, so its pages play no part.
        for (QAction *a : preview.findChildren<QAction *>())
            actions << plain(a->text());
        for (const char *text : {"Skriv ut", "Sideoppsett", "Neste side", "Forrige side", "Tilpass til bredden", "Forstørr"})
            QVERIFY2(actions.contains(text), qPrintable(actions.join('|')));
        preview.reject();
    }

    void messageBoxButtons_data()
    {
        // The button travels as an int, which a test column can hold without further registration,
        // and is cast back in the test.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("ja") << int(QMessageBox::Yes) << "Ja";
        QTest::newRow("nei") << int(QMessageBox::No) << "Nei";
        QTest::newRow("ok") << int(QMessageBox::Ok) << "OK";
        QTest::newRow("avbryt") << int(QMessageBox::Cancel) << "Avbryt";
        QTest::newRow("lagre") << int(QMessageBox::Save) << "Lagre";
        QTest::newRow("lagre alle") << int(QMessageBox::SaveAll) << "Lagre alle";
        QTest::newRow("åpne") << int(QMessageBox::Open) << "Åpne";
        QTest::newRow("lukk") << int(QMessageBox::Close) << "Lukk";
        QTest::newRow("prøv igjen") << int(QMessageBox::Retry) << "Prøv igjen";
        QTest::newRow("ja til alle") << int(QMessageBox::YesToAll) << "Ja til alle";
        QTest::newRow("nei til alle") << int(QMessageBox::NoToAll) << "Nei til alle";
    }

    void messageBoxButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto which = QMessageBox::StandardButton(button);
        QMessageBox box(QMessageBox::Question, "Slett", "Slette posten?", which);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // button() gives null for a button the box doesn't have; here the box was built with
        // exactly this one.
        QCOMPARE(plain(box.button(which)->text()), text);
        box.reject();
    }

    void contextMenus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("entries");
        const QStringList editing = {"Angre", "Gjør om", "Klipp ut", "Kopier", "Lim inn", "Slett", "Merk alt"};
        QTest::newRow("line edit") << "QLineEdit" << editing;
        QTest::newRow("memo") << "QPlainTextEdit" << editing;
        QTest::newRow("rich text") << "QTextEdit" << editing;
        QTest::newRow("scroll bar") << "QScrollBar"
            << QStringList{"Rull hit", "Topp", "Bunn", "Side opp", "Side ned", "Rull opp", "Rull ned"};
    }

    // Text in the field and the clipboard, so that every entry is offered.
    void contextMenus()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, entries);
        QWidget window;
        // The field has two owners, the window as its parent and this pointer. The pointer is
        // declared after the window, so the field is deleted first, also when a check returns
        // early, and takes itself off the window's list of children. The other order would delete
        // it twice.
        std::unique_ptr<QWidget> w;
        if (field == "QLineEdit") {
            auto *e = new QLineEdit(&window);
            // Typing, unlike setting the text, leaves something to undo.
            QTest::keyClicks(e, "Reklamasjon");
            w.reset(e);
        } else if (field == "QPlainTextEdit") {
            auto *e = new QPlainTextEdit(&window);
            QTest::keyClicks(e, "Reklamasjon");
            w.reset(e);
        } else if (field == "QTextEdit") {
            auto *e = new QTextEdit(&window);
            QTest::keyClicks(e, "Reklamasjon");
            w.reset(e);
        } else {
            auto *bar = new QScrollBar(Qt::Vertical, &window);
            bar->setRange(0, 100);
            w.reset(bar);
        }
        w->resize(200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *target = w.get();
        // Both memo kinds are scroll areas, where the mouse hits the viewport and the area handles
        // the event from there. The line edit and the scroll bar take it themselves.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
            target = area->viewport();
        const QStringList shown = contextMenuOf(target);
        // Extra entries are accepted; only a missing one fails, and the message then lists what
        // the menu did offer.
        for (const QString &entry : entries)
            QVERIFY2(shown.contains(entry), qPrintable(entry + " not in " + shown.join('|')));
        w.reset();
    }

    // Menus name a shortcut's keys in Bokmål.
    void shortcutKeys()
    {
        // NativeText gives the translated key names; the portable form stays in English whatever
        // is installed.
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_Right).toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Pil høyre"));
        QCOMPARE(QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText), QStringLiteral("Mellomrom"));
    }

    // A text the program's Bokmål lacks comes from Qt's Nynorsk, not in English.
    void nynorskBeneath()
    {
        const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath("qtbase_nn.qm");
        QTranslator nynorsk;
        if (!nynorsk.load(file))
            QSKIP("the system has no Nynorsk translation of Qt");
        // Read straight from the file by a translator that is not installed, so the expected text
        // owes nothing to the lookup order under test.
        const QString expected = nynorsk.translate("QShortcut", "Volume Up");
        // translate() returns an empty string for a text it lacks, which would leave nothing to
        // compare with.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(QKeySequence(Qt::Key_VolumeUp).toString(QKeySequence::NativeText), expected);
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "wtest_qttranslations.moc"
