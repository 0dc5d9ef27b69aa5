// Texts on their way into the database, on both engines: NUL characters are removed (the
// server would keep only what stands before one), and a text field's size counts characters,
// so an emoji is one character, is never cut in half, and a text set from code that is too
// long keeps its first characters with a warning in the log.
#include "loglines.h"
#include "catalogue.h"
#include "cp1252.h"
#include "log.h"
#include "settings.h"
#include "table.h"
#include "tablebackends.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tablebackends;

void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");
const QChar kNul(0);

QString x(int n) { return QString(n, QLatin1Char('x')); }

class FieldTexts : public testing::TestWithParam<Backend> {
protected:
    static void SetUpTestSuite()
    {
        s_dir = testenv::scratchDir().release();
        qputenv("APPDATA", (s_dir->path() + "/appdata").toLocal8Bit());
        SettingsStartup(QStringList{QStringLiteral("reklamasjon")});
        SetLogSwitch(true);
        LogFileName();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        db = std::make_unique<Database>(GetParam());
        RK_CONNECT_OR_SKIP(*db, engine);
        RK_CONNECT_OR_SKIP(*db, other);
        table = std::make_unique<Table>(*FindTableDef("ReklamasjonTable"));
        table->SetEngine(engine.get());
        ASSERT_TRUE(table->Open()) << table->LastError().message.toStdString();
        QFile::remove(LogFilePath());
    }

    QStringList logged() { return LoggedLines(); }

    // The value stored in a field of the complaint numbered id, read on the other connection.
    QString stored(int id, const QString &field)
    {
        QVariant v;
        const SqlDialect &d = other->dialect();
        EXPECT_TRUE(other->queryValue("SELECT " + d.quote(field) + " FROM reklamasjon WHERE " + d.quote("id") + " = ?",
                                      {id}, v));
        return v.toString();
    }

    static QTemporaryDir *s_dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<DbEngine> engine, other;
    std::unique_ptr<Table> table;
};
QTemporaryDir *FieldTexts::s_dir = nullptr;

TEST_P(FieldTexts, TextsAreStoredWithoutNulsAndCutOnlyBetweenWholeCharacters)
{
    const struct Case {
        const char *field;  // kunde: string 50, selger: string 6, beskrivelse: memo
        QString in, kept;
        const char *log;    // the warning, when the text is cut
    } cases[] = {
        {"kunde", QString("a") + kNul + "b" + kNul + kNul + "c", "abc", nullptr},
        {"beskrivelse", QString("første") + kNul + " linje\r\n" + kNul + "andre", "første linje\r\nandre", nullptr},
        {"kunde", x(49) + kEmoji, x(49) + kEmoji, nullptr},
        {"kunde", "æøå " + kEmoji + kEmoji, "æøå " + kEmoji + kEmoji, nullptr},
        {"kunde", x(50) + kEmoji, x(50),
         "ADVARSEL: reklamasjon.kunde: teksten er 51 tegn, feltet har plass til 50; resten er kuttet bort"},
        {"kunde", x(48) + kEmoji + kEmoji + kEmoji, x(48) + kEmoji + kEmoji,
         "ADVARSEL: reklamasjon.kunde: teksten er 51 tegn, feltet har plass til 50; resten er kuttet bort"},
        // NULs count for nothing: gone first, the rest fits or is cut.
        {"selger", QString("AB") + kNul + "CD" + kNul + "EF" + kNul, "ABCDEF", nullptr},
        {"selger", QString("AB") + kNul + "CDEFG" + kNul, "ABCDEF",
         "ADVARSEL: reklamasjon.selger: teksten er 7 tegn, feltet har plass til 6; resten er kuttet bort"},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + ": " + c.kept.toStdString());
        QFile::remove(LogFilePath());
        ASSERT_TRUE(table->Append());
        ASSERT_TRUE(table->FieldByName("id")->SetAsInteger(++id));
        Field *f = table->FieldByName(c.field);
        ASSERT_TRUE(f->SetAsString(c.in));
        EXPECT_EQ(f->AsString(), c.kept);
        ASSERT_TRUE(table->Post()) << table->LastError().message.toStdString() << table->LastError().detail.toStdString();
        // What the record shows is what was stored, and both engines store the same.
        EXPECT_EQ(f->AsString(), c.kept);
        EXPECT_EQ(stored(id, c.field), c.kept);
        EXPECT_EQ(logged(), c.log ? QStringList{c.log} : QStringList());
    }
}

TEST_P(FieldTexts, NulsAreRemovedFromEveryTextHandedToTheEngine)
{
    // Statements that bypass the fields: the text is stored, and searched for, without them.
    const SqlDialect &d = engine->dialect();
    ASSERT_TRUE(engine->exec("INSERT INTO reklamasjon (" + d.quote("id") + ", " + d.quote("aktiv") + ", "
                                 + d.quote("kunde") + ", " + d.quote("tiltak") + ") VALUES (?, ?, ?, ?)",
                             {7, 1, QString("x") + kNul + "y", QString("før") + kNul + "etter"}));
    EXPECT_EQ(stored(7, "kunde"), "xy");
    EXPECT_EQ(stored(7, "tiltak"), "føretter");
    QVariant n;
    ASSERT_TRUE(other->queryValue("SELECT COUNT(*) FROM reklamasjon WHERE " + d.quote("kunde") + " = ?",
                                  {QString(kNul) + "x" + kNul + "y"}, n));
    EXPECT_EQ(n.toInt(), 1);
    ASSERT_TRUE(table->Refresh());
    ASSERT_TRUE(table->First());
    EXPECT_EQ(table->FieldByName("tiltak")->AsString(), "føretter");
}

INSTANTIATE_TEST_SUITE_P(Backends, FieldTexts, testing::ValuesIn(all()), name);

} // namespace
