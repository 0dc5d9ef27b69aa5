// The change history of the complaints on both engines: every stored post writes one row per
// changed field in its own unit of work, a new complaint and a delete are recorded as such,
// a post the database refuses or another desk's change stops writes no row, and a history row
// that cannot be written stops the post itself.
#include "attachmentstore.h"
#include "catalogue.h"
#include "complainthistory.h"
#include "dbengine.h"
#include "failurerecorder.h"
#include "settings.h"
#include "tablebackends.h"
#include "tdatafiler.h"

#include <gtest/gtest.h>

using namespace tablebackends;

namespace {

class History : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        WriteSetting("Bekreft_Slett", "Nei");
        SetCurrentUserName("KARI");
        df = std::make_unique<TDataFiler>();
        df->SetEngineForAll(m_engine.get());
        ASSERT_TRUE(df->ReklamasjonTable->Open());
    }
    void TearDown() override
    {
        df.reset();
        m_engine.reset();
        ResetSettingsStore();
    }
    DbEngine &db() { return *m_engine; }
    Table &t() { return *df->ReklamasjonTable; }

    // A new complaint, stored at once by the table rules, then put back to browsing.
    int newComplaint()
    {
        EXPECT_TRUE(t().Insert());
        EXPECT_TRUE(t().Post());
        return int(df->ReklamasjonTableid->AsInteger());
    }
    QList<HistoryEntry> history(int id)
    {
        QList<HistoryEntry> out;
        EXPECT_TRUE(ComplaintHistory::Read(db(), id, out)) << db().lastError().message.toStdString();
        return out;
    }
    qint64 rows(const QString &table)
    {
        QVariant v;
        EXPECT_TRUE(db().queryValue("SELECT COUNT(*) FROM " + db().dialect().quote(table), {}, v));
        return v.toLongLong();
    }

    std::unique_ptr<Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    std::unique_ptr<TDataFiler> df;
};

TEST_P(History, ANewComplaintAndEachKindOfFieldChange)
{
    const int id = newComplaint();
    QList<HistoryEntry> h = history(id);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].event, HistoryEvent::New);
    EXPECT_EQ(h[0].user, "KARI");
    EXPECT_LE(qAbs(h[0].time.secsTo(QDateTime::currentDateTime())), 60);

    // One post of a text, a number, a date, a memo and a status: a row for each, nothing for
    // a field stored again with its old value.
    const struct {
        const char *field;
        QVariant value;
        const char *before;
        const char *after;
    } cases[] = {
        {"kunde", QString("Østlandet Trelast AS"), "", "Østlandet Trelast AS"},
        {"kundenr", 10234.0, "", "10234"},
        {"varseldato", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "", "01.03.2026"},
        {"beskrivelse", QString("Sprekk i\nlimtre"), "", "Sprekk i\nlimtre"},
        {"aktiv", 3, "1", "3"},
    };
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    ASSERT_TRUE(t().Edit());
    for (const auto &c : cases)
        t().FieldByName(c.field)->SetValue(c.value);
    df->ReklamasjonTableselger->SetAsString(QString()); // empty before, empty after
    ASSERT_TRUE(t().Post()) << t().LastError().message.toStdString();
    h = history(id);
    ASSERT_EQ(h.size(), 1 + int(std::size(cases)));
    QMap<QString, HistoryEntry> byField;
    for (int i = 0; i + 1 < h.size(); ++i) {
        EXPECT_EQ(h[i].event, HistoryEvent::Changed);
        EXPECT_GT(h[i].number, h.last().number); // newest first
        byField[h[i].field] = h[i];
    }
    for (const auto &c : cases) {
        ASSERT_TRUE(byField.contains(c.field)) << c.field;
        const QString before = QString::fromUtf8(c.before);
        EXPECT_EQ(byField[c.field].oldValue, QString(c.field) == "varseldato" ? today : before) << c.field;
        EXPECT_EQ(byField[c.field].newValue, QString::fromUtf8(c.after)) << c.field;
        EXPECT_EQ(byField[c.field].user, "KARI");
    }

    // A post without a change writes nothing.
    ASSERT_TRUE(t().Edit());
    df->ReklamasjonTablekunde->SetAsString("Østlandet Trelast AS");
    ASSERT_TRUE(t().Post());
    EXPECT_EQ(history(id).size(), h.size());
}

