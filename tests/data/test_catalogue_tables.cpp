// Every table of the catalogue on a fresh database: the data module creates it with its indexes
// the first time it is opened, and every field of the layout stores and reads back a value of its
// type through the persistent field objects.
#include "catalogue.h"
#include "settings.h"
#include "tablebackends.h"
#include "tdatafiler.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// A value that fills the field: the longest text it holds (with the letters Windows-1252 has
// beyond ASCII), a number the type keeps exactly, a date with a time of day.
QVariant sample(const FieldDef &f, int row)
{
    switch (f.type) {
    case FieldType::String: {
        const QString base = QStringLiteral("ÆØÅæøå%1-").arg(row);
        QString s;
        while (s.size() < f.size)
            s += base;
        return s.left(f.size);
    }
    case FieldType::Memo: return QStringLiteral("Første linje\r\nAndre linje %1").arg(row);
    case FieldType::SmallInt: return -1200 - row;
    case FieldType::Word: return 65000 + row;
    case FieldType::Integer:
    case FieldType::AutoInc: return 2000000000 + row;
    case FieldType::Float:
    case FieldType::Currency: return 1234567.25 + row;
    case FieldType::Boolean: return row % 2 == 0;
    case FieldType::DateTime: return QDateTime(QDate(2023, 12, 31), QTime(23, 59, 30 + row));
    case FieldType::Date: return QDate(2024, 2, 29);
    case FieldType::Time: return QTime(7, 30);
    case FieldType::Graphic:
    case FieldType::Blob: return QByteArray("\x89PNG\r\n\x1a\n\0\x01", 10) + QByteArray::number(row);
    }
    return {};
}

} // namespace

class CatalogueTables : public ::testing::TestWithParam<tablebackends::Backend> {
};

TEST_P(CatalogueTables, EveryTableIsCreatedAndEveryFieldRoundTrips)
{
    tablebackends::Database database(GetParam());
    std::unique_ptr<DbEngine> engine;
    RK_CONNECT_OR_SKIP(database, engine);
    DbEngine &db = *engine;
    ResetSettingsStore();
    OpenSettingsFile(database.folder() + "/VARNHOLT.INI");
    WriteSetting("LagreNyPost", "Nei");
    {
        TDataFiler df;
        df.SetEngineForAll(&db);
        ASSERT_EQ(df.AllTables().size(), TableCatalogue().size());
        for (Table *t : df.AllTables()) {
            const TableDef &def = t->Def();
            const std::string where = def.component.toStdString();
            EXPECT_FALSE(db.tableExists(def.tableName)) << where;
            // Detail tables follow an open master; without one they would show nothing.
            for (Table *m : df.AllTables()) {
                if (!def.masterSource.isEmpty() && m->Def().dataSource == def.masterSource && !m->Active()) {
                    ASSERT_TRUE(m->Open()) << where;
                }
            }
            if (!t->Active()) {
                ASSERT_TRUE(t->Open()) << where << ": " << t->LastError().message.toStdString();
            }
            EXPECT_TRUE(db.tableExists(def.tableName)) << where;
            for (const IndexDef &ix : def.indexes)
                EXPECT_TRUE(t->HasIndex(ix.name)) << where << " " << ix.name.toStdString();
            // The persistent field objects are the table's own fields, in layout order.
            ASSERT_EQ(t->FieldCount(), def.fields.size()) << where;
            for (int i = 0; i < def.fields.size(); ++i) {
                EXPECT_EQ(t->Fields()[i]->FieldName(), def.fields[i].name) << where;
                EXPECT_EQ(t->Fields()[i]->Name(), def.fields[i].component) << where;
            }
            t->Close();
        }

        // Two records per table, stored with no rule in the way, then read back.
        for (Table *t : df.AllTables()) {
            const TableDef &def = t->Def();
            const std::string where = def.component.toStdString();
            t->BeforeInsert = nullptr;
            t->OnNewRecord = nullptr;
            t->BeforePost = nullptr;
            t->AfterOpen = nullptr;
            t->AfterScroll = nullptr;
            t->AfterPost = nullptr;
            t->SetMasterSource(nullptr);
            t->SetFiltered(false);
            ASSERT_TRUE(t->Open()) << where;
            for (int row = 0; row < 2; ++row) {
                ASSERT_TRUE(t->Append()) << where;
                for (Field *f : t->Fields()) {
                    if (!f->Calculated()) {
                        ASSERT_TRUE(f->SetValue(sample(f->Def(), row)))
                            << where << "." << f->FieldName().toStdString() << ": "
                            << t->LastError().message.toStdString();
                    }
                }
                ASSERT_TRUE(t->Post()) << where << ": " << t->LastError().message.toStdString();
            }
            t->Close();
            ASSERT_TRUE(t->Open()) << where;
            ASSERT_TRUE(t->SetIndexName(QString()));
            EXPECT_EQ(t->RecordCount(), 2) << where;
            ASSERT_TRUE(t->First());
            for (int row = 0; row < 2; ++row, t->Next()) {
                for (Field *f : t->Fields()) {
                    if (!f->Calculated()) {
                        EXPECT_EQ(f->Value(), sample(f->Def(), row))
                            << where << "." << f->FieldName().toStdString() << " row " << row;
                    }
                }
            }
            t->Close();
        }
    }
    ResetSettingsStore();
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogueTables, ::testing::ValuesIn(tablebackends::all()),
                         tablebackends::name);
