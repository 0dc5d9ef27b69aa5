#include "tdatafiler.h"

#include "attachmentstore.h"
#include "catalogue.h"
#include "complaintdeadline.h"
#include "complainthistory.h"
#include "complaintsidetables.h"
#include "dbengine.h"
#include "log.h"
#include "settings.h"
#include "errorseam.h"
#include "tableops.h"

#include <QDate>
#include <QDateTime>

TDataFiler *DataFiler = nullptr;

namespace {

// A number as a filter text wants it: no thousands separator, a point before decimals, whatever
// the locale.
QString filterNumber(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

TDataFiler::TDataFiler(QObject *parent) : QObject(parent)
{
    // Components first, so that master links can find their master's data source.
#define RK_TABLE(C, N, S, G, ...) \
    C = new Table(*FindTableDef(QStringLiteral(#C)), this); \
    C->setObjectName(QStringLiteral(#C)); \
    S = new DataSource(C, this); \
    S->setObjectName(QStringLiteral(#S)); \
    m_tables.append(C); \
    m_sources.insert(C, S);
#define RK_FIELD(C, F, ...) C##F = C->FieldByComponent(QStringLiteral(#C #F)); Q_ASSERT(C##F);
#define RK_FIELD_AS(C, M, ...) M = C->FieldByComponent(QStringLiteral(#M)); Q_ASSERT(M);
#define RK_END(C)
#include "catalogue.def"
#undef RK_TABLE
#undef RK_FIELD
#undef RK_FIELD_AS
#undef RK_END

    for (Table *t : m_tables) {
        const TableDef &def = t->Def();
        t->SetDatabaseName(def.fixedAlias);
        if (!def.indexName.isEmpty())
            t->SetIndexName(def.indexName);
        else if (!def.indexFieldNames.isEmpty())
            t->SetIndexFieldNames(def.indexFieldNames);
        if (!def.filter.isEmpty()) {
            t->SetFilter(def.filter);
            t->SetFiltered(def.filtered);
        }
        if (!def.masterSource.isEmpty()) {
            for (Table *m : m_tables)
                if (m->Def().dataSource == def.masterSource)
                    t->SetMasterSource(m_sources.value(m));
            t->SetMasterFields(def.masterFields);
        }
        bindHandlers(t);
    }
    ReklamasjonTable->OnPostError = [this](Table &t, const DbError &e) { return ReklamasjonTablePostError(t, e); };
    // A new company's number is checked again when it is stored, as another desk may have
    // taken it meanwhile.
    bindEvent(FirmaTable, QStringLiteral("BeforePost"), [this](Table &t) { FirmaTableBeforePost(t); });
    bindEvent(FirmaTable, QStringLiteral("AfterPost"), [this](Table &t) { FirmaTableAfterPost(t); });
    ReklamasjonTable->BeforeOpen = [this](Table &t) { ReklamasjonTableBeforeOpen(t); };
    ReklamasjonTable->InWriteUnit = [this](Table &t, RecordWrite &w) { return ReklamasjonTableWrite(t, w); };
    if (!DataFiler)
        DataFiler = this;
    setUpConnection();
}

TDataFiler::~TDataFiler()
{
    DataFilerDestroy();
    tearDownConnection();
    for (Table *t : m_tables)
        t->Close();
    if (DataFiler == this)
        DataFiler = nullptr;
}

Table *TDataFiler::TableComponent(const QString &component) const
{
    for (Table *t : m_tables)
        if (t->Name() == component)
            return t;
    return nullptr;
}

Table *TDataFiler::TableNamed(const QString &tableName) const
{
    for (Table *t : m_tables)
        if (t->TableName().compare(tableName, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

DataSource *TDataFiler::SourceOf(const Table *table) const
{
    return m_sources.value(table);
}

void TDataFiler::SetEngineForAll(DbEngine *engine)
{
    for (Table *t : m_tables)
        t->SetEngine(engine);
}

// ---- Binding ------------------------------------------------------------------------------------

const QHash<QString, TDataFiler::Handler> &TDataFiler::handlerTable()
{
    static const QHash<QString, Handler> table = [] {
        QHash<QString, Handler> h;
#define RK_HANDLER(H) h.insert(QStringLiteral(#H), &TDataFiler::H);
        RK_HANDLER(ReklamasjonTableAfterOpen)
        RK_HANDLER(ReklamasjonTableBeforeInsert)
        RK_HANDLER(ReklamasjonTableNewRecord)
        RK_HANDLER(ReklamasjonTableBeforePost)
        RK_HANDLER(ReklamasjonTableBeforeDelete)
        RK_HANDLER(TilbudTableAfterOpen)
        RK_HANDLER(FakturatableAfterOpen)
        RK_HANDLER(OrdreTableAfterOpen)
        RK_HANDLER(InnkjopTableAfterOpen)
        RK_HANDLER(ProsjektTableAfterOpen)
        RK_HANDLER(PosteringTableAfterOpen)
        RK_HANDLER(ProsjektTableAfterScroll)
        RK_HANDLER(UtstyrTableAfterScroll)
        RK_HANDLER(UtstyrTableAfterDelete)
        RK_HANDLER(FakturatableBeforeDelete)
        RK_HANDLER(FirmaTableBeforeInsert)
        RK_HANDLER(FirmaTableAfterInsert)
        RK_HANDLER(FirmaTableBeforeDelete)
        RK_HANDLER(KontaktTableBeforeDelete)
        RK_HANDLER(TidTableNewRecord)
        RK_HANDLER(TidTableBeforePost)
        RK_HANDLER(TidTableBeforeDelete)
        RK_HANDLER(TidTableCalcFields)
        RK_CONFIRMING_DELETE_HANDLERS(RK_HANDLER)
#undef RK_HANDLER
        return h;
    }();
    return table;
}

void TDataFiler::bindEvent(Table *table, const QString &event, Table::Event run)
{
    Table::Event *slot = nullptr;
    if (event == QLatin1String("AfterOpen")) slot = &table->AfterOpen;
    else if (event == QLatin1String("BeforeInsert")) slot = &table->BeforeInsert;
    else if (event == QLatin1String("AfterInsert")) slot = &table->AfterInsert;
    else if (event == QLatin1String("OnNewRecord")) slot = &table->OnNewRecord;
    else if (event == QLatin1String("BeforePost")) slot = &table->BeforePost;
    else if (event == QLatin1String("AfterPost")) slot = &table->AfterPost;
    else if (event == QLatin1String("BeforeCancel")) slot = &table->BeforeCancel;
    else if (event == QLatin1String("BeforeDelete")) slot = &table->BeforeDelete;
    else if (event == QLatin1String("AfterDelete")) slot = &table->AfterDelete;
    else if (event == QLatin1String("AfterScroll")) slot = &table->AfterScroll;
    else if (event == QLatin1String("OnCalcFields")) slot = &table->OnCalcFields;
    if (!slot)
        return;
    if (*slot) {
        // Keep what is already bound to the event and run the new rule after it.
        Table::Event first = *slot;
        *slot = [first, run](Table &t) { first(t); run(t); };
    } else {
        *slot = std::move(run);
    }
}

void TDataFiler::bindHandlers(Table *table)
{
    const TableDef &def = table->Def();

    // Handlers of the catalogue that belong to windows or rules not in this module stay unbound
    // here; their owners bind them.
    for (const HandlerDef &h : def.events) {
        const Handler m = handlerTable().value(h.handler, nullptr);
        if (m)
            bindEvent(table, h.event, [this, m](Table &t) { (this->*m)(t); });
    }
}

// ---- Complaints ---------------------------------------------------------------------------------

void TDataFiler::ReklamasjonTableBeforeOpen(Table &DataSet)
{
    // The attachments, history and deadlines live in tables of this program's own; a database
    // that may only be read is left as it is (the complaints then show no deadlines).
    DbEngine *db = DataSet.Engine();
    if (db && !DataSet.DatabaseReadOnly() && !EnsureComplaintSideTables(*db))
        WriteLog(QStringLiteral("ADVARSEL: DB: kan ikke lage tabellene for vedlegg, historikk og frister: ")
                 + db->lastError().message);
}

bool TDataFiler::ReklamasjonTableWrite(Table &DataSet, RecordWrite &W)
{
    DbEngine &db = *DataSet.Engine();
    if (!EnsureComplaintSideTables(db))
        return false;
    const TableDef &def = DataSet.Def();
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    if (!ComplaintHistory::Record(db, def, W, CurrentUserName(), now))
        return false;
    const int idField = def.fieldIndex(QStringLiteral("id"));
    const int fristField = def.fieldIndex(QStringLiteral("frist"));
    const int datoField = def.fieldIndex(QStringLiteral("varseldato"));
    switch (W.kind) {
    case RecordWrite::Kind::Insert: {
        const QDate deadline = ComplaintDeadline::DefaultFor(W.after.value(datoField).toDateTime().date());
        if (!deadline.isValid())
            return true;
        if (!ComplaintDeadline::Write(db, W.after.value(idField).toInt(), deadline))
            return false;
        W.after[fristField] = deadline;
        return true;
    }
    case RecordWrite::Kind::Update: {
        // A complaint given another number takes its files, deadline and history along.
        const int was = W.before.value(idField).toInt();
        const int now = W.after.value(idField).toInt();
        if (was == now)
            return true;
        for (const char *t : {"rk_frist", "rk_vedlegg", "rk_historikk"})
            if (!db.exec(QStringLiteral("UPDATE %1 SET id = ? WHERE id = ?").arg(db.dialect().quote(QString::fromLatin1(t))),
                         {now, was}))
                return false;
        return true;
    }
    case RecordWrite::Kind::Delete: {
        // The history stays; the files and the deadline go with the complaint, so that a
        // number given again starts without them.
        const int number = W.before.value(idField).toInt();
        return ComplaintDeadline::Remove(db, number) && AttachmentStore(db).RemoveAllOf(number);
    }
    }
    return true;
}

void TDataFiler::ReklamasjonTableAfterOpen(Table &DataSet)
{
    DataSet.Last();
}

void TDataFiler::ReklamasjonTableBeforeInsert(Table &DataSet)
{
    // The number is one above the highest in the whole table, also above complaints the
    // current filter hides; the order and the filter the user chose are kept.
    const bool wasFiltered = DataSet.Filtered();
    DataSet.SetFiltered(false);
    const QString indexName = DataSet.IndexName().left(31);
    const QStringList indexFields = DataSet.IndexFieldNames();

    DataSet.SetIndexName(QStringLiteral("id"));
    DataSet.Last();
    NesteReklamasjonNr = int(ReklamasjonTableid->AsInteger() + 1);

    if (!indexName.isEmpty() || indexFields.isEmpty())
        DataSet.SetIndexName(indexName);
    else
        DataSet.SetIndexFieldNames(indexFields);
    DataSet.SetFiltered(wasFiltered);
}

void TDataFiler::ReklamasjonTableNewRecord(Table &DataSet)
{
    ReklamasjonTableaktiv->SetAsInteger(1);
    ReklamasjonTablevarseldato->SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    ReklamasjonTableid->SetAsInteger(NesteReklamasjonNr);
    if (!ConfirmSaveNew())
        return;
    // Stored at once, so that the new complaint exists from the moment it is created. A refused
    // post leaves it in insert state; the window's post reports it.
    if (!DataSet.Post())
        return;
    // A filter that hides new complaints moves the cursor off the stored one; then there is
    // nothing of the user's to edit, and another complaint must not be edited in its place.
    if (DataSet.State() == TableState::Browse && ReklamasjonTableid->AsInteger() == NesteReklamasjonNr)
        DataSet.Edit();
}

void TDataFiler::ReklamasjonTableBeforePost(Table &DataSet)
{
    // Another desk may have stored the number this insert was given since the insert began:
    // take the next free one instead of refusing the post. The unique index "id" refuses a
    // duplicate that slips in between this check and the insert itself.
    if (DataSet.State() != TableState::Insert)
        return;
    const qint64 number = ReklamasjonTableid->AsInteger();
    bool taken = false;
    if (!complaintNumberTaken(DataSet, number, taken) || !taken)
        return;
    qint64 highest = 0;
    if (!highestComplaintNumber(DataSet, highest))
        return;
    NesteReklamasjonNr = int(highest + 1);
    ReklamasjonTableid->SetAsInteger(NesteReklamasjonNr);
}

DataAction TDataFiler::ReklamasjonTablePostError(Table &DataSet, const DbError &E)
{
    // Another desk stored this number between the check before the post and the insert: take
    // the next free one and store again. Each new try follows a number another desk has
    // stored, so the tries end. Any other refusal is a real conflict and is reported.
    if (DataSet.State() != TableState::Insert || E.code != DbErrorCode::KeyViolation)
        return DataAction::Fail;
    const qint64 number = ReklamasjonTableid->AsInteger();
    bool taken = false;
    qint64 highest = 0;
    if (!complaintNumberTaken(DataSet, number, taken) || !taken || !highestComplaintNumber(DataSet, highest)
        || highest < number)
        return DataAction::Fail;
    NesteReklamasjonNr = int(highest + 1);
    ReklamasjonTableid->SetAsInteger(NesteReklamasjonNr);
    return DataAction::Retry;
}

void TDataFiler::ReklamasjonTableBeforeDelete(Table &)
{
    if (!ConfirmDelete())
        Abort();
}

bool TDataFiler::highestComplaintNumber(Table &table, qint64 &highest)
{
    DbEngine *db = table.Engine();
    if (!db)
        return false;
    const SqlDialect &d = db->dialect();
    QVariant v;
    if (!db->queryValue(QStringLiteral("SELECT MAX(%1) FROM %2").arg(d.quote(QStringLiteral("id")),
                                                                        d.quote(table.TableName())),
                        {}, v))
        return false;
    highest = v.isNull() ? 0 : v.toLongLong();
    return true;
}

bool TDataFiler::complaintNumberTaken(Table &table, qint64 number, bool &taken)
{
    DbEngine *db = table.Engine();
    if (!db)
        return false;
    const SqlDialect &d = db->dialect();
    QVariant v;
    if (!db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                            .arg(d.quote(table.TableName()), d.quote(QStringLiteral("id"))),
                        {qlonglong(number)}, v))
        return false;
    taken = v.toLongLong() > 0;
    return true;
}

// ---- Suite tables -------------------------------------------------------------------------------

void TDataFiler::TilbudTableAfterOpen(Table &DataSet) { DataSet.Last(); }
void TDataFiler::FakturatableAfterOpen(Table &DataSet) { DataSet.Last(); }
void TDataFiler::OrdreTableAfterOpen(Table &DataSet) { DataSet.Last(); }
void TDataFiler::InnkjopTableAfterOpen(Table &DataSet) { DataSet.Last(); }
void TDataFiler::ProsjektTableAfterOpen(Table &DataSet) { DataSet.Last(); }

void TDataFiler::PosteringTableAfterOpen(Table &DataSet)
{
    TableSetIndex(DataSet, QStringLiteral("REGNR"));
    DataSet.Last();
    NestePosteringNr = PosteringTableREGNR->AsFloat() + 1;
}

void TDataFiler::ProsjektTableAfterScroll(Table &DataSet)
{
    // With no project there is nothing to follow: an empty number would make a filter text that
    // cannot be read.
    if (!DataSet.Active() || ProsjektTablePROSJEKTNR->IsNull())
        return;
    SystemTable->SetFiltered(false);
    const bool ok = SystemTable->SetFilter(QStringLiteral("PROSJEKTNR=") + filterNumber(ProsjektTablePROSJEKTNR->AsFloat()))
                    && SystemTable->SetFiltered(true);
    if (!ok && DataSet.State() == TableState::Browse)
        DatabaseErrorText(0, QStringLiteral("Kan ikke lage filter på dette prosjekt"), SystemTable->TableName());
}

void TDataFiler::UtstyrTableAfterScroll(Table &DataSet)
{
    if (!DataSet.Active() || UtstyrtableUTSTYRNR->IsNull())
        return;
    TableFilter(*JobbTable, QStringLiteral("UTSTYRNR=") + filterNumber(UtstyrtableUTSTYRNR->AsFloat()));
}

void TDataFiler::UtstyrTableAfterDelete(Table &DataSet)
{
    UtstyrTableAfterScroll(DataSet);
}

void TDataFiler::FakturatableBeforeDelete(Table &)
{
    ReportFailure({FailureKind::Notice, QStringLiteral("Kan ikke slette faktura"),
                   {QStringLiteral("Du kan sette faktura som feil-faktura ved å velge \"Mulihgeter|Merke faktura som feil\"."),
                    QString()},
                   0});
    Abort();
}

#define RK_DEFINE_HANDLER(H) \
    void TDataFiler::H(Table &) \
    { \
        if (!ConfirmDelete()) \
            Abort(); \
    }
RK_CONFIRMING_DELETE_HANDLERS(RK_DEFINE_HANDLER)
#undef RK_DEFINE_HANDLER
