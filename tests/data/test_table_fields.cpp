// Persistent fields: conversions on the way in, texts on the way out, display attributes.
#include "field.h"
#include "norwegiancollation.h"
#include "sqliteengine.h"
#include "table.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// Opens a table on an SQLite file in a scratch directory and leaves it in insert state, ready for
// values. The members are destroyed from the bottom up: the table first, then the engine, and last
// the directory that holds the file.
struct Fixture {
    std::unique_ptr<QTemporaryDir> dir = testenv::scratchDir();
    SqliteEngine engine;
    std::unique_ptr<Table> table;

    explicit Fixture(const QList<FieldDef> &fields)
    {
        TableDef def;
        def.component = QStringLiteral("ProveTable");
        def.tableName = QStringLiteral("prove");
        def.fields = fields;
        EXPECT_TRUE(engine.open(dir->filePath(QStringLiteral("f.db"))));
        table = std::make_unique<Table>(def);
        table->SetEngine(&engine);
        EXPECT_TRUE(table->Open());
        EXPECT_TRUE(table->Insert());
    }
};

// The field is called felt unless the caller renames it, which is needed when one table has
// several fields.
FieldDef make(FieldType t, int size = 0, const char *boolText = "", const char *format = "")
{
    FieldDef f;
    f.name = QStringLiteral("felt");
    f.type = t;
    f.size = size;
    f.boolText = QString::fromUtf8(boolText);
    f.displayFormat = QString::fromUtf8(format);
    return f;
}

TEST(TableFields, ValuesConvertAndReadBackAsTheirTexts)
{
    // Each case gives a field, a value, whether it is accepted, and the plain and displayed texts.
    // Text that is too long is cut to the size and accepted, but a number out of range or with
    // decimals in an integer field is refused and not rounded. Number texts may have spaces and a
    // decimal comma. A null text is accepted and empties the field.
    const struct Case {
        FieldDef def;
        QVariant in;
        bool accepted;
        const char *asString;
        const char *displayText;
    } cases[] = {
        {make(FieldType::String, 5), QStringLiteral("Østerdal"), true, "Øster", "Øster"},
        {make(FieldType::SmallInt), QStringLiteral(" 42 "), true, "42", "42"},
        {make(FieldType::SmallInt), 40000, false, "", ""},
        {make(FieldType::Word), -1, false, "", ""},
        {make(FieldType::Integer), 12.5, false, "", ""},
        {make(FieldType::Integer), QStringLiteral("12a"), false, "", ""},
        {make(FieldType::Float), QStringLiteral("1 234,5"), true, "1234.5", "1234.5"},
        {make(FieldType::Float), 123.0, true, "123", "123"},
        {make(FieldType::Float, 0, "", "#,##0.00"), 1234567.891, true, "1234567.891", "1 234 567.89"},
        {make(FieldType::Currency), -1500.0, true, "-1500", "-1 500.00"},
        {make(FieldType::Boolean, 0, "Ja;nei"), false, true, "nei", "nei"},
        {make(FieldType::Boolean, 0, "Ja;Nei"), QStringLiteral("ja"), true, "Ja", "Ja"},
        {make(FieldType::Boolean), true, true, "True", "True"},
        {make(FieldType::Boolean, 0, "Ja;Nei"), QStringLiteral("kanskje"), false, "", ""},
        {make(FieldType::DateTime), QStringLiteral("31.12.2011"), true, "31.12.2011", "31.12.2011"},
        {make(FieldType::DateTime), QStringLiteral("1.2.2011 8:05"), true, "01.02.2011 08:05:00", "01.02.2011 08:05:00"},
        {make(FieldType::DateTime, 0, "", "dd.mm.yyyy hh:nn"), QDateTime(QDate(2011, 3, 4), QTime(9, 7)), true,
         "04.03.2011 09:07:00", "04.03.2011 09:07"},
        {make(FieldType::DateTime), QStringLiteral("32.01.2011"), false, "", ""},
        {make(FieldType::Date), QDateTime(QDate(2020, 2, 29), QTime(13, 0)), true, "29.02.2020", "29.02.2020"},
        {make(FieldType::Time), QStringLiteral("7:30"), true, "07:30:00", "07:30:00"},
        {make(FieldType::Memo), QStringLiteral("a\r\nb æøå"), true, "a\r\nb æøå", "a\r\nb æøå"},
        {make(FieldType::Integer), QString(), true, "", ""},
    };
    for (const Case &c : cases) {
        // A new database for each case keeps a value from leaking into the next one.
        Fixture fx({c.def});
        Field *f = fx.table->FieldByName(QStringLiteral("felt"));
        const bool ok = f->SetValue(c.in);
        EXPECT_EQ(ok, c.accepted) << c.in.toString().toStdString();
        // A refused value leaves the field empty, so the expected texts are blank in those cases.
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << c.in.toString().toStdString();
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.displayText)) << c.in.toString().toStdString();
        // What was accepted survives the trip through the database.
        ASSERT_TRUE(fx.table->Post());
        fx.table->Close();
        ASSERT_TRUE(fx.table->Open());
        // The field object is the same one as before the close; it stays valid as long as the
        // table and now shows the stored record.
        EXPECT_EQ(f->AsString(), QString::fromUtf8(c.asString)) << "stored " << c.in.toString().toStdString();
    }
}