TEST_P(History, ARefusedPostWritesNoRowAndAnUnwritableRowStopsThePost)
{
    const int id = newComplaint();
    const qint64 before = rows("rk_historikk");

    // Another desk changes the complaint while this desk edits it: the post is refused.
    ASSERT_TRUE(t().Edit());
    df->ReklamasjonTablekunde->SetAsString("Fra desk 1");
    {
        std::string why;
        std::unique_ptr<DbEngine> other = m_db->connect(why);
        ASSERT_TRUE(other) << why;
        TDataFiler desk2;
        desk2.SetEngineForAll(other.get());
        ASSERT_TRUE(desk2.ReklamasjonTable->Open());
        ASSERT_TRUE(desk2.ReklamasjonTable->Edit());
        desk2.ReklamasjonTablekunde->SetAsString("Fra desk 2");
        ASSERT_TRUE(desk2.ReklamasjonTable->Post());
    }
    EXPECT_EQ(rows("rk_historikk"), before + 1);
    FailureRecorder recorder;
    EXPECT_FALSE(t().Post());
    EXPECT_EQ(t().LastError().code, DbErrorCode::RecordChanged);
    EXPECT_EQ(rows("rk_historikk"), before + 1);
    ASSERT_TRUE(t().Cancel());
    ASSERT_TRUE(t().Refresh());

    // The history table refuses a row: the complaint's change is rolled back with it.
    if (GetParam() == Backend::SQLite)
        ASSERT_TRUE(db().exec("CREATE TRIGGER rk_refuse BEFORE INSERT ON rk_historikk WHEN NEW.felt = 'tiltak' "
                              "BEGIN SELECT RAISE(ABORT, 'nei'); END"));
    else
        ASSERT_TRUE(db().exec("ALTER TABLE rk_historikk ADD CONSTRAINT rk_refuse CHECK (felt IS NULL OR felt <> 'tiltak')"));
    ASSERT_TRUE(t().Edit());
    df->ReklamasjonTabletiltak->SetAsString("Nytt tiltak");
    EXPECT_FALSE(t().Post());
    ASSERT_TRUE(t().Cancel());
    QVariant stored;
    ASSERT_TRUE(db().queryValue("SELECT tiltak FROM reklamasjon WHERE id = ?", {id}, stored));
    EXPECT_TRUE(stored.isNull() || stored.toString().isEmpty());
    EXPECT_EQ(rows("rk_historikk"), before + 1);
}

TEST_P(History, ADeleteIsRecordedAndTheHistoryStays)
{
    const int first = newComplaint();
    const int id = newComplaint();
    ASSERT_EQ(id, first + 1);
    ASSERT_TRUE(t().Edit());
    df->ReklamasjonTablekunde->SetAsString("Borte AS");
    ASSERT_TRUE(t().Post());
    ASSERT_TRUE(AttachmentStore(db()).Add(id, "foto.jpg", "jpeg", "KARI"));
    ASSERT_TRUE(AttachmentStore(db()).Add(first, "brev.pdf", "pdf", "KARI"));
    ASSERT_TRUE(t().Delete());
    // Its files and deadline went with it; the other complaint keeps its own.
    QVariant left;
    ASSERT_TRUE(db().queryValue("SELECT COUNT(*) FROM rk_vedlegg WHERE id = ?", {id}, left));
    EXPECT_EQ(left.toInt(), 0);
    ASSERT_TRUE(db().queryValue("SELECT COUNT(*) FROM rk_frist WHERE id = ?", {id}, left));
    EXPECT_EQ(left.toInt(), 0);
    ASSERT_TRUE(db().queryValue("SELECT COUNT(*) FROM rk_vedlegg WHERE id = ?", {first}, left));
    EXPECT_EQ(left.toInt(), 1);
    QVariant kept;
    ASSERT_TRUE(db().queryValue("SELECT COUNT(*) FROM rk_historikk WHERE id = ?", {id}, kept));
    EXPECT_EQ(kept.toInt(), 3);
    QList<HistoryEntry> h = history(id);
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].event, HistoryEvent::Deleted);
    EXPECT_EQ(h[0].user, "KARI");

    // The number is given again: the new complaint shows only its own history, the old stays.
    ASSERT_TRUE(t().Last());
    EXPECT_EQ(newComplaint(), id);
    h = history(id);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].event, HistoryEvent::New);
    ASSERT_TRUE(db().queryValue("SELECT COUNT(*) FROM rk_historikk WHERE id = ?", {id}, kept));
    EXPECT_EQ(kept.toInt(), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, History, testing::ValuesIn(all()), name);

} // namespace
