// The setup dialog driven with real keys and clicks: a full settings file read into the
// controls and written back unchanged by "O&k", the conversions of the fields, the printer
// boxes, the delete confirmation that stays on when its key is absent, the standard-text
// files, a text file or a settings file that cannot be written, the working-time question,
// "Hent", and the configuration sent to and fetched from a real FTP server.
#include "toppsettdialog.h"

#include "cp1252.h"
#include "datawindows.h"
#include "ftptransfer.h"
#include "modalwatch.h"
#include "printengine.h"
#include "printer.h"
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Creates the parent folders first, since the etc folder of a new temporary folder may not exist
// yet. A failed mkpath is not looked at by itself: the open then fails and the result is false, as
// it is after a short write.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A missing or unreadable file gives the same empty array as an empty file, so a test that must
// tell them apart also asks QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reduces four kinds of control to one string, so that the tables below can compare them all with
// plain text. The class of the control decides the form: a tick box gives "checked" or
// "unchecked", a spin box its number in digits. An unknown name or another kind of control gives
// "<no control>", which shows up in the failure message instead of a crash.
QString text(TOppsettDialog &d, const char *control)
{
    QWidget *w = d.Control(QLatin1String(control));
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked() ? "checked" : "unchecked";
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QString::number(s->value());
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return "<no control>";
}

// Goes through key events instead of setText, so that validators, masks and edit signals of the
// field take part. The old content is selected and deleted first; what remains is what the field
// accepted of the typed keys, which may differ from them: "1645" ends as "16:45" in a time field.
void type(TOppsettDialog &d, const char *control, const QString &typed)
{
    auto *e = qobject_cast<QLineEdit *>(d.Control(QLatin1String(control)));
    QVERIFY2(e, control);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, typed);
}

// Keeps a key that is missing apart from one stored with an empty value; ReadSetting alone would
// not show which it was.
QString stored(const QString &key)
{
    return SettingExists(key) ? ReadSetting(key) : QStringLiteral("<absent>");
}

} // namespace

// Each test calls start() to put a settings file in place, may add keys with WriteSetting, and
// then calls open(). The order matters, because the dialog fills its controls from the settings as
// they are when it opens.
class OppsettTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Must agree with the APPDATA folder set in init(): the expected folder values of the full
    // file are built from it.
    QString base() const { return m_dir->path() + "/appdata/Varnholt"; }

    // The full settings file of the fixture, its folders under this test's base folder.
    QByteArray fullFile() const
    {
        // Works on raw bytes, so the fixture's own encoding and line ends stay as they are; just
        // the @BASE@ marks are exchanged for this test's folder.
        QByteArray bytes = readFile(QStringLiteral(RK_FIXTURES) + "/VARNHOLT-full.INI");
        bytes.replace("@BASE@", QFile::encodeName(base()));
        return bytes;
    }

    // Brings the settings store to a known state. The store outlives a single test, so it is reset
    // before the new file is written, and the file has to be on disk before SettingsStartup looks
    // for it. The final comparison proves that the test works on the file in its temporary folder
    // and not on some other settings file of the machine.
    void start(const QByteArray &settings)
    {
        ResetSettingsStore();
        QVERIFY(writeFile(m_dir->path() + "/VARNHOLT.INI", settings));
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        QCOMPARE(SettingsFilePath(), m_dir->path() + "/VARNHOLT.INI");
    }

    // Key and mouse events need a window that is really on screen, so the dialog is handed out
    // after it is exposed. If that never happens the result is null, which is why callers check it
    // before use.
    std::unique_ptr<TOppsettDialog> open()
    {
        auto d = std::make_unique<TOppsettDialog>();
        d->show();
        if (!QTest::qWaitForWindowExposed(d.get()))
            return {};
        return d;
    }

