#pragma once
// The layout of one table of the shared database, as the catalogue declares it: fields with
// their types and display attributes, indexes, master link, settings group and handlers.
// The engine creates a missing table from it; bound controls and exports read its display
// attributes.
#include <QList>
#include <QString>
#include <QStringList>

enum class FieldType {
    String,     // text of at most size characters
    SmallInt,   // 16-bit signed
    Integer,    // 32-bit signed
    Word,       // 16-bit unsigned
    AutoInc,    // 32-bit, assigned by the database on insert
    Float,      // 64-bit floating point
    Currency,   // float shown as an amount
    Boolean,
    DateTime,   // date and time of day in one value
    Date,       // date only
    Time,       // time of day only
    Memo,       // text of any length
    Graphic,    // picture (BLOB)
    Blob        // other binary data
};

struct FieldDef {
    QString name;              // field name in the database
    FieldType type = FieldType::String;
    int size = 0;              // characters for String, otherwise 0
    QString component;         // persistent field object; empty = table component + name
    QString displayLabel;      // empty = the field name
    int displayWidth = 0;      // characters; 0 = the type's default
    bool visible = true;       // false = "hidden"
    QString displayFormat;
    QString editMask;
    QString boolText;          // "Ja;Nei": texts for true;false, empty = "True;False"
    bool required = false;
    QString defaultExpression; // as the catalogue writes it, e.g. "0" or "'Nei'"
    bool calculated = false;   // filled by OnCalcFields, never stored
    bool leftAligned = false;  // numbers normally sit to the right; a few columns are marked left
    QString editFormat;        // format while editing, when it differs from displayFormat
    QString changeHandler;     // data-module handler run when the value changes, empty if none
    // Not stored in this table: read from the column of the same name of this table of the
    // program's own, on its row with the record's "id" (empty when it has none). Such a
    // field is also calculated: never stored, created or exported with the table.
    QString linkedTable;
};

struct IndexDef {
    QString name;              // index name; for an index given by fields, the fields joined by ';'
    QStringList fields;
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
    // Made with a new table; on a table that holds rows already it is left to a one-off build
    // under the progress window (BuildMissingIndexes), since at a million rows it takes
    // seconds that an open must not.
    bool buildLater = false;
};

// One event binding of a table component: the event ("AfterOpen", "OnNewRecord", ...) and the
// data-module handler it runs ("ReklamasjonTableAfterOpen"); shared handlers keep their own name.
struct HandlerDef {
    QString event;
    QString handler;
};

// A field of another table linked to this one by a key of the same name on both (a complaint's
// classification, linked by its id): filters may name it as if it were this table's own.
struct LinkedFieldDef {
    FieldDef field;
    QString table;             // the linked table's name in the database
    QString key;               // the link field, the same name on both
};

struct TableDef {
    QString component;         // "ReklamasjonTable"
    QString tableName;         // "reklamasjon"
    QString dataSource;        // "ReklamasjonSource"
    QString group;             // settings group that opens it: "Salg", "Firma", ...
    QString aliasGroup;        // group whose _Mappe key gives the alias when not the own group
    QString fixedAlias;        // alias fixed at design time ("Verkstua"), empty if none
    QString indexName;         // index chosen at design time, empty if none
    QStringList indexFieldNames; // index chosen by fields, empty if none
    QString masterSource;      // data source of the master table, empty if none
    QStringList masterFields;  // link fields (same name on master and detail)
    QString filter;            // design-time filter text
    bool filtered = false;     // whether that filter is switched on
    int requestTimeout = 0;    // ms; 0 = the engine's default
    QStringList handlers;      // event handler names bound to the component
    QList<HandlerDef> events;  // the same bindings with their events
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    // This table's fields are linked to another's records: its component and the link field.
    QString linkedComponent;
    QString linkField;
    // The fields of tables linked to this one (filled from their linkedComponent).
    QList<LinkedFieldDef> linkedFields;

    const FieldDef *field(const QString &name) const; // by name, without regard to case
    int fieldIndex(const QString &name) const;        // -1 when missing
    const LinkedFieldDef *linkedField(const QString &name) const; // by name, without regard to case
};
