// The table catalogue: names the windows and other programs rely on, the shared layouts, links
// and indexes that must point at real fields, and the display attributes that are easy to get
// wrong when transcribing.
#include "catalogue.h"
#include "filterexpr.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

// Looks a table up by its component name ("KontaktTable"), not by its name in the database
// ("Kontakt"). It returns a reference, so a miss has nothing to refer to: it throws, which ends
// the test with the component in the message, and callers can chain into the result without a null
// check.
const TableDef &def(const char *component)
{
    const TableDef *t = FindTableDef(QString::fromUtf8(component));
    if (!t)
        throw std::runtime_error(std::string("no table ") + component);
    return *t;
}

// Takes the field's own name ("Gateadresse"), not its object name ("FirmaTableGateadr"). An
// unknown table throws from def() first, so the message tells a wrong table from a wrong field.
const FieldDef &field(const char *component, const char *name)
{
    const FieldDef *f = def(component).field(QString::fromUtf8(name));
    if (!f)
        throw std::runtime_error(std::string("no field ") + component + "." + name);
    return *f;
}

// Counts calculated fields too, which is why ReklamasjonTable gives 26 names here but only 25
// stored ones.
QStringList names(const TableDef &t)
{
    QStringList out;
    for (const FieldDef &f : t.fields)
        out << f.name;
    return out;
}

} // namespace

TEST(Catalogue, NamesAreCompleteAndUnique)
{
    const QList<TableDef> &all = TableCatalogue();
    // The suite's 31 tables, then the program's own two.
    ASSERT_EQ(all.size(), 33);

    const QStringList tables = {"reklamasjon", "Lever", "Kontakt", "Ansatt", "TIMER", "STDJOBB",
                                "Utstyr", "KABEL", "DOKUMENT", "bilder", "VAREUTAK", "Varer",
                                "Varer2", "butikk", "i99", "iv99", "element", "elemvare",
                                "KONTOER", "POSTER", "KM", "REISER", "UTLEGG", "PROSJEKT",
                                "SYSTEMER", "o99", "ov99", "f99", "fv99", "t99", "tv99",
                                "reklkode", "reklanalyse"};
    QStringList got;
    for (const TableDef &t : all)
        got << t.tableName;
    // The lists are compared position by position, so a table that has only moved within the
    // catalogue fails as well as one that is missing or renamed.
    EXPECT_EQ(got, tables);

    // Components, data sources and field objects become members of the data module: they must
    // be unique identifiers across the whole catalogue.
    const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Declared outside the table loop and shared by components, data sources and field objects, so
    // a clash between two different tables is caught too.
    QSet<QString> members;
    for (const TableDef &t : all) {
        for (const QString &m : {t.component, t.dataSource}) {
            EXPECT_TRUE(ident.match(m).hasMatch()) << m.toStdString();
            EXPECT_FALSE(members.contains(m)) << m.toStdString();
            members.insert(m);
        }
        // Starts empty for each table, since field names may repeat between tables: "Nr" exists in
        // both Lever and Kontakt.
        QSet<QString> fieldNames;
        for (const FieldDef &f : t.fields) {
            EXPECT_TRUE(ident.match(f.component).hasMatch()) << f.component.toStdString();
            EXPECT_FALSE(members.contains(f.component)) << f.component.toStdString();
            members.insert(f.component);
            // Compared in lower case, so "Dato" and "DATO" in one table would count as the same
            // field.
            EXPECT_FALSE(fieldNames.contains(f.name.toLower()))
                << t.tableName.toStdString() << "." << f.name.toStdString();
            fieldNames.insert(f.name.toLower());
            // Holds in both directions: a text field must have a length, and a field of another
            // type must not. EPOST with size 71 passes; a memo given size 30 would fail.
            EXPECT_EQ(f.type == FieldType::String, f.size > 0) << f.component.toStdString();
        }
    }
}

