// The data module's table rules on a real SQLite database: new complaints, the moves after
// opening, the delete rules of every table, the tables that follow another table's current
// record, required fields and default expressions.
#include "catalogue.h"
#include "dbengine.h"
#include "settings.h"
#include "failurerecorder.h"
#include "modalwatch.h"
#include "tablebackends.h"
#include "tdatafiler.h"
#include "testenv.h"
#include "tjaneiform.h"
#include "tmsgform.h"
#include "tslettedialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Clicks the first button that would be visible with the dialog and whose text matches exactly, so
// the "&" of the shortcut must be given as well. When no button matches, nothing is clicked.
void clickButton(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isVisibleTo(w) && b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
}

// Fixture run once per backend. Each test gets its own database, engine and data module, and the
// tests compare what the module's tables report with what direct SQL finds in the database.
class Rules : public ::testing::TestWithParam<tablebackends::Backend> {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<tablebackends::Database>(GetParam());
        RK_CONNECT_OR_SKIP(*m_db, m_engine);
        // The store is emptied before this test's own settings file is opened, so that an answer
        // such as "Nei" written by an earlier test cannot change the rules under test.
        ResetSettingsStore();
        OpenSettingsFile(m_db->folder() + "/VARNHOLT.INI");
        df = std::make_unique<TDataFiler>();
        df->SetEngineForAll(m_engine.get());
    }
    void TearDown() override
    {
        // The data module goes first because its tables were given a raw pointer to the engine,
        // which therefore has to outlive them.
        df.reset();
        m_engine.reset();
        ResetSettingsStore();
    }

    // Stores a row straight in the database, past every rule.
    void put(const TableDef &def, const QVariantMap &values)
    {
        // The table is made here if needed, so a test can put rows before the data module opens
        // it. A failed assertion leaves only this helper, not the calling test, which runs on with
        // the failure recorded.
        ASSERT_TRUE(db().ensureTable(def));
        QStringList cols, marks;
        QVariantList params;
        // Columns, marks and parameters are filled in the same pass so that they stay in step.
        // Every key must name a field of def, since the result of the lookup is used without a
        // check.
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << db().dialect().quote(def.field(it.key())->name);
            marks << QStringLiteral("?");
            params << db().dialect().toDb(it.value());
        }
        ASSERT_TRUE(db().exec("INSERT INTO " + db().dialect().quote(def.tableName) + " (" + cols.join(", ")
                                + ") VALUES (" + marks.join(", ") + ")",
                            params))
            << db().lastError().message.toStdString();
    }
    // The condition is raw SQL: names in it must be passed through q() and values bound through
    // params. The query goes straight to the engine, so it also counts rows that a table's filter
    // hides.
    qint64 count(const QString &table, const QString &where = QString(), const QVariantList &params = {})
    {
        QVariant v;
        EXPECT_TRUE(db().queryValue("SELECT COUNT(*) FROM " + db().dialect().quote(table)
                                      + (where.isEmpty() ? QString() : " WHERE " + where),
                                  params, v));
        return v.toLongLong();
    }
    QString q(const QString &name) { return db().dialect().quote(name); }

    std::unique_ptr<tablebackends::Database> m_db;
    std::unique_ptr<DbEngine> m_engine;
    DbEngine &db() { return *m_engine; }
    std::unique_ptr<TDataFiler> df;
};

} // namespace

TEST_P(Rules, NewComplaintIsNumberedDatedAndStoredAtOnce)
{
    Table &t = *df->ReklamasjonTable;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Append());
    EXPECT_EQ(df->ReklamasjonTableid->AsInteger(), 1); // an empty table starts at 1
    EXPECT_EQ(df->ReklamasjonTableaktiv->AsInteger(), 1);
    EXPECT_EQ(df->ReklamasjonTablevarseldato->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // Stored with only these fields, and back in edit state for the user.
    EXPECT_EQ(t.State(), TableState::Edit);
    // Asked of the database before the user has posted anything, which shows that Append itself
    // stored the row.
    EXPECT_EQ(count("reklamasjon", q("id") + "=1 AND " + q("aktiv") + "=1"), 1);
    df->ReklamasjonTablekunde->SetAsString(QStringLiteral("Ærlig Å/S"));
    ASSERT_TRUE(t.Post());
    // Still one row: the Post after the edit updated the row stored by Append instead of inserting
    // a second one.
    EXPECT_EQ(count("reklamasjon"), 1);
    EXPECT_EQ(count("reklamasjon", q("kunde") + "=?", {QStringLiteral("Ærlig Å/S")}), 1);
}

