// Shows the calculator with a few entries or the setup dialog on a sample company, for the
// README's screenshots. Works in a scratch settings folder and closes by itself after
// SECONDS (default 20).
//
//   rk_show_tools kalkulator|oppsett [SECONDS]
#include "datawindows.h"
#include "settings.h"
#include "tkalkulatorform.h"
#include "toppsettdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

// Points the settings at a temporary folder, builds one of two windows with sample content and
// shows it until a timer ends the program. Both branches hand their window to the same owner, so
// showing and closing are shared. The setup dialog's settings are written before it is
// constructed, while the calculator is filled afterwards through its own input field.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallDataWindows(); // as the program does at start
    if (argc < 2) {
        std::fprintf(stderr, "usage: rk_show_tools kalkulator|oppsett [SECONDS]\n");
        return 2;
    }
    QTemporaryDir scratch;
    // The environment and the current folder are both changed before SettingsStartup() runs, so
    // that it starts from the scratch folder.
    qputenv("APPDATA", QFile::encodeName(scratch.path()));
    QDir::setCurrent(scratch.path());
    SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
    const QString what = QString::fromLocal8Bit(argv[1]);
    // atoi() gives 0 for text that is no number, and the window then closes as soon as the event
    // loop starts.
    const int seconds = argc > 2 ? atoi(argv[2]) : 20;

    // Declared after app, so the window is destroyed while the QApplication still exists.
    std::unique_ptr<QWidget> window;
    // Every word other than "kalkulator" opens the setup dialog.
    if (what == QLatin1String("kalkulator")) {
        auto *k = new TKalkulatorForm;
        window.reset(k);
        k->Microsoftmode1->setChecked(false);
        // Each entry is put in the input field and then entered by SettInnTall(), one at a time,
        // as text: "349,90" keeps its comma.
        for (const char *entry : {"1250", "349,90", "12*89", "2400", "199"}) {
            k->eInn->setText(QString::fromUtf8(entry));
            k->SettInnTall();
        }
        k->RegneTall->setText(QStringLiteral("15"));
        k->move(40, 40);
    } else {
        WriteSetting(QStringLiteral("Firma_Navn"), QStringLiteral("Myrvang Rør & Sønn AS"));
        WriteSetting(QStringLiteral("Firma_PostAdresse"), QStringLiteral("Postboks 12"));
        WriteSetting(QStringLiteral("Firma_GateAdresse"), QStringLiteral("Kirkegata 4"));
        WriteSetting(QStringLiteral("Firma_PostNr"), QStringLiteral("7600"));
        WriteSetting(QStringLiteral("Firma_PostSted"), QStringLiteral("Levanger"));
        WriteSetting(QStringLiteral("Firma_Epost"), QStringLiteral("post@myrvang.example"));
        WriteSetting(QStringLiteral("Firma_Telefon"), QStringLiteral("74 08 12 00"));
        WriteSetting(QStringLiteral("Firma_OrgNr"), QStringLiteral("987 654 321"));
        WriteSetting(QStringLiteral("Arbeid_ArbeidstidStart"), QStringLiteral("07:30"));
        for (const char *key : {"Skriver_ToppMarg", "Skriver_BunnMarg", "Skriver_VenstreMarg", "Skriver_HoyreMarg"})
            WriteSettingInt(QString::fromLatin1(key), 20);
        WriteSettingInt(QStringLiteral("Girojustering"), -4);
        WriteSetting(QStringLiteral("Skriver_HeaderFont"), QStringLiteral("Arial"));
        WriteSettingInt(QStringLiteral("Skriver_Sidenummer"), 1);
        WriteSettingInt(QStringLiteral("Skriver_Index"), -1);
        auto *d = new TOppsettDialog;
        window.reset(d);
        d->move(40, 40);
        // A third argument picks the dialog's page, counted from 0; SECONDS must then be given
        // too.
        if (argc > 3)
            d->PageControl1->setCurrentIndex(atoi(argv[3]));
    }
    window->show();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
