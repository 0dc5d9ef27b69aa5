// The files kept with a complaint on both engines: added, listed without their content, read
// back against their SHA-256, saved and deleted; the size limit, a file that cannot be read,
// a database that refuses the file (the complaint untouched), and two desks adding at once.
#include "attachmentstore.h"
#include "complaintsidetables.h"
#include "dbengine.h"
#include "settings.h"
#include "tablebackends.h"
#include "tdatafiler.h"
#include "transaction.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

// Encodes a solid-colour RGB32 picture in memory, so the tests can hand the store a real PNG of a
// known size without keeping an image file.
QByteArray pngOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return png;
}

// Each test gets its own database and runs once per back end. db() may be used only after SetUp
// has connected, since it dereferences m_engine unchecked.
class Attachments : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<Database>(GetParam());
        // Without a connection the macro returns from SetUp here and leaves m_engine null. The
        // test body is then not run, but TearDown still is.
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        ResetSettingsStore();
        // The settings file lies in the test's own scratch folder, next to the database.
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        ASSERT_TRUE(EnsureComplaintSideTables(db())) << db().lastError().message.toStdString();
    }
    void TearDown() override
    {
        // The connection goes first, while m_db still holds the scratch folder that a SQLite file
        // lies in. Resetting a null engine after a skip does nothing.
        m_engine.reset();
        ResetSettingsStore();
    }
    DbEngine &db() { return *m_engine; }
    // Returns the full path of the new file. The QFile closes when it goes out of scope, so the
    // content is written out before a caller opens the path. A failed open is only an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_db->folder() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    std::unique_ptr<Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
};

TEST_P(Attachments, AddedListedReadSavedAndDeleted)
{
    AttachmentStore store(db());
    const QByteArray photo = pngOf(640, 480);
    QByteArray binary;
    // 7 and 256 share no factor, so any 256 steps in a row give all 256 values; i = 37, for
    // instance, gives 259 % 256 = 3.
    for (int i = 0; i < 300000; ++i)
        binary.append(char(i * 7 % 256)); // every byte value, NUL included
    // The order matters: the checks below pair list[i] with files[i] and pick rows by position.
    // The empty file must be stored and read back like the others.
    const struct {
        QString name;
        QByteArray content;
        QString type;
        bool thumbnail;
    } files[] = {
        {"skade på del.png", photo, "image/png", true},
        {"brev.pdf", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n"), "application/pdf", false},
        {"måling.bin", binary, "application/octet-stream", false},
        {"tom.txt", QByteArray(), "text/plain", false},
    };
    for (const auto &f : files) {
        AttachmentInfo added;
        ASSERT_TRUE(store.AddFile(12, write(f.name, f.content), "KARI", &added)) << store.LastError().toStdString();
        // The hash is worked out here from the original bytes, independently of what the store
        // reports.
        EXPECT_EQ(added.sha256, QString::fromLatin1(QCryptographicHash::hash(f.content, QCryptographicHash::Sha256).toHex()));
    }
    // A file on complaint 13 shows that listing 12 leaves out other complaints, and that deleting
    // from 12 does not touch it.
    ASSERT_TRUE(store.Add(13, "annen.txt", "annen klage", "OLA"));

    QList<AttachmentInfo> list;
    ASSERT_TRUE(store.List(12, list)) << store.LastError().toStdString();
    ASSERT_EQ(list.size(), int(std::size(files)));
    for (int i = 0; i < list.size(); ++i) {
        const auto &f = files[i];
        const AttachmentInfo &a = list[i];
        EXPECT_EQ(a.fileName, f.name);
        EXPECT_EQ(a.type, f.type) << f.name.toStdString();
        EXPECT_EQ(a.size, f.content.size());
        EXPECT_EQ(a.addedBy, "KARI");
        // The time is set during the add, so a minute's difference either way is allowed.
        EXPECT_LE(qAbs(a.addedAt.secsTo(QDateTime::currentDateTime())), 60);
        EXPECT_EQ(!a.thumbnail.isEmpty(), f.thumbnail) << f.name.toStdString();
        if (f.thumbnail) {
            const QImage thumb = QImage::fromData(a.thumbnail);
            // 640 x 480 shrinks to a tenth on each side, which keeps the 4:3 shape.
            EXPECT_EQ(thumb.size(), QSize(64, 48));
        }
        QByteArray back;
        ASSERT_TRUE(store.Read(a.number, back)) << store.LastError().toStdString();
        EXPECT_EQ(back, f.content) << f.name.toStdString();
    }

    // Saved elsewhere, byte for byte.
    const QString saved = m_db->folder() + "/kopi.bin";
    ASSERT_TRUE(store.SaveTo(list[2].number, saved)) << store.LastError().toStdString();
    QFile copy(saved);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), binary);

    // Content changed behind the program's back is not handed out.
    ASSERT_TRUE(db().exec("UPDATE rk_vedlegg SET innhold = ? WHERE " + SqlDialect::rowIdColumn() + " = ?",
                          {QByteArray("byttet"), list[1].number}));
    // Only innhold was replaced, so the checksum recorded when brev.pdf was added no longer
    // matches. The buffer must stay empty, not carry the changed bytes.
    QByteArray back;
    EXPECT_FALSE(store.Read(list[1].number, back));
    EXPECT_TRUE(store.LastError().contains("skadet")) << store.LastError().toStdString();
    EXPECT_TRUE(back.isEmpty());

    ASSERT_TRUE(store.Remove(list[0].number));
    // A number that is already gone is reported as a failure, not as a second success.
    EXPECT_FALSE(store.Remove(list[0].number));
    ASSERT_TRUE(store.List(12, list));
    EXPECT_EQ(list.size(), int(std::size(files)) - 1);
    ASSERT_TRUE(store.List(13, list));
    EXPECT_EQ(list.size(), 1);
}