TEST_P(Rules, NumberIsAboveEveryComplaintAndOrderAndFilterStay)
{
    const TableDef &def = *FindTableDef("ReklamasjonTable");
    // Odd numbers get status 5 and even ones 1, so the standing filter shows them all. The
    // customer names count down while the numbers count up, "Kunde 56" for complaint 1, so sorting
    // by customer does not follow the numbering.
    for (int id = 1; id <= 56; ++id)
        put(def, {{"id", id}, {"aktiv", id % 2 ? 5 : 1}, {"kunde", QString("Kunde %1").arg(57 - id)}});
    put(def, {{"id", 57}, {"aktiv", 10}, {"kunde", "Avvist kunde"}}); // hidden by the filter

    Table &t = *df->ReklamasjonTable;
    ASSERT_TRUE(t.Open());
    EXPECT_TRUE(t.Filtered());
    EXPECT_EQ(t.Filter(), "aktiv<10");
    EXPECT_EQ(df->ReklamasjonTableid->AsInteger(), 56); // opened on its last visible record
    // The new complaint will get status 1, which this filter hides, and the customer index sorts
    // by something other than the number. Numbering must not depend on either.
    ASSERT_TRUE(t.SetFilter("aktiv=5"));
    ASSERT_TRUE(t.AddIndex("kunde", "kunde"));
    ASSERT_TRUE(t.SetIndexName("kunde"));

    ASSERT_TRUE(t.Insert());
    // Complaint 57 is hidden by both the standing filter and the one set here, yet it counts: the
    // highest stored number is 57, so the next is 58.
    EXPECT_EQ(df->NesteReklamasjonNr, 58);
    // Stored at once, and the user goes on editing it although the filter does not show it.
    EXPECT_EQ(count("reklamasjon", q("id") + "=58 AND " + q("aktiv") + "=1"), 1);
    EXPECT_EQ(t.State(), TableState::Edit);
    EXPECT_EQ(df->ReklamasjonTableid->AsInteger(), 58);
    df->ReklamasjonTablekunde->SetAsString("Ny kunde");
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(count("reklamasjon", q("id") + "=58 AND " + q("kunde") + "=?", {QStringLiteral("Ny kunde")}), 1);
    // Together with the check before it, this shows that the post changed complaint 58 and no
    // other row.
    EXPECT_EQ(count("reklamasjon", q("kunde") + "=?", {QStringLiteral("Ny kunde")}), 1);
    EXPECT_EQ(t.IndexName(), "kunde");
    EXPECT_TRUE(t.Filtered());
    EXPECT_EQ(t.Filter(), "aktiv=5");

    // The highest number deleted is given again.
    ASSERT_TRUE(db().exec("DELETE FROM " + q("reklamasjon") + " WHERE " + q("id") + " IN (57, 58)"));
    // The rows were deleted behind the table's back, so it has to read again before the next
    // Append.
    ASSERT_TRUE(t.Refresh());
    // With this answer Append no longer stores the row at once. The number is still given: 56 is
    // now the highest, so the new complaint is 57.
    WriteSetting("LagreNyPost", "Nei");
    ASSERT_TRUE(t.Append());
    EXPECT_EQ(df->ReklamasjonTableid->AsInteger(), 57);
    // Not stored until the user posts; cancelling leaves nothing behind.
    EXPECT_EQ(t.State(), TableState::Insert);
    EXPECT_EQ(count("reklamasjon", q("id") + "=57"), 0);
    ASSERT_TRUE(t.Cancel());
    EXPECT_EQ(count("reklamasjon"), 56);
}