TEST(Catalogue, IndexesLinksAndFiltersPointAtRealFields)
{
    // Filled from the whole catalogue before any link is checked, so a detail table may come
    // before its master in the list.
    QSet<QString> sources;
    for (const TableDef &t : TableCatalogue())
        sources.insert(t.dataSource);

    for (const TableDef &t : TableCatalogue()) {
        const std::string where = t.component.toStdString();
        for (const IndexDef &ix : t.indexes)
            for (const QString &f : ix.fields) {
                const FieldDef *fd = t.field(f);
                // Stops the test on a miss, because the next line dereferences the pointer.
                ASSERT_TRUE(fd) << where << " index " << ix.name.toStdString();
                EXPECT_EQ(fd->name, f) << where; // stored in the layout's spelling
            }
        // An empty name is allowed: Utstyrtable leaves it empty and gives indexFieldNames instead.
        // A name that is set must match one of the table's own indexes exactly, letter case
        // included.
        if (!t.indexName.isEmpty()) {
            bool found = false;
            for (const IndexDef &ix : t.indexes)
                found = found || ix.name == t.indexName;
            EXPECT_TRUE(found) << where;
        }
        // The link names the master's data source, not its component, so the master is found by
        // comparing dataSource. At most one can match, as the data sources are checked for
        // uniqueness in the test above.
        if (!t.masterSource.isEmpty()) {
            ASSERT_TRUE(sources.contains(t.masterSource)) << where;
            const TableDef *master = nullptr;
            for (const TableDef &m : TableCatalogue())
                if (m.dataSource == t.masterSource)
                    master = &m;
            ASSERT_TRUE(master);
            // A link has one list of names for both sides, so each field must exist under that
            // name in the detail and in the master. The contacts' link on "Nr" needs "Nr" in both
            // tables.
            for (const QString &f : t.masterFields) {
                EXPECT_TRUE(t.field(f)) << where << " link " << f.toStdString();
                EXPECT_TRUE(master->field(f)) << where << " master link " << f.toStdString();
            }
            // A detail table follows its master through an index on the link field.
            ASSERT_FALSE(t.indexName.isEmpty()) << where;
        }
        // The filter is parsed against the table's own layout. The resulting tree is not used
        // further; only the success of the parse counts, and the parser's own message explains a
        // failure.
        if (!t.filter.isEmpty()) {
            FilterNode n;
            QString err;
            EXPECT_TRUE(ParseFilter(t.filter, t, n, &err)) << where << ": " << err.toStdString();
        }
    }

    const TableDef &rek = def("ReklamasjonTable");
    EXPECT_EQ(rek.filter, "aktiv<10");
    EXPECT_TRUE(rek.filtered);
    EXPECT_EQ(rek.fixedAlias, "Verkstua");
    // The numbering rule selects index "id"; it must exist and refuse a second equal number.
    ASSERT_GE(rek.indexes.size(), 1);
    EXPECT_EQ(rek.indexes[0].name, "id");
    EXPECT_TRUE(rek.indexes[0].unique);
    EXPECT_FALSE(rek.indexes[0].buildLater);
    // The rest serve the status filter: the filter column alone, and the filter column before
    // each column the list sorts by (and the status summary's date index), all left to the
    // one-off build on an existing register. The similar-case count of the record window
    // looks up customer, supplier and lot by date.
    QStringList counting, similar;
    bool reminder = false;
    // Starts at 1 because index 0, "id", has its own rules above: it is unique and not left for
    // later, the opposite of what is required of the others.
    for (qsizetype i = 1; i < rek.indexes.size(); ++i) {
        const IndexDef &x = rek.indexes[i];
        EXPECT_TRUE(x.buildLater) << x.name.toStdString();
        EXPECT_FALSE(x.unique) << x.name.toStdString();
        // The status summary's count of a year: the date range first, the status beside it.
        if (x.name == QLatin1String("varseldato;aktiv")) {
            // This index and the reminder index below are recognised by name and skip the sorting
            // at the end of the loop. Neither begins with "aktiv", so without the continue they
            // would land in the similar-case list and break its comparison.
            EXPECT_EQ(x.fields, (QStringList{"varseldato", "aktiv"}));
            continue;
        }
        // The deadline reminder: one case handler's open complaints.
        if (x.name == QLatin1String("saksbehandler;aktiv")) {
            EXPECT_EQ(x.fields, (QStringList{"saksbehandler", "aktiv"}));
            reminder = true;
            continue;
        }
        // Guards the first() call below, which must not be made on an empty list.
        ASSERT_FALSE(x.fields.isEmpty());
        // Indexes led by the filter column are noted by what follows it: fields "aktiv",
        // "varseldato" give "varseldato". The index on "aktiv" alone has nothing left after mid(1)
        // and gives the empty string that ends the expected list.
        if (x.fields.first() == "aktiv")
            counting << x.fields.mid(1).join(QLatin1Char(';'));
        else
            similar << x.name;
    }
    // Both lists are built in catalogue order, so reordering the indexes fails here even when
    // their set is unchanged.
    EXPECT_EQ(counting, (QStringList{"id", "varseldato", "kunde", "ordrenr", "leverandor", "saksbehandler", ""}));
    EXPECT_EQ(similar, (QStringList{"kunde;varseldato", "leverandor;varseldato", "partinummer;varseldato"}));
    // The branch that checks the reminder index runs only if the index exists; without this flag,
    // removing the index would pass unnoticed.
    EXPECT_TRUE(reminder);

    EXPECT_EQ(def("KontaktTable").masterFields, QStringList{"Nr"});
    EXPECT_EQ(def("KontaktTable").indexes[0].fields, QStringList{"Nr"});
    EXPECT_EQ(def("Utstyrtable").indexFieldNames, QStringList{"UTSTYRNR"});
    EXPECT_TRUE(def("Utstyrtable").indexName.isEmpty());
    EXPECT_EQ(def("VareTable2").aliasGroup, "Vareregister");
    EXPECT_EQ(def("VareRegister").aliasGroup, "Vareregister");
    EXPECT_EQ(def("ButikkTable").fixedAlias, "Verkstua");
    EXPECT_EQ(def("PersonTable").requestTimeout, 10000);
}

