/*
 * Imports complaints from a CSV file into reklamasjon and reklanalyse. Open reads the header and
 * guesses which column feeds which target, SetMapping fixes that choice, Check tries each row
 * without inserting complaints, and Run inserts the accepted ones in one transaction. Check and
 * Run share prepare, which loads the valid companies and codes, and convert, which turns a row's
 * texts into typed values, so both judge a row by the same rules. They also share one reader,
 * which is rewound before each pass. Run refuses to start until Check has completed for the
 * current file and mapping.
 */
#include "complaintimport.h"

#include "catalogue.h"
#include "complaintanalysis.h"
#include "complaintstatus.h"
#include "dbengine.h"
#include "transaction.h"

#include <QRegularExpression>

namespace {

const QString kComplaints = QStringLiteral("reklamasjon");
const QString kAnalysis = QStringLiteral("reklanalyse");

// Where a target's value goes.
enum class Kind { Text, Memo, Number, Company, Status, Date, Code, Amount };

// One column a file can fill. Its position in targetInfo() is its identity elsewhere: m_targetOf
// holds these positions and convert's value list has one slot for each.
struct TargetInfo {
    ComplaintImport::Target target;
    Kind kind = Kind::Text;
    int size = 0;
    bool analysis = false;     // a column of reklanalyse
};

// Built once, on the first call, from the complaint table's layout followed by the fixed analysis
// columns. Calculated and auto-increment fields are left out, so a file cannot be mapped to them.
const QList<TargetInfo> &targetInfo()
{
    static const QList<TargetInfo> list = [] {
        QList<TargetInfo> out;
        if (const TableDef *def = FindTableDef(QStringLiteral("ReklamasjonTable"))) {
            for (const FieldDef &f : def->fields) {
                if (f.calculated || f.type == FieldType::AutoInc)
                    continue;
                TargetInfo t;
                t.target = {f.name, f.displayLabel.isEmpty() ? f.name : f.displayLabel};
                t.size = f.size;
                switch (f.type) {
                case FieldType::String: t.kind = Kind::Text; break;
                case FieldType::Memo: t.kind = Kind::Memo; break;
                // SmallInt fields take the status conversion, which accepts a whole number or a
                // status text.
                case FieldType::SmallInt: t.kind = Kind::Status; break;
                case FieldType::DateTime:
                case FieldType::Date: t.kind = Kind::Date; break;
                default: t.kind = Kind::Number; break;
                }
                // Set after the switch so that it overrides the kind the field type gave; the two
                // numbers are then looked up in the company register and not just parsed.
                if (f.name == QLatin1String("kundenr") || f.name == QLatin1String("leverandornr"))
                    t.kind = Kind::Company;
                out << t;
            }
        }
        // These have no size, since convert reads size for Text alone and none of them is Text.
        const struct {
            const char *name, *title;
            Kind kind;
        } own[] = {
            {"kategori", "Kategori", Kind::Code},
            {"arsak", "Årsak", Kind::Code},
            {"alvor", "Alvorlighet", Kind::Code},
            {"kreditert", "Kreditert kunde", Kind::Amount},
            {"kosttimer", "Intern kostnad timer", Kind::Amount},
            {"kostmateriell", "Intern kostnad materiell", Kind::Amount},
            {"kostfrakt", "Intern kostnad frakt", Kind::Amount},
            {"gjenvunnet", "Dekket av leverandør", Kind::Amount},
        };
        for (const auto &o : own) {
            TargetInfo t;
            t.target = {QString::fromUtf8(o.name), QString::fromUtf8(o.title)};
            t.kind = o.kind;
            t.analysis = true;
            out << t;
        }
        return out;
    }();
    return list;
}

// Ignores case and returns -1 for an unknown name, the same mark m_targetOf uses for a column that
// is not imported.
int targetIndex(const QString &name)
{
    const QList<TargetInfo> &all = targetInfo();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].target.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// Copied in the order of targetInfo(), so an index means the same in both lists.
const QList<ComplaintImport::Target> &ComplaintImport::Targets()
{
    static const QList<Target> list = [] {
        QList<Target> out;
        for (const TargetInfo &t : targetInfo())
            out << t.target;
        return out;
    }();
    return list;
}

// Accepts day first with dots or slashes, or year first with hyphens, each with an optional time.
// Thus 5.3.2024 and 2024-03-05 both give 5 March 2024 at midnight, while 31.02.2024 matches the
// pattern but fails as a date. The result is invalid for anything refused, and fractions of a
// second are dropped.
QDateTime ParseSpreadsheetDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(?:(\\d{1,2})[./](\\d{1,2})[./](\\d{4})|(\\d{4})-(\\d{1,2})-(\\d{1,2}))"
        "(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d{1,3})?)?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // Group 4 is the year of the hyphen form and stays empty in the other, so it tells which
    // groups hold the date.
    const bool iso = !m.captured(4).isEmpty();
    const QDate date = iso ? QDate(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                           : QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    QTime time(0, 0);
    // Missing seconds leave group 9 empty, which toInt turns into 0. An hour such as 25 passes the
    // pattern and is caught by the validity test below.
    if (!m.captured(7).isEmpty())
        time = QTime(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(9).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// Spaces and no-break spaces are removed as thousands separators, and either comma or point is the
// decimal sign: "1 234,5" gives 1234.5. With both signs, as in "1.234,5", the text is refused, and
// "1.234" means 1.234. A text that fails the pattern leaves out untouched.
bool ParseSpreadsheetNumber(const QString &text, double &out)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+(?:[.,][0-9]+)?$"));
    if (!form.match(t).hasMatch())
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

bool ComplaintImport::Open(const QString &path, QString *why)
{
    // Cleared before the file is opened, so a failed Open cannot leave an earlier file's check
    // valid for Run.
    m_checked = false;
    m_refusals.clear();
    m_accepted = m_refusalCount = 0;
    if (!m_reader.Open(path, why))
        return false;
    m_mapping = GuessMapping(QString());
    SetMapping(m_mapping);
    return true;
}

// Rewinds on both sides because the reader's position is shared with Check and Run. Only the end
// of the file stops it early, so a row the reader reports as faulty also counts towards count.
QList<QStringList> ComplaintImport::Preview(int count)
{
    QList<QStringList> rows;
    m_reader.Rewind();
    QStringList fields;
    while (rows.size() < count) {
        const CsvReader::Next n = m_reader.Read(fields);
        if (n == CsvReader::Next::End)
            break;
        rows << fields;
    }
    m_reader.Rewind();
    return rows;
}

// Reads the text MappingText writes, pairs of title=field joined by semicolons. A remembered title
// wins over the guess even when its field is empty: "Kunde=kundenr;Merknad=" maps Kunde and keeps
// Merknad out of the import. Other headers are matched against target names and titles, ignoring
// case.
QStringList ComplaintImport::GuessMapping(const QString &remembered) const
{
    QHash<QString, QString> byTitle;
    for (const QString &pair : remembered.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Split at the last equals sign; a pair without a title before it is ignored.
        const qsizetype eq = pair.lastIndexOf(QLatin1Char('='));
        if (eq > 0)
            byTitle.insert(pair.left(eq).toLower(), pair.mid(eq + 1));
    }
    QStringList out;
    QSet<QString> used;
    for (const QString &h : Header()) {
        QString field;
        if (auto it = byTitle.constFind(h.toLower()); it != byTitle.constEnd()) {
            field = *it;
            // A remembered field that is no longer a target leaves the column unmapped, with no
            // new guess.
            if (!field.isEmpty() && targetIndex(field) < 0)
                field.clear();
        } else {
            for (const TargetInfo &t : targetInfo())
                if (t.target.name.compare(h, Qt::CaseInsensitive) == 0 || t.target.title.compare(h, Qt::CaseInsensitive) == 0)
                    field = t.target.name;
        }
        // A field takes one column.
        if (used.contains(field))
            field.clear();
        // Empty names are not entered, so any number of columns can stay unmapped. A target used
        // twice would put the same column twice in Run's INSERT.
        if (!field.isEmpty())
            used.insert(field);
        out << field;
    }
    return out;
}

// Short mappings are padded to the header's width, and the names are resolved to indices here so
// that convert need not search for each row. The earlier check no longer applies, so Run needs a
// new Check.
void ComplaintImport::SetMapping(const QStringList &mapping)
{
    m_mapping = mapping;
    while (m_mapping.size() < Header().size())
        m_mapping << QString();
    m_targetOf.clear();
    for (const QString &f : m_mapping)
        m_targetOf << (f.isEmpty() ? -1 : targetIndex(f));
    m_checked = false;
}

QString ComplaintImport::MappingText() const
{
    QStringList pairs;
    for (qsizetype i = 0; i < Header().size(); ++i) {
        QString title = Header()[i];
        // The two separators are taken out of the title so that the text can be split again.
        title.remove(QLatin1Char(';')).remove(QLatin1Char('='));
        pairs << title + QLatin1Char('=') + m_mapping.value(i);
    }
    return pairs.join(QLatin1Char(';'));
}

// Reloads the lookups for each pass, so Run judges against the register and codes as they are
// then, not as Check saw them. The date is taken once, which gives the rows of a run that passes
// midnight the same default date.
bool ComplaintImport::prepare(QString *why)
{
    m_today = QDate::currentDate();
    m_companies.clear();
    m_codes.clear();
    ComplaintAnalysis analysis(m_engine);
    if (!m_engine.ensureTable(*FindTableDef(QStringLiteral("ReklamasjonTable"))) || !analysis.EnsureTables()) {
        if (why)
            *why = QStringLiteral("Kan ikke åpne tabellene: ") + m_engine.lastError().message;
        return false;
    }
    const SqlDialect &d = m_engine.dialect();
    bool companies = false;
    // The register is read only when a mapped column needs it. If the table Lever does not exist
    // the set stays empty, and convert then refuses any company number given.
    for (int t : m_targetOf)
        companies = companies || (t >= 0 && targetInfo()[t].kind == Kind::Company);
    if (companies && m_engine.tableExists(QStringLiteral("Lever"))) {
        if (!m_engine.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(d.quote(QStringLiteral("Nr")), d.quote(QStringLiteral("Lever"))),
                            {}, [&](const QVariantList &r) {
                                m_companies.insert(r.value(0).toLongLong());
                                return true;
                            })) {
            if (why)
                *why = QStringLiteral("Kan ikke lese firmaregisteret: ") + m_engine.lastError().message;
            return false;
        }
    }
    for (CodeList list : {CodeList::Kategori, CodeList::Arsak, CodeList::Alvor}) {
        QList<CodeEntry> codes;
        if (!analysis.Codes(list, codes, true)) {
            if (why)
                *why = analysis.LastError();
            return false;
        }
        // Keyed by the list's column name, which must equal the target name, since convert looks
        // the set up by that.
        QSet<QString> &set = m_codes[CodeListColumn(list)];
        for (const CodeEntry &c : codes)
            set.insert(c.kode);
    }
    return true;
}

// Fills values with one slot per target, in targetInfo() order; slots without a value stay null,
// and Run gives defaults or NULL for them. The first bad field refuses the whole row, with the
// reason in why.
bool ComplaintImport::convert(const QStringList &fields, QVariantList &values, QString &why) const
{
    const qsizetype columns = Header().size();
    // Too few or too many fields would shift values into the wrong columns, so the width must
    // match exactly.
    if (fields.size() != columns) {
        why = fields.size() > columns
                  ? QStringLiteral("Raden har %1 felt, overskriften %2").arg(fields.size()).arg(columns)
                  : QStringLiteral("Raden har bare %1 felt, overskriften %2").arg(fields.size()).arg(columns);
        return false;
    }
    const QList<TargetInfo> &all = targetInfo();
    values = QVariantList(all.size());
    for (qsizetype c = 0; c < columns; ++c) {
        const int t = m_targetOf.value(c, -1);
        if (t < 0)
            continue;
        const TargetInfo &info = all[t];
        const QString &v = fields[c];
        const QString name = info.target.name;
        // A blank cell means no value for the typed kinds. Text and Memo go on, so a cell of
        // spaces is stored as it stands while an empty one stays null.
        if (v.trimmed().isEmpty() && info.kind != Kind::Memo && info.kind != Kind::Text)
            continue;
        switch (info.kind) {
        case Kind::Text:
            if (v.size() > info.size) {
                why = QStringLiteral("Feltet %1 er for langt (%2 tegn, høyst %3)").arg(name).arg(v.size()).arg(info.size);
                return false;
            }
            if (!v.isEmpty())
                values[t] = v;
            break;
        case Kind::Memo:
            if (!v.isEmpty())
                values[t] = v;
            break;
        case Kind::Number:
        case Kind::Company: {
            double n = 0;
            if (!ParseSpreadsheetNumber(v, n)) {
                why = QStringLiteral("Feltet %1 er ikke et tall: %2").arg(name, v.trimmed());
                return false;
            }
            if (info.kind == Kind::Company) {
                // The whole-number test comes before the cast, which would otherwise turn 12.5
                // into company 12.
                if (n != std::trunc(n) || !m_companies.contains(qint64(n))) {
                    why = QStringLiteral("Ukjent %1 %2").arg(name == QLatin1String("kundenr") ? QStringLiteral("kundenummer")
                                                                                                 : QStringLiteral("leverandørnummer"),
                                                                v.trimmed());
                    return false;
                }
            }
            values[t] = n;
            break;
        }
        case Kind::Status: {
            const QString s = v.trimmed();
            bool ok = false;
            // A number is taken as the status code itself; other text must equal one of the status
            // box texts, whose position is then translated to a code. The range test keeps the
            // code within 16 bits, so 40000 is refused.
            int code = s.toInt(&ok);
            if (!ok) {
                const int box = StatusBoxTexts().indexOf(s);
                ok = box >= 0;
                code = ok ? StatusOfBoxIndex(box) : 0;
            }
            if (!ok || code < -32768 || code > 32767) {
                why = QStringLiteral("Ukjent status: %1").arg(s);
                return false;
            }
            values[t] = code;
            break;
        }
        case Kind::Date: {
            const QDateTime dt = ParseSpreadsheetDate(v);
            if (!dt.isValid()) {
                why = QStringLiteral("Feltet %1 har ingen gyldig dato: %2").arg(name, v.trimmed());
                return false;
            }
            values[t] = dt;
            break;
        }
        case Kind::Code: {
            const QString s = v.trimmed();
            if (!m_codes.value(name).contains(s)) {
                why = QStringLiteral("Ukjent eller inaktiv kode for %1: %2").arg(info.target.title, s);
                return false;
            }
            values[t] = s;
            break;
        }
        case Kind::Amount: {
            Ore o = 0;
            QString bad;
            if (!ParseKroner(v, o, &bad)) {
                why = info.target.title + QStringLiteral(": ") + bad;
                return false;
            }
            // The parsed amount is in hundredths: 125050 is stored as 1250.5.
            values[t] = double(o) / 100.0;
            break;
        }
        }
    }
    return true;
}

// Counts accepted and refused rows. The refusal count covers the whole file, but only the first
// KeptRefusals reasons are kept, which bounds the memory a bad file can use. A cancelled pass
// leaves m_checked false.
bool ComplaintImport::Check(QString *why, const std::function<bool(int)> &progress)
{
    m_checked = false;
    m_accepted = m_refusalCount = 0;
    m_refusals.clear();
    if (!prepare(why))
        return false;
    m_reader.Rewind();
    QStringList fields;
    QVariantList values;
    QString reason;
    for (qint64 n = 0;; ++n) {
        const CsvReader::Next next = m_reader.Read(fields);
        if (next == CsvReader::Next::End)
            break;
        bool ok = next == CsvReader::Next::Record;
        if (!ok)
            reason = m_reader.Error();
        else
            ok = convert(fields, values, reason);
        if (ok) {
            ++m_accepted;
        } else {
            ++m_refusalCount;
            if (m_refusals.size() < KeptRefusals)
                m_refusals.append({m_reader.Line(), reason});
        }
        // Asked on the first row and then once per 4096, refused rows included; false from the
        // callback cancels.
        if (progress && n % 4096 == 0 && !progress(m_reader.Permille())) {
            if (why)
                *why = QStringLiteral("Avbrutt");
            return false;
        }
    }
    m_reader.Rewind();
    m_checked = true;
    return true;
}

// Sets first and last only after the commit. With no accepted rows it still succeeds, and last is
// then one less than first.
bool ComplaintImport::Run(QString *why, qint64 *first, qint64 *last, const std::function<bool(int)> &progress)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (!m_checked)
        return fail(QStringLiteral("Filen er ikke kontrollert"));
    if (!prepare(why))
        return false;
    const QList<TargetInfo> &all = targetInfo();
    const SqlDialect &d = m_engine.dialect();
    // The columns written: the number, status and date always (the program's own rules give
    // a new complaint status 1 and today's date), then the mapped ones.
    const int aktiv = targetIndex(QStringLiteral("aktiv"));
    const int dato = targetIndex(QStringLiteral("varseldato"));
    // The status and date hold positions 0 and 1 whether mapped or not, because the row loop binds
    // them by hand with their defaults and starts the rest at 2.
    QList<int> complaintCols{aktiv, dato}, analysisCols;
    for (int t : m_targetOf) {
        if (t < 0 || t == aktiv || t == dato)
            continue;
        (all[t].analysis ? analysisCols : complaintCols) << t;
    }
    auto columnList = [&](const QList<int> &cols) {
        QStringList names{QStringLiteral("id")};
        for (int t : cols)
            names << all[t].target.name;
        return d.quoted(names);
    };
    // Rows per statement: well inside both engines' limits on bound values.
    const int perRowC = int(complaintCols.size()) + 1;
    const int perRowA = int(analysisCols.size()) + 1;
    // With up to 60 values per row the batch is 500 rows. Wider rows shrink it to stay within
    // 30000 values: 100 per row gives 300 rows.
    const int batchC = qBound(1, 30000 / perRowC, 500);
    const int batchA = qBound(1, 30000 / perRowA, 500);
    // Builds one multi-row statement; perRow 3 and rows 2 end in "(?, ?, ?), (?, ?, ?)".
    auto insertSql = [&](const QString &table, const QString &cols, int perRow, int rows) {
        QString one = QStringLiteral("(?");
        for (int i = 1; i < perRow; ++i)
            one += QStringLiteral(", ?");
        one += QLatin1Char(')');
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << one;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(d.quote(table), cols, all.join(QStringLiteral(", ")));
    };
    const QString colsC = columnList(complaintCols);
    const QString colsA = columnList(analysisCols);
    // The full-batch texts are built once and reused; only a shorter last batch needs its own.
    const QString fullC = insertSql(kComplaints, colsC, perRowC, batchC);
    const QString fullA = insertSql(kAnalysis, colsA, perRowA, batchA);

    // Numbering and inserts share this unit, and each failure below returns before the commit.
    Transaction unit(m_engine);
    if (!unit.begun())
        return fail(QStringLiteral("Kan ikke starte importen: ") + m_engine.lastError().message);
    QVariant highest;
    if (!m_engine.queryValue(QStringLiteral("SELECT MAX(id) FROM %1").arg(d.quote(kComplaints)), {}, highest))
        return fail(QStringLiteral("Kan ikke lese høyeste avviksnummer: ") + m_engine.lastError().message);
    // An empty table gives a null maximum, which reads as 0, so numbering starts at 1. Giving the
    // numbers here lets the analysis row use its complaint's id without reading it back.
    qint64 next = highest.toLongLong() + 1;
    const qint64 firstNumber = next;

    QVariantList paramsC, paramsA;
    int rowsC = 0, rowsA = 0;
    // Sends the waiting rows of one table when the batch is full, or whatever is left when partial
    // is set. Having nothing to send counts as success. The buffer is emptied even when the
    // statement fails, as the import then ends.
    auto flush = [&](bool complaints, bool partial) {
        QVariantList &p = complaints ? paramsC : paramsA;
        int &rows = complaints ? rowsC : rowsA;
        if (rows == 0)
            return true;
        const int full = complaints ? batchC : batchA;
        if (!partial && rows < full)
            return true;
        const QString sql = rows == full ? (complaints ? fullC : fullA)
                                         : insertSql(complaints ? kComplaints : kAnalysis, complaints ? colsC : colsA,
                                                     complaints ? perRowC : perRowA, rows);
        const bool ok = m_engine.exec(sql, p);
        p.clear();
        rows = 0;
        return ok;
    };

    m_reader.Rewind();
    QStringList fields;
    QVariantList values;
    QString reason;
    qint64 stored = 0;
    for (qint64 n = 0;; ++n) {
        const CsvReader::Next r = m_reader.Read(fields);
        if (r == CsvReader::Next::End)
            break;
        // Refused rows are passed over without a message here; Check has already counted them.
        if (r != CsvReader::Next::Record || !convert(fields, values, reason))
            continue;
        const qint64 id = next++;
        // The order must match colsC: number, status, date, then the other mapped columns.
        paramsC << id << (values[aktiv].isNull() ? QVariant(1) : values[aktiv])
                << d.toDb(values[dato].isNull() ? QVariant(QDateTime(m_today, QTime(0, 0))) : values[dato]);
        for (int t = 2; t < complaintCols.size(); ++t)
            paramsC << d.toDb(values[complaintCols[t]]);
        ++rowsC;
        bool any = false;
        for (int t : analysisCols)
            any = any || !values[t].isNull();
        // A complaint whose analysis columns are all blank gets no row in reklanalyse.
        if (any) {
            paramsA << id;
            for (int t : analysisCols)
                paramsA << d.toDb(values[t]);
            ++rowsA;
        }
        ++stored;
        if (!flush(true, false) || !flush(false, false))
            return fail(QStringLiteral("Importen er avbrutt, ingenting er lagret: ") + m_engine.lastError().message);
        if (progress && n % 256 == 0 && !progress(m_reader.Permille()))
            return fail(QStringLiteral("Avbrutt, ingenting er lagret"));
    }
    // Sends the last, incomplete batches; without this up to batchC - 1 complaints would be
    // missing at the commit.
    if (!flush(true, true) || !flush(false, true))
        return fail(QStringLiteral("Importen er avbrutt, ingenting er lagret: ") + m_engine.lastError().message);
    // If Check accepted 120 rows and 119 were stored now, the file or the lookups differ from what
    // the user was shown, so the import stops before the commit. Only the counts are compared.
    if (stored != m_accepted)
        return fail(QStringLiteral("Filen er endret siden kontrollen; ingenting er lagret"));
    if (!unit.commit())
        return fail(QStringLiteral("Importen kunne ikke lagres: ") + m_engine.lastError().message);
    if (first)
        *first = firstNumber;
    if (last)
        *last = next - 1;
    return true;
}
