#pragma once
// The shared data module: every table component of the suite with its persistent field objects
// and data source, under the names the windows use, and the table rules that run in this
// program. The components, fields and sources come from catalogue.def, so they are declared in
// one place with the layouts.
#include "datasource.h"
#include "field.h"
#include "table.h"
#include "timerules.h"
#include "workingtime.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class CommsEngine;
class DbEngine;
class QTimer;
class ServerSession;

class TDataFiler : public QObject {
    Q_OBJECT
public:
    explicit TDataFiler(QObject *parent = nullptr);
    ~TDataFiler() override;

    // Table components, data sources and persistent field objects.
#define RK_TABLE(C, N, S, G, ...) Table *C = nullptr; DataSource *S = nullptr;
#define RK_FIELD(C, F, ...) Field *C##F = nullptr;
#define RK_FIELD_AS(C, M, ...) Field *M = nullptr;
#define RK_END(C)
#include "catalogue.def"
#undef RK_TABLE
#undef RK_FIELD
#undef RK_FIELD_AS
#undef RK_END

    // Every table component in catalogue order.
    const QList<Table *> &AllTables() const { return m_tables; }
    // By component name ("ReklamasjonTable") or by table name ("reklamasjon", any case).
    Table *TableComponent(const QString &component) const;
    Table *TableNamed(const QString &tableName) const;
    DataSource *SourceOf(const Table *table) const;

    // Gives every table the same connection (one database for all groups).
    void SetEngineForAll(DbEngine *engine);

    // Connection to the server (serverconnection.cpp) and opening of the table groups
    // (tablegroups.cpp).
    CommsEngine *HolmvikEngine = nullptr;
    ServerSession *Serversession = nullptr;
    QTimer *FileTimer = nullptr;     // auto-close of every table after the idle time
    WorkingTime Arbeid;              // working date and the day's breaks
    QStringList ParamStr;            // the command line, the program first
    // Login decision, server connection, alias check and OpenAllFiles; run once after
    // construction by the start-up.
    void DataFilerCreate();
    void DataFilerDestroy();
    void OpenAllFiles();
    void CloseAllFiles();
    void SjekkAutoTimer();
    void FileTimerTimer();

    // Number of the next complaint, written by the before-insert rule of "reklamasjon" and read
    // by its new-record rule in the same insert.
    int NesteReklamasjonNr = 0;
    // Number of the next posting, set when "POSTER" is opened.
    double NestePosteringNr = 0;

    // Complaint rules.
    void ReklamasjonTableAfterOpen(Table &DataSet);
    void ReklamasjonTableBeforeInsert(Table &DataSet);
    void ReklamasjonTableNewRecord(Table &DataSet);
    void ReklamasjonTableBeforePost(Table &DataSet);
    DataAction ReklamasjonTablePostError(Table &DataSet, const DbError &E);
    void ReklamasjonTableBeforeDelete(Table &DataSet);
    // Makes this program's own tables beside the complaints before the table opens.
    void ReklamasjonTableBeforeOpen(Table &DataSet);
    // Inside the unit of work of every stored post and delete of a complaint: the history
    // rows, a new complaint's deadline, and the files and deadline of a deleted one.
    bool ReklamasjonTableWrite(Table &DataSet, RecordWrite &W);

    // Company rules (companyrules.cpp): the kind chosen for a new company, whether its question
    // was cancelled, and the number it gets.
    bool NyttFirmaKunde = true;
    bool NyttFirmaAvbrutt = false;
    qint64 NesteFirmaNr = 0;
    // The question window "Registrer nytt firma", set by the company register: true with
    // customer set for OK, false for "Avbryt". Without it a new company is a customer.
    std::function<bool(bool &customer)> VelgFirmaVindu;
    void FirmaTableBeforeInsert(Table &DataSet);
    void FirmaTableAfterInsert(Table &DataSet);
    void FirmaTableBeforePost(Table &DataSet);
    void FirmaTableAfterPost(Table &DataSet);
    void FirmaTableBeforeDelete(Table &DataSet);
    void KontaktTableBeforeDelete(Table &DataSet);