TEST(TableFields, DisplayAttributesComeFromTheLayout)
{
    FieldDef a = make(FieldType::String, 25);
    a.name = QStringLiteral("E-mail");
    a.displayLabel = QStringLiteral("E-post / URL");
    a.component = QStringLiteral("KontaktTableEmail");
    FieldDef b = make(FieldType::SmallInt);
    b.name = QStringLiteral("aktiv");
    b.visible = false;
    FieldDef c = make(FieldType::DateTime);
    c.name = QStringLiteral("dato");
    c.displayWidth = 10;
    Fixture fx({a, b, c});
    // Fields are found without regard to case.
    Field *email = fx.table->FindField(QStringLiteral("e-MAIL"));
    ASSERT_NE(email, nullptr);
    // The component name is used when the field has one. Otherwise the name is put together from
    // the table's component and the field, as in "ProveTable" + "aktiv" below.
    EXPECT_EQ(email->Name(), "KontaktTableEmail");
    EXPECT_EQ(email->DisplayLabel(), "E-post / URL");
    // Without a display width of its own a text field takes its size. A SmallInt gets 6, enough
    // for "-32768", and a width given in the definition, like 10 for dato, goes first.
    EXPECT_EQ(email->DisplayWidth(), 25);
    Field *aktiv = fx.table->FieldByName(QStringLiteral("aktiv"));
    EXPECT_EQ(aktiv->Name(), "ProveTableaktiv");
    EXPECT_EQ(aktiv->DisplayLabel(), "aktiv");
    EXPECT_FALSE(aktiv->Visible());
    EXPECT_EQ(aktiv->DisplayWidth(), 6);
    EXPECT_EQ(fx.table->FieldByName(QStringLiteral("dato"))->DisplayWidth(), 10);
    // An unknown name gives a null pointer, so callers of FindField must check the result.
    EXPECT_EQ(fx.table->FindField(QStringLiteral("finnes_ikke")), nullptr);
    // Field names with odd characters are quoted, not pasted, into the SQL.
    ASSERT_TRUE(email->SetAsString(QStringLiteral("a\"b'c")));
    ASSERT_TRUE(fx.table->Post());
    EXPECT_EQ(email->AsString(), "a\"b'c");
}

TEST(TableFields, NorwegianOrder)
{
    // É sorts with E, and Ä with Æ, so "Äpple" and "Ærlig" are decided by p before r. Æ, Ø and Å
    // follow Z. When nothing else differs, the capital letter comes first.
    const QStringList sorted{"Aker", "aker", "Berg", "Ebbe", "Émile", "Kåre", "Zeta", "Äpple", "Ærlig", "Ørn2", "Øst",
                             "Ås", "åsen"};
    // Compares neighbours, so a failure names the exact pair that is out of order.
    for (int i = 0; i + 1 < sorted.size(); ++i)
        EXPECT_LT(CompareNorwegian(sorted[i], sorted[i + 1]), 0) << sorted[i].toStdString() << " < " << sorted[i + 1].toStdString();
    // The third argument makes the comparison ignore case. Without it the two spellings must
    // differ, which gives an index a fixed order for them.
    EXPECT_EQ(CompareNorwegian(QStringLiteral("Ås"), QStringLiteral("ås"), true), 0);
    EXPECT_NE(CompareNorwegian(QStringLiteral("Ås"), QStringLiteral("ås")), 0) << "total order tells case apart";
}

} // namespace
