// A single-user database that this user may read but not write (a read-only copy, a folder
// or a file without write permission): the register is read as it is, the user is told once
// that it cannot be changed, every change is refused with the reason, and the file is left
// exactly as it was.
#include "modalwatch.h"
#include "readonlyplace.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tableops.h"
#include "tdatafiler.h"
#include "testenv.h"
#include "tmsgform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct Place {
    const char *name;
    bool folder;   // the folder is read-only (and with it the file); otherwise the file alone
};

class ReadOnlyDatabase : public ::testing::TestWithParam<Place> {
protected:
    void SetUp() override
    {
        ResetSettingsStore();
        m_dir = testenv::scratchDir();
        m_folder = m_dir->filePath("ff2");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_path = m_folder + "/Verkstua.ff2";
        // A register of five complaints, closed cleanly as a desk leaves it.
        SqliteEngine db;
        ASSERT_TRUE(db.open(m_path, true));
        TDataFiler desk;
        desk.SetEngineForAll(&db);
        WriteSetting("LagreNyPost", "Nei");
        Table &t = *desk.ReklamasjonTable;
        ASSERT_TRUE(t.Open());
        for (int aktiv : {1, 3, 5, 10, 1}) {
            ASSERT_TRUE(t.Append());
            desk.ReklamasjonTableaktiv->SetAsInteger(aktiv);
            desk.ReklamasjonTablekunde->SetAsString(QStringLiteral("Kunde %1").arg(aktiv));
            ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
        }
    }
    void TearDown() override { ResetSettingsStore(); }

    QByteArray digest() const
    {
        return QCryptographicHash::hash(testenv::readFile(m_path), QCryptographicHash::Sha256);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder, m_path;
};

} // namespace

TEST_P(ReadOnlyDatabase, IsReadAsItIsAndRefusesEveryChange)
{
    const QByteArray before = digest();
    ReadOnlyPlace readOnly(GetParam().folder ? m_folder : m_path);
    ASSERT_TRUE(readOnly.ok()) << "cannot make the place read-only";

    SqliteEngine db;
    ASSERT_TRUE(db.open(m_path, false)) << db.lastError().code << " " << db.lastError().message.toStdString() << " / "
                                        << db.lastError().detail.toStdString();
    EXPECT_TRUE(db.isReadOnly());

    TDataFiler desk;
    desk.SetEngineForAll(&db);
    Table &t = *desk.ReklamasjonTable;
    QStringList notices;
    ModalWatch watch([&](QWidget *w) {
        if (auto *m = qobject_cast<TMsgForm *>(w)) {
            notices << m->FeilMsg->text() + " | " + m->Msg1->text() + " | " + m->Msg2->text();
            QTest::mouseClick(m->OkKnapp, Qt::LeftButton);
        } else {
            ModalWatch::ClickOk(w);
        }
    });

    // The register is there, under the standing filter, and said once to be unchangeable.
    ASSERT_TRUE(TableOpen(t));
    EXPECT_TRUE(t.ReadOnly());
    EXPECT_EQ(t.RecordCount(), 4);
    QList<qint64> ids;
    for (t.First(); !t.Eof(); t.Next())
        ids << desk.ReklamasjonTableid->AsInteger();
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 5}));
    ASSERT_TRUE(TableOpen(t));
    EXPECT_EQ(t.RecordCount(), 4);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "Databasen er skrivebeskyttet | Registeret i Verkstua vises, men ingenting kan lagres eller endres. | "
                              + m_path);
    EXPECT_TRUE(watch.errors.isEmpty());

    // Every change is refused with the reason; nothing reaches the file.
    EXPECT_FALSE(TableInsert(t));
    EXPECT_FALSE(TableEdit(t));
    EXPECT_FALSE(t.Delete());
    EXPECT_EQ(t.LastError().code, DbErrorCode::AccessDenied);
    EXPECT_EQ(t.State(), TableState::Browse);
    const QString reason = "reklamasjon: Databasen er skrivebeskyttet og kan ikke endres";
    ASSERT_EQ(watch.errors.size(), 2);
    EXPECT_EQ(watch.errors[0].heading, "Kan ikke sette inn ny post i skrivebeskyttet tabell");
    EXPECT_EQ(watch.errors[0].second, "reklamasjon");
    EXPECT_EQ(watch.errors[1].heading, "Kan ikke redigere denne posten");
    EXPECT_EQ(watch.errors[1].second, reason);
    EXPECT_EQ(watch.errors[1].panel[1], "5");
    EXPECT_EQ(watch.errors[1].panel[2], "Ikke tilgang til fil/mappe");
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(watch.leftOpen, 0);
    t.Close();
    db.close();
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{"Verkstua.ff2"});
}

TEST_P(ReadOnlyDatabase, IsWrittenAgainOnceItMayBe)
{
    {
        ReadOnlyPlace readOnly(GetParam().folder ? m_folder : m_path);
        ASSERT_TRUE(readOnly.ok());
        SqliteEngine db;
        ASSERT_TRUE(db.open(m_path, false));
        EXPECT_TRUE(db.isReadOnly());
    }
    SqliteEngine db;
    ASSERT_TRUE(db.open(m_path, false));
    EXPECT_FALSE(db.isReadOnly());
    TDataFiler desk;
    desk.SetEngineForAll(&db);
    Table &t = *desk.ReklamasjonTable;
    ASSERT_TRUE(t.Open());
    EXPECT_FALSE(t.ReadOnly());
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.Post()) << t.LastError().message.toStdString();
    EXPECT_EQ(desk.ReklamasjonTableid->AsInteger(), 6);
}

TEST(ReadOnlyCopy, WithPostsStillInItsWalFileIsRefusedAsUnusableNotAsMissing)
{
    // A copy taken while a desk had posts in the WAL file, without the shared-memory file SQLite
    // needs to read them, in a folder where it cannot be made: the file alone would show the
    // register without those posts, so it is refused, and as a database that cannot be used.
    ResetSettingsStore();
    auto dir = testenv::scratchDir();
    const QString live = dir->filePath("live.ff2");
    const QString folder = dir->filePath("copy");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + "/Verkstua.ff2";
    SqliteEngine writer;
    ASSERT_TRUE(writer.open(live, true));
    ASSERT_TRUE(writer.exec("CREATE TABLE t (x INTEGER)"));
    ASSERT_TRUE(writer.exec("INSERT INTO t VALUES (1)"));
    ASSERT_GT(QFileInfo(live + "-wal").size(), 0);
    ASSERT_TRUE(QFile::copy(live, copy));
    ASSERT_TRUE(QFile::copy(live + "-wal", copy + "-wal"));
    ReadOnlyPlace readOnly(folder);
    ASSERT_TRUE(readOnly.ok());

    SqliteEngine db;
    EXPECT_FALSE(db.open(copy, false));
    EXPECT_EQ(db.lastError().code, DbErrorCode::AccessDenied);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Verkstua.ff2", "Verkstua.ff2-wal"}));
}

INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyDatabase,
                         ::testing::Values(Place{"Folder", true}, Place{"File", false}),
                         [](const testing::TestParamInfo<Place> &i) { return std::string(i.param.name); });