    // Time entry rules (timeentryrules.cpp): the last saved entry, and the two flags of the
    // customer hours window (each new entry a day later; new entries belong to the company).
    RememberedTimeEntry TidHusk;
    bool OkDato = false;
    bool KundeTimerApen = false;
    void TidTableNewRecord(Table &DataSet);
    void TidTableBeforePost(Table &DataSet);
    void TidTableBeforeDelete(Table &DataSet);
    void TidTableCalcFields(Table &DataSet);
    // TIMER + OVERTID_50 + OVERTID_10 of the current entry.
    double TotalTimeSum() const;

    // Sales documents and projects open on their last record.
    void TilbudTableAfterOpen(Table &DataSet);
    void FakturatableAfterOpen(Table &DataSet);
    void OrdreTableAfterOpen(Table &DataSet);
    void InnkjopTableAfterOpen(Table &DataSet);
    void ProsjektTableAfterOpen(Table &DataSet);
    void PosteringTableAfterOpen(Table &DataSet);

    // "SYSTEMER" follows the current project, "STDJOBB" the current equipment.
    void ProsjektTableAfterScroll(Table &DataSet);
    void UtstyrTableAfterScroll(Table &DataSet);
    void UtstyrTableAfterDelete(Table &DataSet);

    // Invoices are never deleted.
    void FakturatableBeforeDelete(Table &DataSet);

    // The delete confirmation of the suite's tables.
#define RK_CONFIRMING_DELETE_HANDLERS(X) \
    X(PersonTableBeforeDelete) X(JobbTableBeforeDelete) X(UtstyrTableBeforeDelete) \
    X(KabelTableBeforeDelete) X(DokumentTableBeforeDelete) X(BildeTableBeforeDelete) \
    X(VareTableBeforeDelete) X(VareRegisterBeforeDelete) X(ButikkTableBeforeDelete) \
    X(InnkjopTableBeforeDelete) X(InnkjopVareTableBeforeDelete) X(KalkulerTableBeforeDelete) \
    X(KalkulerVaretableBeforeDelete) X(KontoTableBeforeDelete) X(PosteringTableBeforeDelete) \
    X(KmTableBeforeDelete) X(ProsjektTableBeforeDelete) X(SystemTableBeforeDelete) \
    X(OrdreTableBeforeDelete) X(OrdreVareTableBeforeDelete) X(FakturaVareTableBeforeDelete) \
    X(TilbudTableBeforeDelete) X(TilbudVareTableBeforeDelete)
#define RK_DECLARE_HANDLER(H) void H(Table &DataSet);
    RK_CONFIRMING_DELETE_HANDLERS(RK_DECLARE_HANDLER)
#undef RK_DECLARE_HANDLER

private:
    void setUpConnection();
    void tearDownConnection();

    using Handler = void (TDataFiler::*)(Table &);
    static const QHash<QString, Handler> &handlerTable();
    void bindHandlers(Table *table);
    void bindEvent(Table *table, const QString &event, Table::Event run);
    // The highest complaint number stored, read in the database (the cursor may be busy
    // inserting); 0 for an empty table.
    bool highestComplaintNumber(Table &table, qint64 &highest);
    bool complaintNumberTaken(Table &table, qint64 number, bool &taken);

    // The company number rules when a new company is stored while another desk stores one.
    bool companyNumberFree(Table &table, qint64 number, qint64 ownRow, bool &free);
    bool nextCompanyNumber(Table &table, bool customer, qint64 ownRow, qint64 &next);
    bool m_firmaInsertPosting = false;
    int m_firmaRenumbering = 0;

    QList<Table *> m_tables;
    QHash<const Table *, DataSource *> m_sources;
};

// The one data module of the program, once created.
extern TDataFiler *DataFiler;