private slots:
    void init()
    {
        // Runs before each test function. The folder, the current directory and APPDATA are
        // renewed together, so that neither settings nor text files of one test reach the next.
        InstallDataWindows();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir::setCurrent(m_dir->path());
        qputenv("APPDATA", (m_dir->path() + "/appdata").toLocal8Bit());
        // The print engine is one object for the whole run, and the orientation test leaves it
        // rotated; without this line the result of a later test would depend on the order.
        PrintEngine::instance().SetRotated(false);
    }

    // The round trip is checked in two halves: first that the controls show what the files hold,
    // then that saving without an edit gives back the same bytes. A conversion that is wrong in
    // both directions would pass the second half, but not the first.
    void fullFileIsReadAndWrittenBackUnchanged()
    {
        start(fullFile());
        // Asked after start(), as the folder is taken from the settings in use.
        const QString etc = EtcFolder();
        const QList<std::pair<QString, QByteArray>> texts = {
            {StandardTextsFile(), "Standard 1\r\nStandard 2\r\n"},
            {etc + "FIRMA.TXV", "Hentes på lager\r\n"},
            {etc + "FIRMA.TXP", "Tilbud i mai\r\nÆrlig talt\r\n"},
            {etc + "FIRMA.TXB", "Bygg\r\nElektro\r\nRør\r\n"},
            {etc + "FIRMA.TXL", "Posten\r\nHentes\r\n"},
        };
        // The literals are UTF-8 while the files on disk are in code page 1252, so "ø" in "Rør"
        // goes from two bytes to one. The files must exist before the dialog opens and reads them.
        for (const auto &[path, bytes] : texts)
            QVERIFY(writeFile(path, toCp1252(QString::fromUtf8(bytes))));
        auto d = open();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Oppsett Verkstua CS versjon 4.98-364 30.01.2011 (init 5.13)"));
        QCOMPARE(d->PageControl1->count(), 11);

        // Every kind of control shows its key.
        struct Shown {
            const char *control;
            QString value;
        } shown[] = {
            {"bNavn", "Myrvang Rør & Sønn AS"},
            {"eBruker", "KARI"},
            {"Timekonto5", "3005"},
            {"Timekonto9", "5900"},
            {"ArbeidStart", "07:30"},
            {"PauseTid3", "12:15"},
            {"PauseLengd2", "20"},
            {"SpinEditBorte", "40"},
            {"FakturaDager", "14 dager"},
            {"SporGebyr", "checked"},
            {"BrukListePrn", "unchecked"},
            {"Orientering", "checked"},
            {"FontHeader", "Verdana"},
            {"topp", "12"},
            {"hoyre", "0"},
            {"Giro", "-3"},
            {"AutoSec", "300"},
            {"SlettPost", "unchecked"},
            {"LagreNyPost", "checked"},
            {"aedit", "PersonalAlias"},
            {"dop", "unchecked"},
            {"aop", "checked"},
            {"ds", "checked"},
            {"Standard", "Verkstua2"},
            {"eConfigPassord", "hemmelig"},
            {"eConfigBruker", "checked"},
            {"MtoF", "checked"},
            {"eDokument", base() + "/data/docs/"},
            {"PDFmappe", base() + "/pdf/"},
            {"intranett", base() + "/intranett/index.htm"},
        };
        // The message carries both the control's name and the value found, since one line serves
        // the whole table.
        for (const Shown &s : shown)
            QVERIFY2(text(*d, s.control) == s.value, qPrintable(QString("%1: %2").arg(s.control, text(*d, s.control))));
        QVERIFY(d->Prosent->isChecked());
        QVERIFY(d->StandardSkriver->isChecked());
        // Index -1 means that no printer is chosen in the list, which goes together with the
        // ticked box for the standard printer.
        QCOMPARE(d->Skriver->currentIndex(), -1);
        QCOMPARE(d->Grid->item(24, 0)->text(), QStringLiteral("Vareregister 24"));
        // The memo holds plain "\n" between lines and none after the last one, while the file has
        // "\r\n" after each line. Saving has to put both back for the byte comparison at the end
        // to hold.
        QCOMPARE(d->StdTekst2->toPlainText(), QStringLiteral("Tilbud i mai\nÆrlig talt"));
        QCOMPARE(qobject_cast<QLineEdit *>(d->Control("eConfigPassord"))->echoMode(), QLineEdit::Password);

        const QByteArray before = readFile(SettingsFilePath());
        // Each fixture line is looked for on its own, so the file may hold further lines after
        // startup without failing here. Splitting at "\n" leaves the "\r" on each piece, so the
        // line ends are compared too.
        for (const QByteArray &line : fullFile().split('\n'))
            QVERIFY2(before.contains(line), line.constData());
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QVERIFY(d->Saved());
        // Compared with the bytes read just before the click, so a changed order, a lost key or
        // another line end fails as surely as a changed value.
        QCOMPARE(readFile(SettingsFilePath()), before);
        for (const auto &[path, bytes] : texts)
            QCOMPARE(readFile(path), toCp1252(QString::fromUtf8(bytes)));
    }

    // Each row is one trip through the dialog: a stored value, keys typed or not, the value shown,
    // and the value stored after "O&k". Letters take different ways in the two directions: "abc"
    // typed as a margin is stored as 25, while a stored "x" is shown and saved as 0. The fallbacks
    // also differ by field: "1a" gives -4 for Giro and "1.5" gives 0 for AutoSec.
    void fieldsAreStoredWithTheirConversions()
    {
        struct Case {
            // Printed on failure, as the rows share the same checks.
            const char *name;
            const char *key;
            const char *value;   // nullptr: absent
            const char *control;
            const char *typed;   // nullptr: left as shown
            // With nullptr the shown text is not compared and just the stored value counts.
            const char *shown;
            // What the key must hold after saving, also where the dialog did not take the value as
            // it was. A stored 90 meets a spin box that ends at 60, so 60 is shown and written. A
            // 2 counts as unticked for Kravrunding and is saved as "0", but as ticked for
            // eConfigBruker and is saved as "1".
            const char *stored;
        } cases[] = {
            {"margin letters", "Skriver_ToppMarg", "10", "topp", "abc", nullptr, "25"},
            {"margin 0", "Skriver_BunnMarg", "10", "bunn", "0", nullptr, "0"},
            {"margin stored as letters", "Skriver_VenstreMarg", "x", "venstre", nullptr, "0", "0"},
            {"giro letters", "Girojustering", "2", "Giro", "1a", nullptr, "-4"},
            {"seconds letters", "DataBase_AutoTimerSekund", "60", "AutoSec", "1.5", nullptr, "0"},
            {"delete question absent", "Bekreft_Slett", nullptr, "SlettPost", nullptr, "checked", "Ja"},
            {"delete question Nei", "Bekreft_Slett", "Nei", "SlettPost", nullptr, "unchecked", "Nei"},
            {"delete question other", "Bekreft_Slett", "kanskje", "SlettPost", nullptr, "checked", "Ja"},
            {"reserve absent", "LagreNyPost", nullptr, "LagreNyPost", nullptr, "checked", "Ja"},
            {"mail at fax absent", "MailAtFax", nullptr, "MtoF", nullptr, "unchecked", "Nei"},
            {"integer tick 2", "KroneAvrunding", "2", "Kravrunding", nullptr, "unchecked", "0"},
            {"boolean tick 2", "ConfigBruker", "2", "eConfigBruker", nullptr, "checked", "1"},
            {"spin beyond its range", "Arbeid_PauseLengd1", "90", "PauseLengd1", nullptr, "60", "60"},
            {"time typed", "Arbeid_ArbeidstidSlutt", "15:00", "ArbeidSlutt", "1645", "16:45", "16:45"},
            {"text as typed", "Firma_Navn", "Gammelt", "bNavn", "  Nytt AS ", "  Nytt AS ", "  Nytt AS "},
            {"combo typed", "FakturaDager", "7 dager", "FakturaDager", nullptr, "7 dager", "7 dager"},
        };
        for (const Case &c : cases) {
            // Starting anew for each row keeps the key of the row before out of the file. The
            // start of working hours is set because the dialog otherwise asks for it on closing,
            // as workingTimeQuestionAndHent shows, and nothing here would answer.
            start("[STANDARD]\r\nArbeid_ArbeidstidStart=08:00\r\n");
            // A nullptr leaves the key out altogether, which is not the same as storing an empty
            // text: a missing Bekreft_Slett must show a ticked box and be saved as "Ja".
            if (c.value)
                WriteSetting(c.key, c.value);
            auto d = open();
            QVERIFY(d);
            if (c.typed)
                type(*d, c.control, QString::fromUtf8(c.typed));
            // Read before the save, so it is the field's own reaction to the keys and not the
            // result of a reload.
            if (c.shown)
                QVERIFY2(text(*d, c.control) == QString::fromUtf8(c.shown), c.name);
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
            QVERIFY2(stored(c.key) == QString::fromUtf8(c.stored), qPrintable(QString("%1: %2").arg(c.name, stored(c.key))));
        }
    }

    void radioGroupPrintersGridAndFolders()
    {
        struct Borte {
            const char *stored;
            bool prosent;
            const char *written;
        } borte[] = {{"JA", true, "JA"}, {"ja", false, "NEI"}, {"", false, "NEI"}, {"NEI", false, "NEI"}};
        // Only the exact text "JA" selects per cent. Lower-case "ja" falls to kroner, and saving
        // then writes "NEI" over it, so a save also replaces values that were not recognised.
        for (const Borte &b : borte) {
            start("[STANDARD]\r\nArbeid_ArbeidstidStart=08:00\r\n");
            WriteSetting("Arbeid_BorteProsent", b.stored);
            auto d = open();
            QVERIFY(d);
            QCOMPARE(d->Prosent->isChecked(), b.prosent);
            QCOMPARE(d->Kroner->isChecked(), !b.prosent);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton); // "Bruk" saves and stays open
            QVERIFY(d->isVisible());
            QCOMPARE(ReadSetting("Arbeid_BorteProsent"), QString::fromUtf8(b.written));
        }

        // The two printers start from different values: -1 stands for no choice, 0 for the first
        // printer of the list. What 0 leads to depends on the machine, so the expectations below
        // are worked out from PrinterNames() and hold with or without printers installed.
        start("[STANDARD]\r\nArbeid_ArbeidstidStart=08:00\r\nSkriver_Index=-1\r\nSkriver_IndexBrev=0\r\n");
        auto d = open();
        QVERIFY(d);
        QCOMPARE(d->Skriver->count(), PrinterNames().size());
        QCOMPARE(d->Skriver->currentIndex(), -1);
        QVERIFY(d->StandardSkriver->isChecked());
        // The letter printer's box is ticked when no printer of this machine answers to 0.
        QCOMPARE(d->StandardBrev->isChecked(), PrinterNames().isEmpty());
        // The box must end up ticked by a real click from either starting state. If it was clear,
        // the first click ticks it; if it was ticked already, the first click clears it and the
        // second ticks it again. The choice in the list must then be gone.
        QTest::mouseClick(d->StandardBrev, Qt::LeftButton);
        if (!d->StandardBrev->isChecked())
            QTest::mouseClick(d->StandardBrev, Qt::LeftButton);
        QCOMPARE(d->BrevSkriver->currentIndex(), -1);

        // Rows 0 to 24 of the grid are stored; the last row is not.
        d->Grid->item(0, 0)->setText("Første");
        d->Grid->item(24, 0)->setText("Siste");
        d->Grid->item(25, 0)->setText("Utenfor");
        // Typed without a closing slash. The folder comes back from varnholtpath with one added,
        // while MineDokumenter keeps the text as typed.
        type(*d, "eDokument", m_dir->path() + "/mine");
        type(*d, "intranett", m_dir->path() + "/web/start.html");
        type(*d, "Standard", "AnnenBase");
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        QCOMPARE(ReadSetting("Skriver_Index"), QStringLiteral("-1"));
        QCOMPARE(ReadSetting("Skriver_IndexBrev"), QStringLiteral("-1"));
        QCOMPARE(ReadSetting("Varer_databaseTekst_0"), QStringLiteral("Første"));
        QCOMPARE(ReadSetting("Varer_databaseTekst_24"), QStringLiteral("Siste"));
        QVERIFY(!SettingExists("Varer_databaseTekst_25"));
        QCOMPARE(varnholtpath("data\\docs"), m_dir->path() + "/mine/");
        QCOMPARE(ReadSetting("MineDokumenter"), m_dir->path() + "/mine");
        // The one field is divided on saving: "/web/start.html" gives the folder "/web/" and the
        // file name "start.html" under a key of its own.
        QCOMPARE(varnholtpath("intranett"), m_dir->path() + "/web/");
        QCOMPARE(ReadSetting("intranettfil"), QStringLiteral("start.html"));
        // The name typed in Standard goes to Database_SistBrukt; Net_Alias must not receive it.
        QCOMPARE(ReadSetting("Database_SistBrukt"), QStringLiteral("AnnenBase"));
        QCOMPARE(ReadSetting("Net_Alias"), QString());
    }

    void chooserButtonsFillTheirFields()
    {
        start("[STANDARD]\r\nArbeid_ArbeidstidStart=08:00\r\n");
        auto d = open();
        QVERIFY(d);
        auto *font = qobject_cast<QComboBox *>(d->Control("FontHeader"));
        {
            // The watch has to exist before the double click, because a modal dialog holds that
            // call until something closes it. The braces end this watch before the folder chooser
            // is tried; its handler accepts nothing but a font dialog.
            ModalWatch fonts([](QWidget *w) {
                auto *dialog = qobject_cast<QFontDialog *>(w);
                QVERIFY(dialog);
                dialog->setCurrentFont(QFont("DejaVu Serif"));
                dialog->accept();
            });
            QTest::mouseDClick(font->lineEdit(), Qt::LeftButton);
            QCOMPARE(fonts.others, 1);
            QCOMPARE(font->currentText(), QFont("DejaVu Serif").family());
        }

        // "Standard" buttons of the company register's own fields.
        for (const char *b : {"DefKnapp1", "Def2", "Def3", "Button1"})
            QTest::mouseClick(d->findChild<QPushButton *>(b), Qt::LeftButton);
        // Compared as one list, so a button that fills the wrong field shows up as well as one
        // that fills none.
        QCOMPARE(QStringList({text(*d, "Edit1"), text(*d, "Edit2"), text(*d, "Edit3"), text(*d, "Edit4")}),
                 QStringList({"Kunde", "Leverandør", "Utstyrsleverandør", "Bransje"}));

        // A folder chooser starts at its row's folder; cancelling keeps the field.
        QString startedAt;
        // Closes whatever window comes, so that the click returns, but notes a folder just for a
        // file dialog. With another kind of window startedAt stays empty and the comparison below
        // fails.
        ModalWatch folders([&startedAt](QWidget *w) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w))
                startedAt = dialog->directory().absolutePath();
            w->close();
        });
        const QString before = text(*d, "kopimappe");
        QTest::mouseClick(d->findChild<QToolButton *>("SpeedButton3"), Qt::LeftButton);
        QCOMPARE(folders.others, 1);
        // absolutePath() has no closing slash and the field does, hence the added one.
        QCOMPARE(startedAt + "/", before);
        QCOMPARE(text(*d, "kopimappe"), before);
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    }

    // The tick acts on the print engine directly, without waiting for a save. Cancelling therefore
    // leaves the stored value at "0" but does not turn the preview back.
    void orientationTurnsThePreviewAtOnceAndIsStoredOnlyOnSave()
    {
        start("[STANDARD]\r\nArbeid_ArbeidstidStart=08:00\r\nRotatedView=0\r\n");
        auto d = open();
        QVERIFY(d);
        // Confirms the starting point: with RotatedView=0, opening the dialog has not rotated the
        // engine, so the change after the click is due to the click.
        QVERIFY(!PrintEngine::instance().Rotated());
        QTest::mouseClick(d->Orientering, Qt::LeftButton);
        QVERIFY(PrintEngine::instance().Rotated());
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QVERIFY(!d->Saved());
        QCOMPARE(ReadSetting("RotatedView"), QStringLiteral("0"));
        QVERIFY(PrintEngine::instance().Rotated());
    }

    // Three memos change, but one of their files cannot be written. That must cost one warning
    // that names the file, and neither the other text files nor the settings may suffer from it.
    void textFilesAreSavedEachOnItsOwn()
    {
        start("[STANDARD]\r\nArbeid_ArbeidstidStart=08:00\r\n");
        const QString etc = EtcFolder();
        QVERIFY(writeFile(etc + "FIRMA.TXP", "Gammel salgstekst\r\n"));
        QVERIFY(writeFile(etc + "FIRMA.TXB", "Bygg\r\n"));
        // Taking away the write permission makes the save of this file fail. On Unix this needs an
        // ordinary user, as root may write in spite of it.
        QVERIFY(QFile::setPermissions(etc + "FIRMA.TXB", QFile::ReadOwner | QFile::ReadGroup));
        auto d = open();
        QVERIFY(d);
        QCOMPARE(d->Bransjetekst->toPlainText(), QStringLiteral("Bygg"));
        d->StdTekst2->clear(); // an empty memo leaves an empty file
        d->Leveringstekst->setPlainText("Posten\nHentes");
        d->Bransjetekst->setPlainText("Elektro");
        type(*d, "bNavn", "Lagret AS");
        ModalWatch watch([](QWidget *w) { w->close(); });
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        // One window for one failed file. The list is read with value(0), which gives an empty
        // entry instead of stopping the program if nothing was seen.
        QCOMPARE(watch.others, 1);
        QVERIFY(watch.seen.value(0).join(' ').contains("FIRMA.TXB"));
        QCOMPARE(readFile(etc + "FIRMA.TXB"), QByteArray("Bygg\r\n"));
        QCOMPARE(readFile(etc + "FIRMA.TXP"), QByteArray());
        // Needed beside the line above, since readFile also gives an empty array for a missing
        // file; the cleared memo must leave the file in place.
        QVERIFY(QFileInfo::exists(etc + "FIRMA.TXP"));
        QCOMPARE(readFile(etc + "FIRMA.TXL"), QByteArray("Posten\r\nHentes\r\n"));
        // There was no such file and its memo was left empty, so an empty file and a missing one
        // are both accepted here.
        QCOMPARE(readFile(etc + "FIRMA.TXV"), QByteArray());
        QVERIFY(readFile(SettingsFilePath()).contains("Firma_Navn=Lagret AS\r\n"));
        // Made writable again before the temporary folder is removed with its files.
        QFile::setPermissions(etc + "FIRMA.TXB", QFile::ReadOwner | QFile::WriteOwner);
    }

    // When the file refuses the write, the new value still applies for the rest of the run:
    // ReadSetting returns "Etter" while the bytes on disk stay as they were.
    void readOnlySettingsFileWarnsAndKeepsTheValuesInMemory()
    {
        start("[STANDARD]\r\nArbeid_ArbeidstidStart=08:00\r\nFirma_Navn=Før\r\n");
        const QByteArray before = readFile(SettingsFilePath());
        QVERIFY(QFile::setPermissions(SettingsFilePath(), QFile::ReadOwner | QFile::ReadGroup));
        auto d = open();
        QVERIFY(d);
        type(*d, "bNavn", "Etter");
        ModalWatch watch([](QWidget *w) { w->close(); });
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        QCOMPARE(watch.others, 1);
        QVERIFY(watch.seen.value(0).join(' ').contains("skrivebeskyttet"));
        QCOMPARE(ReadSetting("Firma_Navn"), QStringLiteral("Etter"));
        QCOMPARE(readFile(SettingsFilePath()), before);
        QFile::setPermissions(SettingsFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    }

    void workingTimeQuestionAndHent()
    {
        // The start of working hours is left out on purpose, as its absence is what brings up the
        // question on closing.
        start("[STANDARD]\r\nFirma_Navn=Lagret\r\n");
        auto d = open();
        QVERIFY(d);
        type(*d, "bNavn", "Ulagret");
        QTest::mouseClick(d->BitBtn3, Qt::LeftButton); // "Hent"
        // "Hent" fills the controls from the settings again, so the typed "Ulagret" is dropped
        // without a question.
        QCOMPARE(text(*d, "bNavn"), QStringLiteral("Lagret"));

        // Used up in order, one answer for each window. The first click on cancel gets yes and the
        // second gets no, so the list must be as long as the number of questions expected.
        QStringList answers = {"JaKnapp", "NeiKnapp"};
        QStringList questions;
        ModalWatch watch([&](QWidget *w) {
            questions << w->findChild<QLabel *>("Label1")->text();
            QTest::mouseClick(w->findChild<QPushButton *>(answers.takeFirst()), Qt::LeftButton);
        });
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        QVERIFY(d->isVisible()); // yes: stay and fill it in
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        // This constructor makes a list of two equal texts: the question has to come on both
        // attempts, since the yes did not lead to a time being filled in.
        QCOMPARE(questions, QStringList(2, "Arbeidstid er ikke innlagt, legge det inn nå ?"));
        QCOMPARE(ReadSetting("Firma_Navn"), QStringLiteral("Lagret"));
    }

    void configurationIsSentToAndFetchedFromTheServer()
    {
        // Without a server the test is skipped on a developer's machine but fails under CI, so
        // that a server that did not start there cannot go unnoticed.
        if (qEnvironmentVariableIsEmpty("RK_FTP_HOST")) {
            if (qgetenv("CI") == "true")
                QFAIL("the FTP test server is required under CI");
            QSKIP("no FTP test server (scripts/testservers.sh)");
        }
        // The server's folder as seen on the local disk. The test reads and changes files there
        // directly, so the server has to run on the same file system.
        const QString root = qEnvironmentVariable("RK_FTP_ROOT");
        start("[STANDARD]\r\nArbeid_ArbeidstidStart=08:00\r\nFirma_Navn=Sendt AS\r\n");
        SetCurrentUserName("kari");
        // Writes go to whichever settings are open at the moment, so the user's file is opened for
        // this one key and the main file opened again at once. The flush puts the values on disk,
        // since whole files are compared and sent.
        OpenUserSettings();
        WriteSetting("LastEmailAddress", "kari@example.test");
        OpenMainSettings();
        FlushSettings();
        auto d = open();
        QVERIFY(d);
        type(*d, "eConfigServer", qEnvironmentVariable("RK_FTP_HOST") + ":" + qEnvironmentVariable("RK_FTP_PORT"));
        type(*d, "eConfigID", qEnvironmentVariable("RK_FTP_USER"));
        type(*d, "eConfigPassord", qEnvironmentVariable("RK_FTP_PASSWORD"));
        QCheckBox *user = qobject_cast<QCheckBox *>(d->Control("eConfigBruker"));
        // A click toggles, so it is made just when the box is clear. With the tick set, the list
        // of files holds the user's file after the main one.
        if (!user->isChecked())
            QTest::mouseClick(user, Qt::LeftButton);
        QCOMPARE(d->TransferFiles(), QStringList({SettingsFilePath(), UserSettingsFilePath()}));
        // Copies left by an earlier run would let the comparisons pass without a transfer.
        QFile::remove(root + "/VARNHOLT.INI");
        QFile::remove(root + "/KARI.INI");
        QTest::mouseClick(d->BitBtn9, Qt::LeftButton);
        QCOMPARE(readFile(root + "/VARNHOLT.INI"), readFile(SettingsFilePath()));
        QCOMPARE(readFile(root + "/KARI.INI"), readFile(UserSettingsFilePath()));

        // Another desk changed the company name on the server: fetching shows it.
        QByteArray changed = readFile(root + "/VARNHOLT.INI");
        changed.replace("Firma_Navn=Sendt AS", "Firma_Navn=Hentet AS");
        QVERIFY(writeFile(root + "/VARNHOLT.INI", changed));
        // The fetched file has to arrive in three places: the open dialog, the settings in memory
        // and the file on disk, the last one byte for byte.
        QTest::mouseClick(d->BitBtn10, Qt::LeftButton);
        QCOMPARE(text(*d, "bNavn"), QStringLiteral("Hentet AS"));
        QCOMPARE(ReadSetting("Firma_Navn"), QStringLiteral("Hentet AS"));
        QCOMPARE(readFile(SettingsFilePath()), changed);
        ResetFtpConnection();
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it; without
// that the meta-object of OppsettTest would be missing at link time.
QTEST_MAIN(OppsettTest)
#include "wtest_toppsettdialog.moc"