TEST(Catalogue, GroupsOpenTheirTables)
{
    // Within each group the tables are listed in the order they have in the catalogue, and the
    // comparison depends on that order.
    const struct {
        const char *group;
        QStringList tables;
    } groups[] = {
        {"Personal", {"Ansatt"}},
        {"Utstyr", {"STDJOBB", "Utstyr", "KABEL"}},
        {"Timer", {"TIMER"}},
        {"Dokument", {"DOKUMENT", "bilder"}},
        {"Varer", {"VAREUTAK", "Varer", "Varer2", "butikk", "i99", "iv99", "element", "elemvare"}},
        {"Firma", {"Lever", "Kontakt"}},
        {"Regnskap", {"KONTOER", "POSTER"}},
        {"Reise", {"KM", "REISER", "UTLEGG"}},
        {"Prosjekt", {"PROSJEKT", "SYSTEMER"}},
        {"Salg", {"reklamasjon", "o99", "ov99", "f99", "fv99", "t99", "tv99"}},
    };
    int total = 0;
    for (const auto &g : groups) {
        QStringList got;
        for (const TableDef *t : TablesOfGroup(QString::fromUtf8(g.group)))
            got << t->tableName;
        EXPECT_EQ(got, g.tables) << g.group;
        total += got.size();
    }
    // 31 is the catalogue's 33 tables less "reklkode" and "reklanalyse", which belong to no
    // settings group. A new table in one of these groups needs both its list and this sum changed.
    EXPECT_EQ(total, 31);
}

