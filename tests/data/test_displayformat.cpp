// Display formats of number fields: the formats the layouts carry and the placeholder rules
// behind them ('0' always a digit, '#' only where the number has one, other text as it stands).
#include "catalogue.h"
#include "field.h"
#include "table.h"

#include <gtest/gtest.h>

namespace {

// Turns sample values into display text and compares it with the expected text, without a
// database. numberField makes a field definition around one format, and shown wraps it in a
// one-field table and asks the field for its text. The second test uses neither helper and builds
// its tables from the catalogue, so a changed format in a layout shows up there.
FieldDef numberField(const char *format, FieldType type = FieldType::Float)
{
    FieldDef f;
    f.name = QStringLiteral("felt");
    f.type = type;
    f.displayFormat = QString::fromUtf8(format);
    return f;
}

// The table is not opened and has no record: the value goes in as an argument, so the definition
// alone decides the text. The name looked up must stay the one numberField gives.
QString shown(const FieldDef &f, const QVariant &v)
{
    TableDef def;
    def.component = QStringLiteral("ProveTable");
    def.tableName = QStringLiteral("prove");
    def.fields = {f};
    Table t(def);
    return t.FieldByName(QStringLiteral("felt"))->DisplayTextOf(v);
}

} // namespace

TEST(DisplayFormat, PlaceholdersLiteralsAndSections)
{
    // Rounding has to come before optional places are dropped: 8.04 under ##.#% becomes 8.0, then
    // both the zero and the point go, giving 8%. A value that rounds to zero loses its minus sign,
    // so -0.001 gives 0.00.
    const struct {
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"0.00", 0.5, "0.50"},
        {"0.00", -2.346, "-2.35"},
        {"0.00", -0.001, "0.00"},
        {"0.000", 1.0, "1.000"},
        {"#,##0.00", 1234567.891, "1 234 567.89"},
        {"#,##0.00", 0, "0.00"},
        {"##.#%", 25, "25%"},
        {"##.#%", 12.5, "12.5%"},
        {"##.#%", 8.04, "8%"},
        {"##.#%", -7.26, "-7.3%"},
        {"#.##", 0.5, ".5"},
        {"#.##", 1234.567, "1234.57"},
        {"0", 2.6, "3"},
        {"000", 7, "007"},
        {"'kr '#,##0", 12345, "kr 12 345"},
        {"\"ca. \"0\" stk\"", 4, "ca. 4 stk"},
        {"#,##0.00;(#,##0.00)", -1500, "(1 500.00)"},
        {"#,##0.00;;Null", 0, "Null"},
        {"#,##0.00;;Null", 3, "3.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(numberField(c.format), c.value), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
    EXPECT_EQ(shown(numberField("##.#%"), QVariant()), QString()); // an empty field shows nothing
}

TEST(DisplayFormat, LayoutFormatsShowTheirValues)
{
    const struct {
        const char *component;
        const char *field;
        double value;
        const char *text;
    } cases[] = {
        {"PosteringTable", "MVAPROSENT", 25, "25%"},
        {"PosteringTable", "INVPROSENT", 2.5, "2.5%"},
        {"VareRegister", "Variabel", 0.25, "0.250"},
        {"VareRegister", "Kostpris", 1999.5, "1999.50"},
        {"FirmaTable", "Saldo", -12500, "-12 500.00"}, // currency without a format of its own
        {"TilbudTable", "Totalsum", 100, "100.00"},
    };
    for (const auto &c : cases) {
        const TableDef *def = FindTableDef(QString::fromUtf8(c.component));
        // The definition is dereferenced next, so an unknown component must end the test here.
        ASSERT_NE(def, nullptr) << c.component;
        Table t(*def);
        EXPECT_EQ(t.FieldByName(QString::fromUtf8(c.field))->DisplayTextOf(c.value), QString::fromUtf8(c.text))
            << c.component << "." << c.field;
    }
}
