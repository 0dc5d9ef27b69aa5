// Shows the company register and the customer hours of one company on a small register of
// their own, for screenshots of the two windows, and writes them as PNG files.
//
//   rk_show_contacts FOLDER   (FOLDER/contacts.png and FOLDER/hours.png)
#include "datawindows.h"
#include "dbgrid.h"
#include "dbedit.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tdatafiler.h"
#include "tfirmaform.h"
#include "tkundetimeform.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

// Builds a settings file and a SQLite database in a temporary folder, fills the tables through
// TDataFiler's field objects, then shows each window and grabs its picture. Both forms are handed
// the same d, so the rows are posted before either form is built. No event loop is started:
// processEvents() lets the windows lay out and paint before each grab. The locals are destroyed in
// reverse order, so the forms go before d, d before the engine, and the engine before the folder
// that holds its file.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallDataWindows();
    if (argc < 2) {
        std::fprintf(stderr, "usage: rk_show_contacts FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    ResetSettingsStore();
    // The settings live in the temporary folder and are written before any form is built.
    OpenSettingsFile(dir.path() + "/VARNHOLT.INI");
    WriteSetting("FirmaDef1", "Kunde");
    WriteSetting("FirmaDef2", "Leverandør");
    WriteSetting("FirmaDef3", "Utstyrsleverandør");
    WriteSetting("FirmaDef4", "Bransje");
    WriteSetting("LagreNyPost", "Nei");
    SqliteEngine engine;
    engine.open(dir.path() + "/verkstua.db");
    TDataFiler d;
    d.SetEngineForAll(&engine);
    d.FirmaTable->Open();
    d.KontaktTable->Open();
    d.TidTable->Open();
    struct C { int nr; const char *navn, *gate, *post, *sted, *tlf, *kontakt, *bransje, *epost, *http; };
    const C companies[] = {
        {12001, "Åsheim Bygg AS", "Storgata 12", "Postboks 44", "Stjørdal", "74 82 10 00", "Kari Åsheim", "Bygg",
         "post@asheim-bygg.no", "www.asheim-bygg.no"},
        {12002, "Bråten Rør og Varme", "Industriveien 3", "", "Levanger", "74 08 22 10", "Ola Bråten", "Rør", "", ""},
    };
    for (const C &c : companies) {
        d.FirmaTable->Append();
        d.FirmaTableNr->SetAsInteger(c.nr);
        d.FirmaTableNavn->SetAsString(QString::fromUtf8(c.navn));
        d.FirmaTableGateadr->SetAsString(QString::fromUtf8(c.gate));
        d.FirmaTablePostadr->SetAsString(QString::fromUtf8(c.post));
        d.FirmaTablePostnr->SetAsString("7500");
        d.FirmaTablePoststed->SetAsString(QString::fromUtf8(c.sted));
        d.FirmaTableTelefon->SetAsString(QString::fromUtf8(c.tlf));
        d.FirmaTableKontakt->SetAsString(QString::fromUtf8(c.kontakt));
        d.FirmaTableBransje->SetAsString(QString::fromUtf8(c.bransje));
        d.FirmaTableE_Mail->SetAsString(QString::fromUtf8(c.epost));
        d.FirmaTableHttp->SetAsString(QString::fromUtf8(c.http));
        d.FirmaTable->Post();
    }
    d.FirmaTable->Last();
    const char *hours[][4] = {{"04.03.2024", "7.5", "Montering av vinduer", "0"}, {"04.03.2024", "2", "Reise", "1"},
                              {"05.03.2024", "8", "Montering av vinduer", "0"}, {"06.03.2024", "4.5", "Befaring og tilbud", "0"}};
    for (const auto &h : hours) {
        d.TidTable->Append();
        d.TidTableREG_NR->SetAsFloat(12001);
        d.TidTableDATO->SetAsDateTime(QDateTime(QDate::fromString(h[0], "dd.MM.yyyy"), QTime(0, 0)));
        d.TidTableTIMER->SetAsFloat(QString(h[1]).toDouble());
        d.TidTableOVERTID_50->SetAsFloat(QString(h[3]).toDouble());
        d.TidTableTEKST->SetAsString(QString::fromUtf8(h[2]));
        d.TidTableINITIALER->SetAsString("KH");
        d.TidTable->Post();
    }
    TFirmaForm form(nullptr, &d);
    form.show();
    // Called directly, so that this step does not depend on the window system activating the
    // window.
    form.FormActivate();
    app.processEvents();
    // save() creates no folders, so FOLDER must exist beforehand.
    form.grab().save(out + "/contacts.png");
    d.FirmaTable->Last();
    TKundeTimeForm h(nullptr, &d);
    h.show();
    app.processEvents();
    h.SpeedButton3Click();
    app.processEvents();
    h.grab().save(out + "/hours.png");
    return 0;
}