TEST(Catalogue, HandlersFollowTheirComponentOrShareAnother)
{
    // Several of these handlers cannot be derived from component and event: VareTable2 uses
    // VareTable's, ReiseTable uses ProsjektTable's, and ProsjektTable runs one handler after both
    // a post and a scroll. Utstyrtable's differ from the component in the case of one letter.
    const struct {
        const char *component;
        const char *event;
        const char *handler;
    } cases[] = {
        {"ReklamasjonTable", "OnNewRecord", "ReklamasjonTableNewRecord"},
        {"ReklamasjonTable", "BeforeInsert", "ReklamasjonTableBeforeInsert"},
        {"TidTable", "OnCalcFields", "TidTableCalcFields"},
        {"VareTable2", "BeforeDelete", "VareTableBeforeDelete"},
        {"ReiseTable", "BeforeDelete", "ProsjektTableBeforeDelete"},
        {"ProsjektTable", "AfterPost", "ProsjektTableAfterScroll"},
        {"ProsjektTable", "AfterScroll", "ProsjektTableAfterScroll"},
        {"Utstyrtable", "AfterScroll", "UtstyrTableAfterScroll"},
        {"Utstyrtable", "AfterDelete", "UtstyrTableAfterDelete"},
        {"PosteringTable", "BeforeCancel", "PosteringTableBeforeCancel"},
        {"Fakturatable", "BeforeDelete", "FakturatableBeforeDelete"},
    };
    for (const auto &c : cases) {
        // Stays empty when the table has no such event, which then fails against the expected
        // name. If an event were listed twice, the last entry would be the one compared.
        QString got;
        for (const HandlerDef &h : def(c.component).events)
            if (h.event == QLatin1String(c.event))
                got = h.handler;
        EXPECT_EQ(got, c.handler) << c.component << " " << c.event;
    }
    // "UTLEGG" carries no rule at all; every other table of the suite asks before a delete.
    // The program's own tables (no settings group) are changed by their windows, which ask.
    EXPECT_TRUE(def("UtleggTable").events.isEmpty());
    for (const TableDef &t : TableCatalogue()) {
        if (t.component == "UtleggTable" || t.group.isEmpty())
            continue;
        // Only the presence of the event is required, not a particular handler, so a handler
        // borrowed from another table counts.
        bool del = false;
        for (const HandlerDef &h : t.events)
            del = del || h.event == "BeforeDelete";
        EXPECT_TRUE(del) << t.component.toStdString();
    }
}

