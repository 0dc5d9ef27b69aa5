// Shows the record window, the report window and the e-mail window on a database made by
// rk_benchgen, for screenshots: the complaint at the list's start with its report composed
// from every section. It closes by itself after SECONDS (default 20).
//
//   rk_show_report FILE [SECONDS]
#include "datawindows.h"
#include "mailsender.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "trapportvalgform.h"
#include "trekldata.h"
#include "tsendsmtpform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallDataWindows(); // as the program does at start
    if (argc < 2) {
        std::fprintf(stderr, "usage: rk_show_report FILE [SECONDS]\n");
        return 2;
    }
    SqliteEngine engine;
    if (!engine.open(QString::fromLocal8Bit(argv[1]), false)) {
        std::fprintf(stderr, "show_report: %s\n", qPrintable(engine.lastError().message));
        return 1;
    }
    TDataFiler data;
    data.SetEngineForAll(&engine);
    for (Table *t : {data.FirmaTable, data.PersonTable, data.ReklamasjonTable})
        TableOpen(*t);
    data.ReklamasjonTable->SetFiltered(false);
    data.ReklamasjonTable->First();
    WriteSetting(QStringLiteral("Firma_Navn"), QStringLiteral("Myrvang Mek AS"));
    InstallMailSender();

    Trekldata record(nullptr, &data);
    record.move(10, 10);
    record.show();
    TRapportValgForm report(nullptr, &record, &data);
    record.SetReportWindow([&report] { report.show(); });
    report.move(620, 10);
    report.show();
    for (QCheckBox *box : {report.CheckBox3, report.CheckBox4, report.CheckBox5, report.VedleggBox})
        box->setChecked(true);
    report.CheckBox1Click();
    TSendSMTPForm mail;
    mail.eMottager->setEditText(report.Edit3->text());
    mail.eEmne->setText(QStringLiteral("AVVIK 1 Registrert"));
    mail.eFilename->setText(report.PdfPath());
    mail.move(620, 600);
    mail.setModal(false);
    mail.show();
    QTimer::singleShot((argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 20) * 1000, &app, &QApplication::quit);
    return app.exec();
}
