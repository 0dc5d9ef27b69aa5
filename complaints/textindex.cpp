#include "textindex.h"

#include "dbengine.h"

namespace {

const QString kTable = QStringLiteral("reklamasjon");

} // namespace

const QStringList &ComplaintMemoFields()
{
    static const QStringList fields{QStringLiteral("avtale"), QStringLiteral("lverandreklamasjon"),
                                    QStringLiteral("beskrivelse"), QStringLiteral("tiltak"),
                                    QStringLiteral("dokumentasjon")};
    return fields;
}

TextIndexState ComplaintTextIndexState(DbEngine &engine, bool *ok)
{
    return engine.dialect().textIndexState(engine, kTable, ComplaintMemoFields(), ok);
}

bool BuildComplaintTextIndex(DbEngine &engine, const TextIndexProgress &progress, QString *why, int stepRows)
{
    if (!engine.tableExists(kTable)) {
        if (why)
            *why = QStringLiteral("Finner ikke tabellen %1").arg(kTable);
        return false;
    }
    return engine.dialect().buildTextIndex(engine, kTable, ComplaintMemoFields(), progress, why, stepRows);
}

bool DropComplaintTextIndex(DbEngine &engine, QString *why)
{
    return engine.dialect().dropTextIndex(engine, kTable, ComplaintMemoFields(), why);
}

QString TextIndexCandidates(const SqlDialect &dialect, const QString &upperText, QVariantList &params)
{
    return dialect.textIndexCandidates(kTable, ComplaintMemoFields(), upperText, params);
}

QString ContainsSql(const SqlDialect &dialect, const QString &columnSql)
{
    return dialect.containsSql(columnSql);
}

qint64 ComplaintTextIndexBytes(DbEngine &engine)
{
    return engine.dialect().textIndexBytes(engine, kTable, ComplaintMemoFields());
}