TEST(Catalogue, FieldAttributes)
{
    // The object name has to be spelled out for each row because it does not always follow the
    // field name: "E-mail" becomes KontaktTableEmail, as a hyphen cannot stand in an identifier,
    // "Høyde" becomes VareTable2Hyde, and Tilbudnr in TilbudTable is TilbudTableMomsKode.
    const struct {
        const char *table;
        const char *field;
        FieldType type;
        int size;
        const char *object;
        const char *label;
        int width;
        bool visible;
        const char *boolText;
    } cases[] = {
        {"ReklamasjonTable", "id", FieldType::AutoInc, 0, "ReklamasjonTableid", "", 0, true, ""},
        {"ReklamasjonTable", "aktiv", FieldType::SmallInt, 0, "ReklamasjonTableaktiv", "", 0, true, ""},
        {"ReklamasjonTable", "lverandreklamasjon", FieldType::Memo, 0, "ReklamasjonTablelverandreklamasjon", "", 0, true, ""},
        {"FirmaTable", "Gateadresse", FieldType::String, 30, "FirmaTableGateadr", "", 0, true, ""},
        {"FirmaTable", "Leverandor", FieldType::Boolean, 0, "FirmaTableLeverandr", "", 0, true, ""},
        {"FirmaTable", "Kredittsum", FieldType::Currency, 0, "FirmaTableKredittsum", "", 0, true, ""},
        {"FirmaTable", "KontoUt", FieldType::Word, 0, "FirmaTableKontoUt", "", 0, true, ""},
        {"KontaktTable", "E-mail", FieldType::String, 50, "KontaktTableEmail", "E-post / URL", 25, true, ""},
        {"KontaktTable", "ISDN", FieldType::String, 15, "KontaktTableISDN", "ISDN pålogging", 11, true, ""},
        {"KontaktTable", "Data", FieldType::String, 15, "KontaktTableData", "", 11, false, ""},
        {"PersonTable", "EPOST", FieldType::String, 71, "PersonTableEPOST", "epost", 50, true, ""},
        {"PersonTable", "PERSONNR", FieldType::Integer, 0, "PersonTablePERSONNR", "personnr.", 0, false, ""},
        {"TidTable", "KODE", FieldType::String, 20, "TidTableKODE", " ", 3, true, ""},
        {"TidTable", "UTFORT", FieldType::Boolean, 0, "TidTableUTFORT", "utført", 0, true, "Ja;nei"},
        {"TidTable", "EKSTERN", FieldType::Boolean, 0, "TidTableEKSTERN", "borte", 0, true, "Ja;Nei"},
        {"TidTable", "OVERTID_10", FieldType::Float, 0, "TidTableOVERTID_10", "100%", 7, true, ""},
        {"VareTable2", "Høyde", FieldType::Float, 0, "VareTable2Hyde", "", 0, true, ""},
        {"VareRegister", "Direktekost", FieldType::Currency, 0, "VareRegisterDirkost", "dir. kost.", 0, false, ""},
        {"VareRegister", "PaaslagProsent", FieldType::Boolean, 0, "VareRegisterPaasPros", "påslag %", 0, false, ""},
        {"VareTable", "AVLEST", FieldType::Boolean, 0, "VareTableAVLEST", "avlest", 0, true, "JA;NEI"},
        {"BildeTable", "strekk", FieldType::Boolean, 0, "BildeTablestrekk", "", 0, true, "ja;nei"},
        {"TilbudTable", "Tilbudnr", FieldType::Integer, 0, "TilbudTableMomsKode", "", 0, true, ""},
        {"Fakturatable", "Tilbudnr", FieldType::Integer, 0, "FakturatableMomsKode", "", 0, true, ""},
        {"KalkulerVaretable", "Totalpris", FieldType::Float, 0, "KalkulerVaretableTotalPris", "", 0, true, ""},
        {"KalkulerVaretable", "Levert", FieldType::Boolean, 0, "KalkulerVaretableFast", "", 0, true, "Ja;Nei"},
        {"KalkulerVaretable", "Ibestilling", FieldType::Float, 0, "KalkulerVaretableIBestilling", "", 0, true, ""},
        {"TilbudVareTable", "Levert", FieldType::Boolean, 0, "TilbudVareTableLevert", "", 0, true, ""},
        {"UtleggTable", "TEKST", FieldType::String, 80, "UtleggTableTEKST", "tekst", 60, true, ""},
        {"PosteringTable", "FORDELING7", FieldType::Float, 0, "PosteringTableFORDELING7", "", 0, false, ""},
    };
    for (const auto &c : cases) {
        const FieldDef &f = field(c.table, c.field);
        const std::string where = std::string(c.table) + "." + c.field;
        EXPECT_EQ(f.type, c.type) << where;
        EXPECT_EQ(f.size, c.size) << where;
        EXPECT_EQ(f.component, QString::fromUtf8(c.object)) << where;
        EXPECT_EQ(f.displayLabel, QString::fromUtf8(c.label)) << where;
        EXPECT_EQ(f.displayWidth, c.width) << where;
        EXPECT_EQ(f.visible, c.visible) << where;
        // The comparison is case-sensitive, and the spelling of the pair differs between fields:
        // "Ja;nei", "Ja;Nei", "JA;NEI" and "ja;nei" all occur. Making them uniform in the
        // catalogue would fail here.
        EXPECT_EQ(f.boolText, QString::fromUtf8(c.boolText)) << where;
    }

    EXPECT_TRUE(field("TidTable", "KODE").calculated);
    // The calculated field comes before the stored ones in the layout, so code that goes by
    // position must not take the first field for a stored one.
    EXPECT_EQ(def("TidTable").fields.first().name, "KODE");
    EXPECT_EQ(field("PersonTable", "PCMAC").editMask, "AA-AA-AA-AA-AA-AA;0;_");
    EXPECT_EQ(field("VareRegister", "Paaslag").editFormat, "####.##");
    EXPECT_EQ(field("VareRegister", "Variabel").displayFormat, "0.000");
    EXPECT_EQ(field("PosteringTable", "MVAPROSENT").displayFormat, "##.#%");
    EXPECT_TRUE(field("TilbudTable", "Nummer").leftAligned);
    EXPECT_TRUE(field("Utstyrtable", "UTSTYRNR").leftAligned);
    // The single quotes belong to the expected value: the default is kept as an expression holding
    // a text literal, not as the bare word.
    EXPECT_EQ(field("VareTable", "AVLEST").defaultExpression, "'Nei'");
    EXPECT_EQ(field("OrdreVareTable", "Pris").changeHandler, "OrdreVareTableAntallChange");
    EXPECT_EQ(field("KalkulerVaretable", "Kostpris").changeHandler, "VareKalkulerRekalkuler");
    // Handlers are set table by table: the quotation lines have none on this field, although they
    // share their columns with tables whose fields do carry one.
    EXPECT_TRUE(field("TilbudVareTable", "Totalpris").changeHandler.isEmpty());

    // Gathers the flag from the whole catalogue rather than from "butikk" alone, so marking a
    // field as required in any other table fails too.
    QStringList required;
    for (const TableDef &t : TableCatalogue())
        for (const FieldDef &f : t.fields)
            if (f.required)
                required << t.tableName + "." + f.name;
    EXPECT_EQ(required, (QStringList{"butikk.Transnr", "butikk.Dato", "butikk.Pris", "butikk.Antall"}));

    // Only four employee fields are shown.
    QStringList shown;
    // Walks the layout in order, so the expected list fixes the order of the visible fields as
    // well as which they are.
    for (const FieldDef &f : def("PersonTable").fields)
        if (f.visible)
            shown << f.name;
    EXPECT_EQ(shown, (QStringList{"INITIALER", "NAVN", "EPOST", "FIRMTLF"}));
    EXPECT_EQ(def("PersonTable").fields.size(), 47);
    // The count alone would miss one field dropped and another added; fixing the 24th name (index
    // 23) also catches a shift in the first half of the list.
    EXPECT_EQ(def("PersonTable").fields[23].name, "FASTANSATT");
}

