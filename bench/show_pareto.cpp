// Shows the status summary's Pareto view on a small register of a year's complaints made here,
// classified the way real registers skew (a few categories take most complaints), for the
// README's screenshot, and writes the window to PNG.
//
//   rk_show_pareto OUT.png
#include "complaintanalysis.h"
#include "datawindows.h"
#include "dbengine.h"
#include "sqliteengine.h"
#include "tdatafiler.h"
#include "tparetoview.h"
#include "treklstatusform.h"

#include <QApplication>
#include <QComboBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

// Fills a temporary database with 400 classified complaints, sums them up in the status form and
// saves its picture from a timer. The complaint rows go in as plain SQL, while their
// classification goes through ComplaintAnalysis on the same engine, tied together by id. The codes
// are saved before the complaints that use them, and the form is built once all rows are
// committed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallDataWindows(); // as the program does at start
    if (argc < 2) {
        std::fprintf(stderr, "usage: rk_show_pareto OUT.png\n");
        return 2;
    }
    QTemporaryDir dir;
    SqliteEngine engine;
    if (!engine.open(dir.filePath(QStringLiteral("verkstua.db")))) {
        std::fprintf(stderr, "show_pareto: %s\n", qPrintable(engine.lastError().message));
        return 1;
    }
    TDataFiler data;
    data.SetEngineForAll(&engine);
    data.ReklamasjonTable->Open();
    ComplaintAnalysis a(engine);
    a.EnsureTables();
    const struct {
        const char *kode, *tekst;
        int weight;
        int kroner;
    } kinds[] = {{"EMB", "Emballasje", 38, 450},    {"TRA", "Transportskade", 21, 2600},
                 {"FEIL", "Feil vare levert", 13, 900}, {"MAL", "Mål og toleranse", 9, 5200},
                 {"DOK", "Dokumentasjon", 7, 150}, {"OVF", "Overflate", 5, 1800},
                 {"MNG", "Mangler deler", 4, 700},  {"ANN", "Annet", 3, 300}};
    for (const auto &k : kinds)
        a.SaveCode(CodeList::Kategori, {QString::fromUtf8(k.kode), QString::fromUtf8(k.tekst), true});
    a.SaveCode(CodeList::Arsak, {QStringLiteral("LEV"), QStringLiteral("Leverandør"), true});
    const int year = QDate::currentDate().year();
    int id = 0;
    engine.begin();
    for (const auto &k : kinds) {
        // The weights add up to 100, so the factor 4 makes 400 complaints: 152 of EMB down to 12
        // of ANN.
        for (int i = 0; i < k.weight * 4; ++i) {
            ++id;
            // The day stays within 1 to 28, which every month has: id 1 is dated 2 February and id
            // 400 is dated 9 May.
            engine.exec(QStringLiteral("INSERT INTO reklamasjon (id, aktiv, varseldato) VALUES (?, ?, ?)"),
                        {id, id % 3 ? 5 : 1, engine.dialect().toDb(QDateTime(QDate(year, 1 + id % 12, 1 + id % 28), QTime(0, 0)))});
            ComplaintClassification c;
            c.kategori = QString::fromUtf8(k.kode);
            c.arsak = QStringLiteral("LEV");
            // Kroner times 100 gives øre, and the last factor varies from 1 to 3. For EMB, id 4 is
            // credited 450 * 100 * 2 = 90000 and, being divisible by 4, gets 450 * 50 = 22500
            // recovered.
            c.kost.kreditert = Ore(k.kroner) * 100 * (1 + id % 3);
            c.kost.timer = 45000;
            c.kost.gjenvunnet = id % 4 == 0 ? Ore(k.kroner) * 50 : 0;
            a.Save(id, c);
        }
    }
    engine.commit();
    // The table was opened before the rows were inserted past it through the engine, so it has to
    // read them again.
    data.ReklamasjonTable->Refresh();
    TReklStatusForm form(nullptr, &data);
    form.resize(1560, 780);
    form.show();
    form.DatoCombo->setCurrentText(QString::number(year));
    form.SummerStatus();
    form.ViewTabs->setCurrentWidget(form.Pareto);
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The delay runs inside exec(), giving the window time to paint. Capturing by reference works
    // because main's locals outlive the event loop.
    QTimer::singleShot(1500, [&] {
        form.grab().save(out);
        app.quit();
    });
    return app.exec();
}
