// Shows the complaint list on a database made by rk_benchgen, for screenshots of the window:
// the list under "Alle reklamasjoner" (every status colour), with a cell of a coloured row
// selected. It closes by itself after SECONDS (default 20).
//
//   rk_show_list FILE [SECONDS]
#include "datawindows.h"
#include "dbgrid.h"
#include "sqliteengine.h"
#include "tdatafiler.h"
#include "treklamasjonform.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallDataWindows(); // as the program does at start
    if (argc < 2) {
        std::fprintf(stderr, "usage: rk_show_list FILE [SECONDS]\n");
        return 2;
    }
    SqliteEngine engine;
    if (!engine.open(QString::fromLocal8Bit(argv[1]), false)) {
        std::fprintf(stderr, "show_list: %s\n", qPrintable(engine.lastError().message));
        return 1;
    }
    TDataFiler data;
    data.SetEngineForAll(&engine);
    TReklamasjonform form(nullptr, &data);
    form.move(20, 20);
    form.resize(750, 477);
    form.show();
    form.ValgBox->setCurrentIndex(0);
    form.ValgBoxChange(0);
    data.ReklamasjonTable->First();
    data.ReklamasjonTable->MoveBy(3);
    form.DBGrid->setFocus();
    form.DBGrid->setCurrentIndex(form.DBGrid->model()->index(form.DBGrid->GridModel()->CurrentRow(), 2));
    QTimer::singleShot((argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 20) * 1000, &form, &QWidget::close);
    QObject::connect(&form, &TReklamasjonform::Closed, &app, &QApplication::quit);
    return app.exec();
}
