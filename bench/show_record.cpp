// Shows the record window on a small register of its own, for screenshots of the window: a
// complaint with its deadline, three files (a photo with its thumbnail) and a history of
// changes made through the table as the windows make them. With OUTPUT.png it saves the
// window's picture there, and with its history tab as OUTPUT-history.png, and ends; otherwise
// it closes by itself after 20 seconds.
//
//   rk_show_record FOLDER [OUTPUT.png]
#include "attachmentstore.h"
#include "complaintdeadline.h"
#include "datawindows.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tdatafiler.h"
#include "trekldata.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>

namespace {

QByteArray photo()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(190, 150, 100));
    QPainter p(&image);
    p.setPen(QPen(QColor(60, 40, 20), 9));
    p.drawLine(60, 40, 330, 260); // the crack
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPG");
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallDataWindows();
    if (argc < 2) {
        std::fprintf(stderr, "usage: rk_show_record FOLDER [OUTPUT.png]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QFile::remove(folder + "/record.db");
    SqliteEngine engine;
    if (!engine.open(folder + "/record.db")) {
        std::fprintf(stderr, "show_record: %s\n", qPrintable(engine.lastError().message));
        return 1;
    }
    TDataFiler data;
    data.SetEngineForAll(&engine);
    Table &t = *data.ReklamasjonTable;
    t.Open();
    SetCurrentUserName("KARI");
    t.Insert();
    t.FieldByName("varseldato")->SetValue(QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0)));
    t.FieldByName("kunde")->SetAsString("Østlandet Trelast AS");
    t.FieldByName("kundenr")->SetValue(12044.0);
    t.FieldByName("saksbehandler")->SetAsString("KH");
    t.FieldByName("saksbehnavn")->SetAsString("Kari Hansen");
    t.FieldByName("beskrivelse")->SetAsString("Limtrebjelke levert med sprekk langs fiberretningen, ca. 40 cm.");
    t.Post();
    SetCurrentUserName("OLA");
    t.Edit();
    t.FieldByName("aktiv")->SetValue(3);
    t.FieldByName("leverandor")->SetAsString("Bø Trelast");
    t.FieldByName("tiltak")->SetAsString("Ny bjelke sendt. Leverandøren kontrollerer partiet.");
    t.Post();
    const int id = int(t.FieldByName("id")->AsInteger());
    AttachmentStore store(engine);
    store.Add(id, "sprekk i bjelke.jpg", photo(), "KARI");
    store.Add(id, "kundens brev.pdf", QByteArray("%PDF-1.4\n") + QByteArray(48000, ' '), "KARI");
    store.Add(id, "måleprotokoll.xlsx", QByteArray(12000, 'x'), "OLA");
    QString why;
    ComplaintDeadline::Set(engine, id, QDate::currentDate().addDays(4), QDate::currentDate().addDays(-6), "OLA", &why);
    t.Refresh();

    Trekldata form(nullptr, &data);
    form.move(10, 10);
    form.show();
    form.SporingPanel->Refresh();
    if (argc > 2) {
        const QString out = QString::fromLocal8Bit(argv[2]);
        QTimer::singleShot(500, &form, [&form, out] {
            // The files first, then the history tab of the same window.
            form.grab().save(out);
            form.SporingPanel->SporFaner->setCurrentIndex(1);
            QApplication::processEvents();
            form.grab().save(QString(out).replace(QStringLiteral(".png"), QStringLiteral("-history.png")));
            QApplication::quit();
        });
    } else {
        QTimer::singleShot(20000, &app, &QApplication::quit);
    }
    return app.exec();
}
