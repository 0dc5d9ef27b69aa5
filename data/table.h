#pragma once
// The table cursor every window works through: open and close; browse, edit and insert
// states; moves; the filter text and flag; the index by name; the master link; bookmarks
// and find nearest; the dataset events in the order the windows expect.
//
// The cursor never holds the table: it reads small pages in the current index order by
// keyset (the key values of the last row read and the row identity as tiebreak), so a move,
// a count or a screenful costs about the same on a hundred rows as on a million.
#include "abortoperation.h"
#include "bookmark.h"
#include "cursorquery.h"
#include "dberror.h"
#include "field.h"
#include "tabledef.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class DataSource;
class DbEngine;
class DbRow;
struct FilterNode;

enum class TableState { Inactive, Browse, Edit, Insert };

// One record written by a post or a delete, as the write hook sees it inside the unit of work:
// every field's value (typed, field order) before and after. A new record has no values
// before, a deleted one none after.
struct RecordWrite {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Update;
    QVariantList before;
    QVariantList after;
};

// What a post-error handler wants done with a post the database refused.
enum class DataAction { Fail, Abort, Retry };

class Table : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(Table &)>;

    // def is the layout (copied); component is the table component's name, which names
    // the persistent fields ("ReklamasjonTable" + "aktiv") where the layout does not.
    explicit Table(const TableDef &def, QObject *parent = nullptr);
    ~Table() override;

    const TableDef &Def() const { return m_def; }
    QString Name() const { return m_def.component; }

    // Connection and location. The engine is not owned; it must outlive the open table.
    void SetEngine(DbEngine *engine);
    DbEngine *Engine() const { return m_engine; }
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &alias) { m_databaseName = alias; }
    QString TableName() const { return m_def.tableName; }

    // Modes, set while closed.
    // Also true while the table's database may only be read (DatabaseReadOnly()).
    bool ReadOnly() const;
    bool DatabaseReadOnly() const;
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool exclusive) { m_exclusive = exclusive; }

    // Open creates a missing table (and its layout's indexes) first.
    bool Open();
    void Close();
    bool Active() const { return m_state != TableState::Inactive; }
    TableState State() const { return m_state; }
    bool Modified() const { return m_modified; }

    const DbError &LastError() const { return m_error; }

    // Fields.
    const QList<Field *> &Fields() const { return m_fieldList; }
    int FieldCount() const { return int(m_fieldList.size()); }
    Field *FindField(const QString &name) const;   // by field name, any case; nullptr if none
    Field *FieldByName(const QString &name) const;  // same, for names known to exist
    Field *FieldByComponent(const QString &component) const;

    // Moves. In edit or insert state a move posts a changed record first (and cancels an
    // unchanged new one); when that fails the move does not happen.
    bool First();
    bool Last();
    bool Next();
    bool Prior();
    qint64 MoveBy(qint64 distance);   // the distance moved
    bool Bof();
    bool Eof();
    bool IsEmpty();

    // The number of records the filter and the master link let through, counted in the
    // database and kept until the next change.
    qint64 RecordCount();
    // 1-based position of the current record in the current order, counted on demand;
    // 0 when there is none.
    qint64 RecNo();
    // Moves to the record at a 1-based position (clamped to the records there are).
    bool SetRecNo(qint64 recNo);

    // Bookmarks.
    Bookmark GetBookmark() const;
    bool GotoBookmark(const Bookmark &bookmark);
    bool BookmarkValid(const Bookmark &bookmark);

    // Rows by position without moving the cursor, for a grid over the cursor: reads count
    // rows from the 1-based position first, each with every field's value in field order
    // (calculated fields computed), and their bookmarks. Neighbouring reads reuse what the
    // cursor has learnt about positions, so scrolling costs a page read per screen.
    bool ReadRows(qint64 first, int count, QList<QVariantList> &rows, QList<Bookmark> *bookmarks = nullptr);

    // Every record the filter and the master link let through, from the first to the last in
    // the current order, in one statement and without moving the cursor: for exports of a
    // whole table. Each row holds the stored fields in field order (calculated fields are
    // left out, no events run). each() returns false to stop; false on a read error.
    bool ScanStoredFields(const std::function<bool(const DbRow &row)> &each);

    // Re-reads from the database, staying on the current record when it still exists.
    bool Refresh();

    // Editing.
    bool Edit();
    bool Insert();   // a new record before the current one
    bool Append();   // a new record at the end
    bool Post();
    bool Cancel();
    bool Delete();

    // Filter text ("aktiv<5") and flag. Switching filtering on (or changing the text while
    // it is on) parses the text against the layout; a text that does not parse makes the
    // call fail with the parser's message, and filtering stays off.
    QString Filter() const { return m_filterText; }
    bool SetFilter(const QString &text);
    bool Filtered() const { return m_filtered; }
    bool SetFiltered(bool on);

    // Index by name (as the index catalogue and the layout give it), or by field names.
    // Switching keeps the cursor on its record.
    QString IndexName() const { return m_indexName; }
    bool SetIndexName(const QString &name);
    QStringList IndexFieldNames() const { return m_indexFields; }
    bool SetIndexFieldNames(const QStringList &fields);
    // The open cursor's records as SQL (order, filter, master link), for searches that run in
    // the database and must meet the records exactly as the cursor walks them.
    CursorQuery Query() const { return query(); }
    // The field the records are ordered by first (nullptr in the table's own order), and
    // whether the order runs downwards.
    Field *OrderField() const;
    bool OrderDescending() const { return m_query.Descending(); }
    QStringList IndexNames();                 // the table's indexes by name
    bool HasIndex(const QString &name);
    // Adds an index; fields are field names joined by ';'.
    bool AddIndex(const QString &name, const QString &fields, bool unique = false,
                  bool descending = false, bool caseInsensitive = false);
    bool DeleteIndex(const QString &name);

    // On the current index: moves to the first record whose key is at or after values (a
    // prefix of the index fields), or to the last record when there is none.
    bool FindNearest(const QVariantList &values);
    // The same, but only an exact match moves the cursor.
    bool FindKey(const QVariantList &values);

    // Master link: the table shows only the rows whose fields (same names on both) equal the
    // master's current record, follows the master as it moves, and a new record takes the
    // master's values. While the master is closed the link has no effect.
    DataSource *MasterSource() const;
    void SetMasterSource(DataSource *source);
    QStringList MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QStringList &fields);

    // Bound controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // Grows whenever the records this cursor reads may have changed: opened, posted,
    // deleted or refreshed (what another desk posts shows after a refresh). A search, a
    // move, a filter or an order leaves it.
    qint64 ChangeCount() const { return m_changes; }

    // Events, in the order of the standard dataset: Insert runs BeforeInsert, the new
    // record (state insert), OnNewRecord, AfterInsert, AfterScroll. A handler may call
    // Abort() to stop the operation silently.
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost;
    Event BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll;
    Event OnCalcFields;
    // A post the database refused, with its error: Fail reports it, Abort stops silently,
    // Retry stores the record again (the handler has changed what made it fail).
    std::function<DataAction(Table &, const DbError &)> OnPostError;
    // Runs inside the unit of work of every stored post and delete, after the record was
    // written and before the commit, so that what it writes stands or falls with the record.
    // It may set a linked field's value in after (it wrote it). False rolls the whole unit
    // back and the post or delete fails with the engine's error.
    std::function<bool(Table &, RecordWrite &)> InWriteUnit;

    // Rows read per page.
    static constexpr int PageSize = 48;