TEST(Catalogue, SharedLayoutsAgree)
{
    // Exports of two document tables, or two line tables, have the same columns in the same order.
    auto layout = [](const TableDef &t) {
        // Each column becomes one text of name, type number and size. Object names, labels and
        // formats are left out on purpose, since they may differ between tables that share a
        // layout: "Levert" shows "Ja;Nei" in KalkulerVaretable and has no such text in
        // TilbudVareTable.
        QStringList out;
        for (const FieldDef &f : t.fields)
            out << f.name + ":" + QString::number(int(f.type)) + ":" + QString::number(f.size);
        return out;
    };
    const QStringList doc = layout(def("TilbudTable"));
    // The tables below are compared only with this one, so the fixed count is what catches a
    // column lost from all of them at once. The same goes for the 22 line columns.
    EXPECT_EQ(doc.size(), 59);
    for (const char *c : {"Fakturatable", "OrdreTable", "InnkjopTable"})
        EXPECT_EQ(layout(def(c)), doc) << c;
    const QStringList line = layout(def("TilbudVareTable"));
    EXPECT_EQ(line.size(), 22);
    for (const char *c : {"FakturaVareTable", "OrdreVareTable", "InnkjopVareTable", "KalkulerVaretable"})
        EXPECT_EQ(layout(def(c)), line) << c;

    EXPECT_EQ(field("OrdreVareTable", "Vekt").displayFormat, "0.00");
    EXPECT_EQ(field("InnkjopVareTable", "Vekt").displayFormat, "0.00");
    // Display formats are not part of the shared layout: "Vekt" has two decimals on order and
    // purchase lines but no format on invoice lines.
    EXPECT_EQ(field("FakturaVareTable", "Vekt").displayFormat, "");

    // The suite's 25 stored fields, and the deadline read from the program's own table.
    QStringList stored;
    for (const FieldDef &f : def("ReklamasjonTable").fields)
        if (!f.calculated)
            stored << f.name;
    EXPECT_EQ(stored.size(), 25);
    EXPECT_EQ(names(def("ReklamasjonTable")).size(), 26);
    // "rk_frist" is not one of the 33 tables in the catalogue, so the checks that walk the
    // catalogue do not cover it; this line fixes the name the calculated field refers to.
    EXPECT_EQ(field("ReklamasjonTable", "frist").linkedTable, "rk_frist");
    EXPECT_EQ(names(def("FirmaTable")).size(), 32);
    EXPECT_EQ(names(def("TidTable")).size(), 36);
    EXPECT_EQ(names(def("ProsjektTable")).size(), 38);
    EXPECT_EQ(names(def("VareRegister")).size(), 40);
    // KalkulerTable has 47 fields against 59 in the document tables, so it is not compared with
    // them, although KalkulerVaretable does share the line layout.
    EXPECT_EQ(names(def("KalkulerTable")).size(), 47);
}