TEST_P(Rules, TablesOpenOnTheirLastRecord)
{
    const struct {
        const char *component;
        const char *field;
    } cases[] = {{"ReklamasjonTable", "id"}, {"TilbudTable", "Nummer"}, {"Fakturatable", "Nummer"},
                 {"OrdreTable", "Nummer"},   {"InnkjopTable", "Nummer"}, {"ProsjektTable", "PROSJEKTNR"}};
    for (const auto &c : cases) {
        const TableDef &def = *FindTableDef(c.component);
        // Stored out of order so that the highest number, 30, and the last one stored, 20, are
        // different records. The second value goes to "aktiv" where the table has it, and 3 is low
        // enough to pass the complaint filter.
        for (int n : {30, 10, 20})
            put(def, {{c.field, n}, {def.field("aktiv") ? "aktiv" : "Navn", 3}});
        Table *t = df->TableComponent(c.component);
        ASSERT_TRUE(t->Open()) << c.component;
        // The complaint table has no index of its own: its last record is the last one stored.
        const int last = def.indexName.isEmpty() && def.indexFieldNames.isEmpty() ? 20 : 30;
        EXPECT_EQ(t->FieldByName(c.field)->AsInteger(), last) << c.component;
        // Either the cursor already reports the end or there is no next record to move to; both
        // mean that the table stands on its last one.
        EXPECT_TRUE(t->Eof() || !t->Next()) << c.component;
    }

    const TableDef &poster = *FindTableDef("PosteringTable");
    // The highest number, 1007, is neither the first nor the last stored, so landing on it proves
    // that the order comes from the index.
    for (int n : {1005, 1001, 1007, 1003})
        put(poster, {{"REGNR", n}, {"NAVN", "Postering"}});
    Table &p = *df->PosteringTable;
    // The index name is cleared first, so the "REGNR" found afterwards must have been set by
    // opening the table.
    p.SetIndexName(QString());
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(p.IndexName(), "REGNR");
    EXPECT_EQ(df->PosteringTableREGNR->AsInteger(), 1007);
    EXPECT_EQ(df->NestePosteringNr, 1008);
}