private:
    friend class Field;
    friend class DataSource;

    struct Row {
        qint64 rid = 0;
        qint64 version = 0;
        QVariantList values;   // every field in field order
        bool typed = false;    // values in the field's type; otherwise as the database gave them
    };
    using KeyPart = CursorQuery::KeyPart;
    enum class Notify { Data, Field, Move, State, Layout, UpdateData };

    // Field access for Field.
    const Row *activeRow() const;
    QVariant fieldValue(int index) const;
    bool setFieldValue(int index, const QVariant &value);
    QVariant oldFieldValue(int index) const;

    void addDataSource(DataSource *ds);
    void removeDataSource(DataSource *ds);
    void notify(Notify what, Field *field = nullptr);

    bool fail(int code, const QString &message, const QString &detail = QString());
    bool refuseChange();             // the refusal of a change to a read-only table
    bool failFromEngine(const QString &what);
    bool aborted();
    bool checkActive();
    bool checkBrowseMode();          // posts or cancels a pending edit before a move
    bool runEvent(const Event &e);   // false when the handler aborted

    // SQL pieces.
    bool buildOrder();
    // Switches the order to an index by name or by fields, keeping the current record.
    bool changeOrder(const QString &name, const QStringList &fields);
    bool parseFilter(const QString &text, std::unique_ptr<FilterNode> &out);
    QString selectList(bool withLinked = true) const;
    // The cursor's SQL view with the master link as it stands now.
    CursorQuery query() const;
    QString whereBase(QVariantList &params, bool forPaging) const;
    QVariantList keyOf(const Row &r) const;
    // The conditions (each one query) that select the rows strictly after (or, inclusive,
    // at or after) the key prefix, in reading order; prefixes gets for each the number of
    // leading key columns it holds equal.
    QList<QString> afterConditions(const QVariantList &key, bool backward, bool inclusive,
                                   QList<QVariantList> &params, QList<int> *prefixes = nullptr) const;
    QString orderBy(bool backward) const;
    bool fetch(const std::optional<QVariantList> &after, bool backward, bool inclusive, int limit,
               std::deque<Row> &out);
    bool fetchByRowId(qint64 rid, Row &out, bool &found);
    bool countBefore(const QVariantList &key, qint64 &n);
    bool keyAtOffset(qint64 offset, bool fromEnd, std::optional<QVariantList> &key);
    Row makeRow(const QVariantList &db) const;
    QVariant typedValue(const Row &r, int index) const;
    Row typedRow(const Row &r) const;
    void calcFields(Row &row);

    // Window of consecutive rows around the cursor.
    void ensureLoaded();
    bool positionOn(qint64 rid);
    bool positionNear(const QVariantList &key);
    bool keyAtPosition(qint64 pos, QVariantList &key);
    bool walkKeys(const QVariantList &from, bool backward, qint64 steps, QVariantList &key);
    QString keySelectList() const;
    QVariantList keyFromDb(const QVariantList &db) const;
    void resetWindow();
    bool loadFromStart(int rows = 0);   // at least the first row
    bool loadFromEnd();
    bool loadAround(qint64 rid);
    bool extendForward();
    bool extendBackward();
    void trimWindow(bool keepEnd);
    void joinWindow(qint64 pos, qint64 end);
    bool readOnFromWindow(qint64 pos, int count);
    void invalidateCounts();
    void rememberAnchor(qint64 pos, const Row &row);
    void afterLayoutChange();

    void masterChanged();
    QVariantList masterValues() const;
    bool masterActive() const;
    qint64 masterRefreshes() const;

    TableDef m_def;
    DbEngine *m_engine = nullptr;
    QString m_databaseName;
    bool m_readOnly = false;
    bool m_exclusive = false;
    bool m_exclusiveHeld = false;

    TableState m_state = TableState::Inactive;
    DbError m_error;

    QList<Field *> m_fieldList;
    std::vector<std::unique_ptr<Field>> m_fields;
    QList<int> m_stored;                 // indices of stored (not calculated) fields
    QList<int> m_linked;                 // indices of fields read from a linked table
    bool m_linkedPresent = true;         // the linked tables exist (checked at open)
    mutable QString m_selectLists[2];    // selectList(false / true), built on first use

    // Order and filter.
    QString m_indexName;
    QStringList m_indexFields;
    // The order (index fields then the row identity) and the filter, parsed once per
    // change, as SQL; the master link is added by query() as it stands.
    CursorQuery m_query;
    QString m_filterText;
    bool m_filtered = false;

    // Master link.
    QPointer<DataSource> m_masterSource;
    QStringList m_masterFields;
    QVariantList m_masterKey;
    bool m_masterLinked = false;
    qint64 m_masterRefreshes = 0;      // the master's m_refreshes when the link was last read
    QMetaObject::Connection m_masterConn[4];

    // The window.
    std::deque<Row> m_window;
    int m_cur = -1;
    bool m_hasFirst = false;           // m_window.front() is the first row
    bool m_hasLast = false;            // m_window.back() is the last row
    qint64 m_winStart = -1;            // 0-based position of m_window.front(), -1 unknown
    bool m_ghost = false;              // the window is a posted record the filter no longer lets through
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_count = -1;               // cached record count
    QMap<qint64, QVariantList> m_anchors;   // known 0-based positions -> key

    // The record being edited or inserted.
    Row m_buffer;
    QList<bool> m_changed;
    bool m_modified = false;
    int m_insertAt = -1;               // window index the new record goes before
    const Row *m_calcRow = nullptr;    // row whose calculated fields are being computed
    Row *m_calcTarget = nullptr;

    int m_disableCount = 0;
    bool m_pendingNotify = false;
    bool m_unloaded = false;           // opened, first page not read yet
    qint64 m_changes = 0;              // see ChangeCount()
    qint64 m_refreshes = 0;            // Refresh() calls: a detail re-reads after each
    QList<QPointer<DataSource>> m_sources;
};
