// The auto-close timer on a desk left idle in the middle of a change: the change survives.
#include "clientconfig.h"
#include "dataflags.h"
#include "field.h"
#include "programstop.h"
#include "settings.h"
#include "table.h"
#include "tableops.h"
#include "tdatafiler.h"

#include "testenv.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(AutoClose, ATableWithAChangePendingStaysOpenUntilTheChangeIsPostedOrCancelled)
{
    auto dir = testenv::scratchDir();
    QDir::setCurrent(dir->path());
    ResetSettingsStore();
    qputenv("APPDATA", (dir->path() + "/appdata").toLocal8Bit());
    SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
    SetCurrentUserName("OLA");
    SetClientConfigFilePath(dir->path() + "/config/ffclient.ini");
    ResetProgramStop();
    SetProgramEnding(false);
    WriteSetting("Net_Protokoll", "Single User");
    WriteSetting("Database_Firma_Åpnes", "1");
    // A new company stays a new record until it is posted, instead of being stored at once.
    WriteSetting("LagreNyPost", "Nei");

    TDataFiler df;
    df.ParamStr = QStringList{"reklamasjon", "-autologon"};
    df.DataFilerCreate();
    Table &firma = *df.FirmaTable;
    Table &kontakt = *df.KontaktTable;
    ASSERT_TRUE(firma.Active() && kontakt.Active());
    ASSERT_TRUE(firma.Insert());
    ASSERT_TRUE(firma.FieldByName("Navn")->SetAsString("Hansen AS"));
    ASSERT_TRUE(firma.Post());

    struct Case {
        const char *name;
        bool insert;    // a new record rather than a change of the current one
        QString typed;
        bool post;           // how the change ends: posted, or cancelled
        QStringList after;   // the companies once the table is opened again
    } cases[] = {
        {"change posted", false, "Hansen og Sønn AS", true, {"Hansen og Sønn AS"}},
        {"change cancelled", false, "Feil navn", false, {"Hansen og Sønn AS"}},
        {"new record posted", true, "Nye Hansen AS", true, {"Hansen og Sønn AS", "Nye Hansen AS"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TableOpen(firma));
        ASSERT_TRUE(TableOpen(kontakt));
        ASSERT_TRUE(c.insert ? firma.Insert() : firma.Edit());
        const QString &typed = c.typed;
        ASSERT_TRUE(firma.FieldByName("Navn")->SetAsString(typed));

        df.FileTimerTimer();
        // Idle tables go; the one being changed keeps its change.
        EXPECT_FALSE(kontakt.Active());
        ASSERT_TRUE(firma.Active());
        EXPECT_EQ(firma.State(), c.insert ? TableState::Insert : TableState::Edit);
        EXPECT_EQ(firma.FieldByName("Navn")->AsString(), typed);

        if (c.post)
            ASSERT_TRUE(firma.Post());
        else
            firma.Cancel();
        // Nothing pending any more: the next tick closes it.
        df.FileTimerTimer();
        EXPECT_FALSE(firma.Active());

        ASSERT_TRUE(TableOpen(firma));
        QStringList names;
        for (firma.First(); !firma.Eof(); firma.Next())
            names << firma.FieldByName("Navn")->AsString();
        names.sort();
        EXPECT_EQ(names, c.after);
    }
    SetClientConfigFilePath(QString());
}

} // namespace