TEST_P(Attachments, TheLimitAndFilesThatCannotBeRead)
{
    AttachmentStore store(db());
    EXPECT_EQ(store.Limit(), 25 * 1024 * 1024);
    // The setting counts in units of 1024 * 1024 bytes and takes effect on a store that already
    // exists.
    WriteSetting(VedleggMaksKey, "2");
    EXPECT_EQ(store.Limit(), 2 * 1024 * 1024);
    // SetLimit counts in plain bytes. The small limit lets the cases test the border: 1000 bytes
    // is taken, 1001 is refused.
    store.SetLimit(1000);
    const struct {
        QString path;
        bool taken;
        const char *why;
    } cases[] = {
        {write("akkurat.bin", QByteArray(1000, 'a')), true, ""},
        {write("for stor.bin", QByteArray(1001, 'a')), false, "for stor.bin er 1001 B, større enn grensen for vedlegg på 1000 B"},
        {m_db->folder() + "/finnes-ikke.jpg", false, "finnes ikke"},
        {m_db->folder(), false, "finnes ikke"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(store.AddFile(7, c.path, "KARI"), c.taken) << c.path.toStdString();
        EXPECT_TRUE(store.LastError().contains(QString::fromUtf8(c.why))) << store.LastError().toStdString();
    }
    QList<AttachmentInfo> list;
    ASSERT_TRUE(store.List(7, list));
    // Of the four attempts only the accepted one may leave a row.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].fileName, "akkurat.bin");
}

TEST_P(Attachments, ARefusedFileLeavesTheComplaintUntouched)
{
    ResetSettingsStore();
    OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
    // The data filer works on the fixture's engine through a plain pointer. Being local, it is
    // destroyed before TearDown releases that engine.
    TDataFiler df;
    df.SetEngineForAll(m_engine.get());
    ASSERT_TRUE(df.ReklamasjonTable->Open());
    ASSERT_TRUE(df.ReklamasjonTable->Insert());
    df.ReklamasjonTablekunde->SetAsString("Kunde AS");
    ASSERT_TRUE(df.ReklamasjonTable->Post());
    const int id = int(df.ReklamasjonTableid->AsInteger());
    // A copy of every complaint row before the attempts, compared with the table afterwards.
    QList<QVariantList> rows;
    ASSERT_TRUE(db().queryRows("SELECT * FROM reklamasjon", {}, rows));

    // The database takes no file above 4 kB.
    if (GetParam() == Backend::SQLite)
        ASSERT_TRUE(db().exec("CREATE TRIGGER rk_stor BEFORE INSERT ON rk_vedlegg WHEN length(NEW.innhold) > 4096 "
                              "BEGIN SELECT RAISE(ABORT, 'for stor'); END"));
    else
        ASSERT_TRUE(db().exec("ALTER TABLE rk_vedlegg ADD CONSTRAINT rk_stor CHECK (octet_length(innhold) <= 4096)"));
    AttachmentStore store(db());
    // 5000 bytes is over the 4096 the database now accepts, though far below the store's own
    // limit, so the refusal comes from the database. The message shows 5000 / 1024 as 4.9 kB.
    EXPECT_FALSE(store.Add(id, "skanning.tif", QByteArray(5000, 'x'), "KARI"));
    EXPECT_TRUE(store.LastError().startsWith("Databasen tok ikke imot vedlegget skanning.tif (4.9 kB)"))
        << store.LastError().toStdString();
    // The next add must work on the same connection. In PostgreSQL a failed statement blocks its
    // transaction until it is rolled back, so one left open would make this fail.
    EXPECT_TRUE(store.Add(id, "liten.txt", QByteArray(100, 'x'), "KARI")) << store.LastError().toStdString();
    QList<QVariantList> after;
    ASSERT_TRUE(db().queryRows("SELECT * FROM reklamasjon", {}, after));
    EXPECT_EQ(after, rows);
    QList<AttachmentInfo> list;
    ASSERT_TRUE(store.List(id, list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Attachments, TwoDesksAddingToOneComplaintAtOnceKeepBoth)
{
    std::string why;
    std::unique_ptr<DbEngine> other = m_db->connect(why);
    ASSERT_TRUE(other) << why;
    // Each desk has its own connection to the same database. `other` is declared before desk2 and
    // so outlives it.
    AttachmentStore desk1(db()), desk2(*other);
    if (GetParam() == Backend::PostgreSQL) {
        // The first desk's unit is still open while the second one stores and commits.
        Transaction unit(db());
        ASSERT_TRUE(desk1.Add(3, "foto1.jpg", "en", "KARI"));
        // This must succeed without waiting for the first desk, whose commit comes only afterwards
        // on this same thread; a lock held by that unit would stop the test here.
        ASSERT_TRUE(desk2.Add(3, "foto2.jpg", "to", "OLA")) << desk2.LastError().toStdString();
        ASSERT_TRUE(unit.commit());
    } else {
        // One writer at a time on a file: the two adds follow each other.
        ASSERT_TRUE(desk1.Add(3, "foto1.jpg", "en", "KARI"));
        ASSERT_TRUE(desk2.Add(3, "foto2.jpg", "to", "OLA")) << desk2.LastError().toStdString();
    }
    // Both connections must see both files. The names are sorted because only their presence
    // counts here, not the order of the list.
    for (AttachmentStore *s : {&desk1, &desk2}) {
        QList<AttachmentInfo> list;
        ASSERT_TRUE(s->List(3, list));
        ASSERT_EQ(list.size(), 2);
        QStringList names{list[0].fileName, list[1].fileName};
        names.sort();
        EXPECT_EQ(names, (QStringList{"foto1.jpg", "foto2.jpg"}));
    }
}

// Runs every test on both back ends, with the back end's name as suffix; SetUp decides whether a
// PostgreSQL case can run.
INSTANTIATE_TEST_SUITE_P(Backends, Attachments, testing::ValuesIn(all()), name);

} // namespace
