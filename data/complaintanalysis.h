#pragma once
// What the register learns from its complaints, kept in the program's own tables beside the
// suite's: the code lists of category, cause and severity ("reklkode"), each complaint's
// classification and cost of non-quality ("reklanalyse", linked by the complaint's id), and
// the questions asked of them: the Pareto of a year, the cost per month and the similar cases
// of the last twelve months. Everything runs as SQL with bound values on the connection given.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>

class DbEngine;
class Table;

// The three code lists, by the name stored in reklkode.liste.
enum class CodeList { Kategori, Arsak, Alvor };
QString CodeListName(CodeList list);    // "KATEGORI", "ARSAK", "ALVOR"
QString CodeListTitle(CodeList list);   // "Kategori", "Årsak", "Alvorlighet"
// The column of reklanalyse that holds a code of the list.
QString CodeListColumn(CodeList list);  // "kategori", "arsak", "alvor"

struct CodeEntry {
    QString kode;
    QString tekst;
    bool aktiv = true;
};

// Amounts in øre, so that sums are exact; the tables keep kroner with two decimals.
using Ore = qint64;

// Reads an amount in kroner typed by a user: digits with spaces between thousands, a point or
// a comma before at most two decimals, no sign. Empty is 0. On failure returns false and says
// why in Norwegian.
bool ParseKroner(const QString &text, Ore &out, QString *why = nullptr);
// Kroner with two decimals, a point and spaces between thousands: 123456 øre is "1 234.56".
QString FormatKroner(Ore amount);

struct ComplaintCosts {
    Ore kreditert = 0;      // credited to the customer
    Ore timer = 0;          // internal cost: hours
    Ore materiell = 0;      // internal cost: material
    Ore frakt = 0;          // internal cost: freight
    Ore gjenvunnet = 0;     // recovered from the supplier
    Ore Intern() const { return timer + materiell + frakt; }
    Ore Netto() const { return kreditert + Intern() - gjenvunnet; }
    ComplaintCosts &operator+=(const ComplaintCosts &o);
    bool operator==(const ComplaintCosts &o) const = default;
};

struct ComplaintClassification {
    QString kategori, arsak, alvor;
    ComplaintCosts kost;
    QString &code(CodeList list);
    const QString &code(CodeList list) const;
    bool operator==(const ComplaintClassification &o) const = default;
};

class ComplaintAnalysis {
public:
    explicit ComplaintAnalysis(DbEngine &engine) : m_engine(engine) {}

    // Creates the two tables from the catalogue when they are missing.
    bool EnsureTables();

    // --- Code lists ---
    bool Codes(CodeList list, QList<CodeEntry> &out, bool activeOnly = false);
    // Adds the entry or changes its text and active flag. The code is 1 to 10 characters,
    // the text at most 50; why tells a refusal.
    bool SaveCode(CodeList list, const CodeEntry &entry, QString *why = nullptr);
    enum class DeleteResult { Deleted, InUse, Missing, Failed };
    // A code that any complaint uses is not deleted (it can be made inactive instead). The
    // test and the delete are one statement, so a complaint classified on another desk at the
    // same moment is seen by one or the other.
    DeleteResult DeleteCode(CodeList list, const QString &kode, qint64 *uses = nullptr);
    // Complaints that carry the code.
    bool CodeUses(CodeList list, const QString &kode, qint64 &uses);

    // --- One complaint ---
    bool Load(qint64 complaintId, ComplaintClassification &out, bool *found = nullptr);
    // Stores the complaint's classification and costs. A code must be in its list and active,
    // unless the complaint has it already (a code made inactive stays on the complaints that
    // have it); why tells a refusal.
    bool Save(qint64 complaintId, const ComplaintClassification &c, QString *why = nullptr);

    // Removes the classification of a complaint that no longer exists.
    bool ForgetDeleted(qint64 complaintId);

    // --- The year ---
    enum class ParetoBy { Kategori, Arsak };
    enum class ParetoMeasure { Antall, Kostnad };
    struct ParetoBar {
        QString kode;           // empty: complaints not classified
        QString tekst;          // the code's text ("Ikke klassifisert" for the empty code)
        qint64 antall = 0;
        Ore netto = 0;
        double kumulativProsent = 0;   // of the chosen measure, this bar included
    };
    // Complaints dated in the year, by category or cause, in descending order of the measure
    // (ties by code), with the cumulative percentage.
    bool Pareto(int year, ParetoBy by, ParetoMeasure measure, QList<ParetoBar> &out);
    // The costs of the year's complaints by month (index 0 January), and their sum in total.
    bool MonthCosts(int year, std::array<ComplaintCosts, 12> &months, ComplaintCosts *total = nullptr);

    // --- Similar cases ---
    enum class SimilarBy { Kunde, Leverandor, Parti, LeverandorParti };
    struct SimilarCount {
        qint64 antall = 0;      // other complaints of the last twelve months sharing the value
        qint64 apne = 0;        // of them registered or under treatment
    };
    struct SimilarCase {
        qint64 id = 0;
        int aktiv = 0;
        QDate dato;
        QString kunde, leverandor, parti;
    };
    // Other complaints than excludeId dated from twelve months before today on, that share
    // the value (for LeverandorParti, value is the supplier and lot the lot). An empty value
    // shares nothing.
    bool Similar(SimilarBy by, const QString &value, const QString &lot, qint64 excludeId, const QDate &today,
                 SimilarCount &out);
    // The same complaints, open ones first, then the newest first.
    bool SimilarList(SimilarBy by, const QString &value, const QString &lot, qint64 excludeId,
                     const QDate &today, QList<SimilarCase> &out, int limit = 500);

    // The last failure's text.
    QString LastError() const { return m_error; }

private:
    QString similarWhere(SimilarBy by, const QString &value, const QString &lot, qint64 excludeId,
                         const QDate &today, QVariantList &params) const;
    bool failed(const QString &what);

    DbEngine &m_engine;
    QString m_error;
};

// Removes a complaint's classification when the complaint is deleted through the table, since
// the number may be given again. Wraps the table's delete events; called once per table.
void KeepClassificationWithComplaints(Table &complaints);

// The list's status filter narrowed to one code of a list ("aktiv<5" and category EMB gives
// "(aktiv<5) AND kategori='EMB'"); an empty code leaves the filter as it is, and
// UnclassifiedCode() asks for the complaints without a code of the list.
QString UnclassifiedCode();
QString ClassificationFilterText(const QString &statusFilter, CodeList list, const QString &code);
