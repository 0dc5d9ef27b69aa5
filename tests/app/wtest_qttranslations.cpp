// Qt's own dialogs, as the program uses them, speak Norwegian once the program has
// installed Qt's translation at start: the save dialog with its overwrite question, the
// print dialog, and the buttons of a question box.
#include "qttranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The modal window that came up over `over`, once it is there.
QWidget *waitForModal(QWidget *over)
{
    QWidget *modal = nullptr;
    const bool up = QTest::qWaitFor([&] {
        modal = QApplication::activeModalWidget();
        return modal && modal != over;
    }, 5000);
    return up ? modal : nullptr;
}

QStringList buttonTexts(QWidget *w)
{
    QStringList texts;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isVisible())
            texts << b->text().remove('&');
    return texts;
}

} // namespace

class QtTranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString file = InstallQtTranslations();
        QVERIFY2(!file.isEmpty(), "no Norwegian translation of Qt is installed");
        QVERIFY(QFileInfo(file).isFile());
        // Installed once: a second call adds nothing.
        QCOMPARE(InstallQtTranslations(), file);
    }

    void saveDialogAndItsOverwriteQuestion()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString existing = folder.filePath("eksport.txt");
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QFileDialog dialog(nullptr, QString(), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(dialog.windowTitle().startsWith("Lagr"), qPrintable(dialog.windowTitle()));
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        const QStringList buttons = buttonTexts(box);
        QVERIFY2(buttons.contains("Avbryt"), qPrintable(buttons.join('|')));
        QVERIFY2(!buttons.contains("Save") && !buttons.contains("Cancel"), qPrintable(buttons.join('|')));

        // An existing name: Qt asks before it overwrites.
        auto *name = dialog.findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, "eksport.txt");
        QString question;
        QStringList answers;
        QTimer::singleShot(0, [&] {
            if (auto *ask = qobject_cast<QMessageBox *>(waitForModal(&dialog))) {
                question = ask->text();
                answers = buttonTexts(ask);
                ask->reject();
            }
        });
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY2(question.contains("eksport.txt") && !question.contains("already exists"), qPrintable(question));
        QVERIFY2(answers.contains("Ja") && answers.contains("Nei"), qPrintable(answers.join('|')));
        dialog.reject();
    }

    void printDialog()
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Skriv ut"));
        const QStringList buttons = buttonTexts(&dialog);
        QVERIFY2(buttons.contains("Skriv ut") && buttons.contains("Avbryt"), qPrintable(buttons.join('|')));
        dialog.reject();
    }

    void questionBoxButtons()
    {
        QMessageBox box(QMessageBox::Question, "Slett", "Slette posten?", QMessageBox::Yes | QMessageBox::No);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QStringLiteral("Nei"));
        box.reject();
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "wtest_qttranslations.moc"
