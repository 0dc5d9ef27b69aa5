/*
 * Turns the two table lists, catalogue.def and owntables.def, into lists of TableDef held in
 * memory. The RK_ macros expand each entry into chained builder calls that fill a TableDef,
 * finish() then settles the spelling of its field names, and a last pass makes the fields of
 * linked tables known to their targets. Each list is built on the first call that asks for it and
 * is not changed afterwards, so the pointers the lookups hand out stay valid while the program
 * runs and belong to the catalogue, not to the caller.
 */
#include "catalogue.h"

namespace {

QString text(const char *s) { return QString::fromUtf8(s); }

// Builders so that catalogue.def can write a field or table with only the attributes it has.
struct FieldBuilder {
    FieldDef d;
    FieldBuilder(const char *name, FieldType type, int size, const char *component)
    {
        d.name = text(name);
        d.type = type;
        d.size = size;
        d.component = text(component);
    }
    FieldBuilder &label(const char *s) { d.displayLabel = text(s); return *this; }
    FieldBuilder &width(int w) { d.displayWidth = w; return *this; }
    FieldBuilder &hidden() { d.visible = false; return *this; }
    FieldBuilder &format(const char *s) { d.displayFormat = text(s); return *this; }
    FieldBuilder &editFormat(const char *s) { d.editFormat = text(s); return *this; }
    FieldBuilder &mask(const char *s) { d.editMask = text(s); return *this; }
    FieldBuilder &boolText(const char *s) { d.boolText = text(s); return *this; }
    FieldBuilder &required() { d.required = true; return *this; }
    FieldBuilder &defaultExpr(const char *s) { d.defaultExpression = text(s); return *this; }
    FieldBuilder &calculated() { d.calculated = true; return *this; }
    FieldBuilder &left() { d.leftAligned = true; return *this; }
    FieldBuilder &onChange(const char *s) { d.changeHandler = text(s); return *this; }
    // A field shown from another table is marked calculated as well, so an entry need not say
    // both.
    FieldBuilder &linkedFrom(const char *s)
    {
        d.linkedTable = text(s);
        d.calculated = true;
        return *this;
    }
};

struct TableBuilder {
    TableDef d;
    TableBuilder(const char *component, const char *table, const char *source, const char *group)
    {
        d.component = text(component);
        d.tableName = text(table);
        d.dataSource = text(source);
        d.group = text(group);
    }
    TableBuilder &alias(const char *s) { d.fixedAlias = text(s); return *this; }
    TableBuilder &aliasFrom(const char *s) { d.aliasGroup = text(s); return *this; }
    // Sets the table's current index and also registers it as a definition, so an entry must not
    // list the same name again with addIndex().
    TableBuilder &index(const char *name)
    {
        d.indexName = text(name);
        return addIndex(name);
    }
    TableBuilder &indexFields(const char *fields)
    {
        d.indexFieldNames = text(fields).split(QLatin1Char(';'));
        return addIndex(fields);
    }
    // The name doubles as the field list: "A;B" gives an index named "A;B" over the fields A and
    // B, in that order.
    TableBuilder &addIndex(const char *name, bool unique = false)
    {
        IndexDef ix;
        ix.name = text(name);
        ix.fields = ix.name.split(QLatin1Char(';'));
        ix.unique = unique;
        d.indexes.append(ix);
        return *this;
    }
    // Marks the definition that addIndex() has just appended, which is why the two calls must stay
    // in this order.
    TableBuilder &laterIndex(const char *name)
    {
        addIndex(name);
        d.indexes.last().buildLater = true;
        return *this;
    }
    TableBuilder &master(const char *source, const char *fields)
    {
        d.masterSource = text(source);
        d.masterFields = text(fields).split(QLatin1Char(';'));
        return *this;
    }
    TableBuilder &filter(const char *s)
    {
        d.filter = text(s);
        d.filtered = true;
        return *this;
    }
    TableBuilder &linkedTo(const char *component, const char *field)
    {
        d.linkedComponent = text(component);
        d.linkField = text(field);
        return *this;
    }
    TableBuilder &timeout(int ms) { d.requestTimeout = ms; return *this; }
    // A handler listed by event alone is named after the component and the event, without the
    // "On" of OnNewRecord and OnCalcFields.
    TableBuilder &on(const char *event, const char *handler = nullptr)
    {
        HandlerDef h;
        h.event = text(event);
        if (handler) {
            h.handler = text(handler);
        } else {
            QString e = h.event;
            if (e.startsWith(QLatin1String("On")))
                e = e.mid(2);
            // On a component "XTable", "OnNewRecord" gives the handler "XTableNewRecord", while
            // "BeforePost" has no "On" to lose and gives "XTableBeforePost".
            h.handler = d.component + e;
        }
        // The two lists grow together: the handler at a position belongs to the event at the same
        // position.
        d.events.append(h);
        d.handlers.append(h.handler);
        return *this;
    }
};

// Index and link fields are written as the catalogue names them ("NR", "NUMMER"); the layout
// spells the field its own way ("Nr", "Nummer"), and the database wants the layout's spelling.
QString layoutSpelling(const TableDef &t, const QString &name)
{
    const FieldDef *f = t.field(name);
    return f ? f->name : name;
}

// Needs the table's fields to be in place already, since it looks each name up among them; a name
// that matches no field stays as written. The index names keep the catalogue's spelling, only
// their field lists change.
void finish(TableDef &t)
{
    for (IndexDef &ix : t.indexes)
        for (QString &f : ix.fields)
            f = layoutSpelling(t, f);
    for (QString &f : t.indexFieldNames)
        f = layoutSpelling(t, f);
    for (QString &f : t.masterFields)
        f = layoutSpelling(t, f);
}

QList<TableDef> buildCatalogue(bool own)
{
    QList<TableDef> list;
// Opens a block that RK_END closes, so every RK_TABLE needs its RK_END. The extra arguments are
// chained calls on b, and t refers to the definition inside b, where the field macros append.
#define RK_TABLE(C, N, S, G, ...) \
    { \
        TableBuilder b(#C, N, #S, G); \
        (void)b __VA_ARGS__; \
        TableDef &t = b.d;
// The component name is the table's and the field's joined: C as FirmaTable and F as Nr give
// "FirmaTableNr".
#define RK_FIELD(C, F, TYPE, SIZE, ...) \
    t.fields.append((FieldBuilder(#F, FieldType::TYPE, SIZE, #C #F) __VA_ARGS__).d);
// Takes the component name M and the field's name separately, the latter as a string, so it need
// not be a valid C++ identifier.
#define RK_FIELD_AS(C, M, NAME, TYPE, SIZE, ...) \
    t.fields.append((FieldBuilder(NAME, FieldType::TYPE, SIZE, #M) __VA_ARGS__).d);
#define RK_END(C) \
        finish(t); \
        list.append(t); \
    }
    if (!own) {
#include "catalogue.def"
    } else {
#include "owntables.def"
    }
#undef RK_TABLE
#undef RK_FIELD
#undef RK_FIELD_AS
#undef RK_END
    // Fields of a linked table become filterable on the table they are linked to.
    for (const TableDef &linked : std::as_const(list)) {
        if (linked.linkedComponent.isEmpty())
            continue;
        // Walks the same list as the outer loop. Only linkedFields of its elements change and no
        // table is added, so the outer reference stays valid.
        for (TableDef &target : list) {
            if (target.component != linked.linkedComponent)
                continue;
            // The link field and names the target already has are left out, so a table's own field
            // wins over a linked one of the same name.
            for (const FieldDef &f : linked.fields)
                if (f.name.compare(linked.linkField, Qt::CaseInsensitive) != 0 && !target.field(f.name))
                    target.linkedFields.append({f, linked.tableName, linked.linkField});
        }
    }
    return list;
}

} // namespace

const QList<TableDef> &TableCatalogue()
{
    static const QList<TableDef> catalogue = buildCatalogue(false);
    return catalogue;
}

const QList<TableDef> &OwnTableCatalogue()
{
    static const QList<TableDef> catalogue = buildCatalogue(true);
    return catalogue;
}

const TableDef *FindOwnTableDef(const QString &component)
{
    for (const TableDef &t : OwnTableCatalogue())
        if (t.component == component)
            return &t;
    return nullptr;
}

const TableDef *FindTableDef(const QString &component)
{
    for (const TableDef &t : TableCatalogue())
        if (t.component == component)
            return &t;
    return nullptr;
}

// Compares without regard to case, unlike the lookups by component; if two entries share a table
// name, the first in catalogue order is returned.
const TableDef *FindTableDefByName(const QString &tableName)
{
    for (const TableDef &t : TableCatalogue())
        if (t.tableName.compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QList<const TableDef *> TablesOfGroup(const QString &group)
{
    QList<const TableDef *> out;
    for (const TableDef &t : TableCatalogue())
        if (t.group == group)
            out.append(&t);
    return out;
}