TEST_P(Rules, DeleteAsksUnlessSwitchedOff)
{
    // Every table whose delete rule lives in the data module, in catalogue order.
    const char *confirming[] = {
        "ReklamasjonTable", "PersonTable", "JobbTable", "Utstyrtable", "KabelTable", "DokumentTable",
        "BildeTable", "VareTable", "VareRegister", "VareTable2", "ButikkTable", "InnkjopTable",
        "InnkjopVareTable", "KalkulerTable", "KalkulerVaretable", "KontoTable", "PosteringTable",
        "KmTable", "ReiseTable", "ProsjektTable", "SystemTable", "OrdreTable", "OrdreVareTable",
        "FakturaVareTable", "TilbudTable", "TilbudVareTable"};
    for (const char *component : confirming) {
        Table *t = df->TableComponent(component);
        const TableDef &def = t->Def();
        // One row is built from the catalogue for any table: every stored number is 1, and
        // required dates get a fixed day. This also gives "aktiv" the value 1, which the complaint
        // filter lets through.
        QVariantMap row;
        for (const FieldDef &f : def.fields)
            if (!f.calculated && (f.type == FieldType::Float || f.type == FieldType::Integer
                                  || f.type == FieldType::SmallInt))
                row.insert(f.name, 1);
            else if (f.required && f.type == FieldType::DateTime)
                row.insert(f.name, QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        put(def, row);
        ASSERT_TRUE(t->Open()) << component;
        ASSERT_FALSE(t->IsEmpty()) << component;

        {   // "Avbryt": the record stays, and nothing else is shown.
            // The watch must be in place before Delete is called, because Delete waits for the
            // dialog's answer and the watch is what clicks the button.
            ModalWatch a([](QWidget *w) { clickButton(w, "&Avbryt"); });
            EXPECT_FALSE(t->Delete()) << component;
            ASSERT_EQ(a.seen.size(), 1) << component;
            EXPECT_TRUE(a.seen[0].contains("slette denne posten ?")) << component;
            // The flag marks a delete the user turned down, as opposed to one that failed with an
            // error.
            EXPECT_TRUE(t->LastError().aborted) << component;
            EXPECT_EQ(count(def.tableName), 1) << component;
        }
        {   // "O&k" deletes.
            ModalWatch a([](QWidget *w) { clickButton(w, "O&k"); });
            EXPECT_TRUE(t->Delete()) << component;
            EXPECT_EQ(a.seen.size(), 1) << component;
            EXPECT_EQ(count(def.tableName), 0) << component;
        }
        // "O&k" removed the row, so it is stored again, and the table must read it because put()
        // goes past it.
        put(def, row);
        ASSERT_TRUE(t->Refresh());
        {   // "Nei" (exactly) deletes without asking; "nei" still asks.
            WriteSetting("Bekreft_Slett", "nei");
            // One watch covers both deletes. It sees a dialog for "nei", and the count staying at
            // 1 after "Nei" shows that the second delete asked nothing.
            ModalWatch a([](QWidget *w) { clickButton(w, "&Avbryt"); });
            EXPECT_FALSE(t->Delete()) << component;
            EXPECT_EQ(a.seen.size(), 1) << component;
            WriteSetting("Bekreft_Slett", "Nei");
            EXPECT_TRUE(t->Delete()) << component;
            EXPECT_EQ(a.seen.size(), 1) << component;
            EXPECT_EQ(count(def.tableName), 0) << component;
            // The next table in the loop is expected to ask again, so "Nei" must not be left
            // standing.
            WriteSetting("Bekreft_Slett", "");
        }
        t->Close();
    }
}

TEST_P(Rules, InvoicesAreNeverDeletedAndExpensesWithoutAsking)
{
    WriteSetting("Bekreft_Slett", "Nei"); // not even when deleting asks nothing
    put(*FindTableDef("Fakturatable"), {{"Nummer", 4711}, {"Navn", "Kunde"}});
    Table &f = *df->Fakturatable;
    ASSERT_TRUE(f.Open());
    // Only the message window is answered, and the watch lives to the end of the test so that a
    // dialog from the later expense delete would be counted too.
    ModalWatch a([](QWidget *w) {
        if (auto *m = qobject_cast<TMsgForm *>(w))
            QTest::mouseClick(m->OkKnapp, Qt::LeftButton);
    });
    EXPECT_FALSE(f.Delete());
    ASSERT_EQ(a.seen.size(), 1);
    EXPECT_TRUE(a.seen[0].contains("Kan ikke slette faktura"));
    EXPECT_TRUE(a.seen[0].contains(
        "Du kan sette faktura som feil-faktura ved å velge \"Mulihgeter|Merke faktura som feil\"."));
    // The invoices are stored in the table "f99"; the refused row is still there and the table is
    // back in browse state, not stuck halfway through a delete.
    EXPECT_EQ(count("f99"), 1);
    EXPECT_EQ(f.State(), TableState::Browse);

    WriteSetting("Bekreft_Slett", "");
    // The trip and the expense share REGNR 3, and the trip is opened first so that it is the
    // current record when the expenses are opened.
    put(*FindTableDef("ReiseTable"), {{"REGNR", 3}, {"REISERUTE", "Bodø - Svolvær"}});
    put(*FindTableDef("UtleggTable"), {{"REGNR", 3}, {"TEKST", "Ferje"}});
    ASSERT_TRUE(df->ReiseTable->Open());
    Table &u = *df->UtleggTable;
    ASSERT_TRUE(u.Open());
    EXPECT_TRUE(u.Delete());
    // The one window seen is still the invoice message, so the expense went without a question
    // although "Nei" is no longer set.
    EXPECT_EQ(a.seen.size(), 1);
    EXPECT_EQ(count("UTLEGG"), 0);
}

TEST_P(Rules, PartsFollowTheProjectAndJobsTheEquipment)
{
    const TableDef &prosjekt = *FindTableDef("ProsjektTable");
    const TableDef &system = *FindTableDef("SystemTable");
    for (int p : {100, 200})
        put(prosjekt, {{"PROSJEKTNR", p}, {"PROSNAVN", QString("Prosjekt %1").arg(p)}});
    // Project 100 has two parts and 200 has one. The part under 300 belongs to no project yet; it
    // is there for the renumbering further down.
    for (auto [p, s] : {std::pair{100, 1}, {100, 2}, {200, 1}, {300, 1}})
        put(system, {{"PROSJEKTNR", p}, {"SYSTEMNR", s}});

    Table &sys = *df->SystemTable;
    // The parts are opened before the projects, so that opening the project table already has an
    // open table to filter.
    ASSERT_TRUE(sys.Open());
    Table &pro = *df->ProsjektTable;
    ASSERT_TRUE(pro.Open()); // on its last project, 200
    EXPECT_EQ(sys.Filter(), "PROSJEKTNR=200");
    EXPECT_TRUE(sys.Filtered());
    EXPECT_EQ(sys.RecordCount(), 1);
    ASSERT_TRUE(pro.First());
    EXPECT_EQ(sys.Filter(), "PROSJEKTNR=100");
    EXPECT_EQ(sys.RecordCount(), 2);
    // After a post the parts follow the project's (new) number.
    ASSERT_TRUE(pro.Edit());
    // Project 100 becomes 300. Its two old parts keep number 100 and drop out of view, and the
    // single part stored under 300 takes their place.
    df->ProsjektTablePROSJEKTNR->SetAsFloat(300);
    ASSERT_TRUE(pro.Post());
    EXPECT_EQ(sys.Filter(), "PROSJEKTNR=300");
    EXPECT_EQ(sys.RecordCount(), 1);

    const TableDef &utstyr = *FindTableDef("Utstyrtable");
    const TableDef &jobb = *FindTableDef("JobbTable");
    // One key has a fraction and one is whole, to check how a number is written into the filter
    // text: 1.5 keeps its decimal point, while 7.0 becomes plain 7.
    for (double u : {1.5, 7.0})
        put(utstyr, {{"UTSTYRNR", u}, {"KOMPONENT", "Pumpe"}});
    for (auto [u, j] : {std::pair{1.5, 1}, {1.5, 2}, {7.0, 1}})
        put(jobb, {{"UTSTYRNR", u}, {"JOBB", j}});
    Table &job = *df->JobbTable;
    Table &uts = *df->Utstyrtable;
    ASSERT_TRUE(uts.Open()); // the jobs table is opened on demand, for the first equipment
    EXPECT_TRUE(job.Active());
    EXPECT_TRUE(job.Filtered());
    EXPECT_EQ(job.Filter(), "UTSTYRNR=1.5");
    EXPECT_EQ(job.RecordCount(), 2);
    ASSERT_TRUE(uts.Last());
    EXPECT_EQ(job.Filter(), "UTSTYRNR=7");
    EXPECT_EQ(job.RecordCount(), 1);
    WriteSetting("Bekreft_Slett", "Nei");
    // With the question switched off no dialog waits for an answer. Deleting equipment 7 leaves
    // 1.5 as the current record, and the jobs must follow a move caused by a delete just as they
    // follow Last().
    ASSERT_TRUE(uts.Delete()); // back on 1.5
    EXPECT_EQ(job.Filter(), "UTSTYRNR=1.5");
    EXPECT_EQ(job.RecordCount(), 2);
}

TEST_P(Rules, PartsThatCannotFollowTheProjectAreReported)
{
    put(*FindTableDef("ProsjektTable"), {{"PROSJEKTNR", 1}});
    put(*FindTableDef("ProsjektTable"), {{"PROSJEKTNR", 2}});
    put(*FindTableDef("SystemTable"), {{"PROSJEKTNR", 2}, {"SYSTEMNR", 1}});
    Table &sys = *df->SystemTable;
    Table &pro = *df->ProsjektTable;
    ASSERT_TRUE(sys.Open());
    ASSERT_TRUE(pro.Open()); // project 2
    ASSERT_EQ(sys.RecordCount(), 1);
    // A pending change to a part that another desk has changed meanwhile cannot be stored, so
    // the parts cannot be moved to the next project.
    ASSERT_TRUE(sys.Edit());
    df->SystemTableTEKST->SetAsString("Endret her");
    // Raising the version in the database makes the copy held by the parts table out of date, so
    // its pending change is refused when the filter change tries to store it.
    ASSERT_TRUE(db().exec("UPDATE " + q("SYSTEMER") + " SET " + SqlDialect::versionColumn() + " = "
                          + SqlDialect::versionColumn() + " + 1"));
    FailureRecorder watch;
    // The move itself succeeds: the project table does go to project 1, and the trouble with the
    // parts is only reported. The parts keep the filter for project 2, where the unsaved change
    // belongs.
    ASSERT_TRUE(pro.First());
    ASSERT_EQ(watch.errors.size(), 1);
    EXPECT_EQ(watch.errors[0].heading, "Kan ikke lage filter på dette prosjekt");
    EXPECT_EQ(watch.errors[0].second, "SYSTEMER");
    EXPECT_EQ(sys.Filter(), "PROSJEKTNR=2");
}

TEST_P(Rules, DetailTablesFollowTheirMaster)
{
    int links = 0;
    // The links are read from the catalogue rather than listed here, so a newly linked table is
    // tested as well, and the count at the end must then be raised.
    for (Table *detail : df->AllTables()) {
        const TableDef &def = detail->Def();
        if (def.masterSource.isEmpty())
            continue;
        ++links;
        Table *master = nullptr;
        // A detail names the data source it follows, not the table, so the master is found by
        // searching for the table that carries that source.
        for (Table *m : df->AllTables())
            if (m->Def().dataSource == def.masterSource)
                master = m;
        ASSERT_TRUE(master);
        ASSERT_EQ(detail->MasterSource(), df->SourceOf(master)) << def.component.toStdString();
        const QString link = def.masterFields.value(0);
        // Some links are text and others numbers. The same three keys become "V-1" to "V-3" or 1
        // to 3 to suit the link field.
        const bool text = def.field(link)->type == FieldType::String;
        auto key = [&](int n) { return text ? QVariant(QString("V-%1").arg(n)) : QVariant(n); };
        // Three masters; the second has no details.
        for (int n : {1, 2, 3})
            put(master->Def(), {{link, key(n)}});
        // Two details for master 1, none for 2 and one for 3, which gives the record counts 2, 0
        // and 1 as the master is stepped through.
        for (int n : {1, 1, 3})
            put(def, {{link, key(n)}});
        ASSERT_TRUE(master->Open());
        ASSERT_TRUE(detail->Open());
        const std::string where = def.component.toStdString();
        ASSERT_TRUE(master->First());
        // Tables that open on their last record have been moved back to the first.
        EXPECT_EQ(master->FieldByName(link)->Value(), key(1)) << where;
        EXPECT_EQ(detail->RecordCount(), 2) << where;
        ASSERT_TRUE(master->Next());
        EXPECT_EQ(detail->RecordCount(), 0) << where;
        EXPECT_TRUE(detail->IsEmpty()) << where;
        ASSERT_TRUE(master->Next());
        EXPECT_EQ(detail->RecordCount(), 1) << where;
        EXPECT_EQ(detail->FieldByName(link)->Value(), key(3)) << where;
        detail->Close();
        master->Close();
    }
    // Guards against the loop passing merely because no table, or fewer tables, had a master.
    EXPECT_EQ(links, 8);
}

TEST_P(Rules, RequiredFieldsAndDefaultExpressions)
{
    Table &b = *df->ButikkTable;
    ASSERT_TRUE(b.Open());
    const char *required[] = {"Transnr", "Dato", "Pris", "Antall"};
    // Each round fills every required field but one, so a refusal can only come from the field
    // left out.
    for (const char *missing : required) {
        ASSERT_TRUE(b.Append());
        for (const char *f : required)
            if (QLatin1String(f) != QLatin1String(missing)) {
                Field *fd = b.FieldByName(f);
                if (fd->DataType() == FieldType::DateTime)
                    fd->SetAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
                else
                    fd->SetAsFloat(2);
            }
        b.FieldByName("Tekst")->SetAsString("Skruer");
        EXPECT_FALSE(b.Post()) << missing;
        EXPECT_FALSE(b.LastError().aborted) << missing; // refused with an error, not silently
        EXPECT_EQ(b.LastError().code, DbErrorCode::FieldRequired) << missing;
        EXPECT_EQ(b.State(), TableState::Insert) << missing;
        // The refused record is still being inserted; it has to be dropped before the next round
        // can append a fresh one.
        ASSERT_TRUE(b.Cancel());
    }
    EXPECT_EQ(count("butikk"), 0);
    ASSERT_TRUE(b.Append());
    for (const char *f : required) {
        Field *fd = b.FieldByName(f);
        // The same record is tried with every required number at 0: required means that the field
        // is not null, not that it is non-zero.
        if (fd->DataType() == FieldType::DateTime)
            fd->SetAsDateTime(QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
        else
            fd->SetAsFloat(0); // zero is a value
    }
    EXPECT_TRUE(b.Post());
    EXPECT_EQ(count("butikk"), 1);

    Table &v = *df->VareTable;
    ASSERT_TRUE(v.Open());
    ASSERT_TRUE(v.Append());
    // Checked before Post: the default expression has already filled the field in when the record
    // is appended, so the user sees "NEI" and not a blank.
    EXPECT_FALSE(df->VareTableAVLEST->IsNull());
    EXPECT_FALSE(df->VareTableAVLEST->AsBoolean());
    EXPECT_EQ(df->VareTableAVLEST->DisplayText(), "NEI");
    EXPECT_TRUE(df->VareTableTILLEGG->IsNull()); // no default of its own
    ASSERT_TRUE(v.Post());
    // The value false is converted by the dialect, so the comparison uses the form in which this
    // engine stores it.
    EXPECT_EQ(count("VAREUTAK", q("AVLEST") + "=?", {db().dialect().toDb(false)}), 1);
}

// Every test above runs once for each backend, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, Rules, ::testing::ValuesIn(tablebackends::all()), tablebackends::name);
