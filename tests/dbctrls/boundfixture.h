/*
 * Builds a throwaway database in a temporary directory and opens three tables on one engine, each
 * bound to a data source that controls can be attached to. The constructor opens the tables first,
 * then fills them with plain SQL in one transaction, refreshes them and puts the complaints on the
 * first record. Failures are gathered in one flag, which a test has to check before it uses the
 * tables. Tests change records through the tables and read the result back through the engine,
 * past the tables' own buffers.
 */
#pragma once
// A small real SQLite database for the bound-control tests: complaints with known numbers,
// statuses, customers and texts, a company register and an employee table, each table open
// with its data source, as the windows have them.
#include "catalogue.h"
#include "datasource.h"
#include "dbengine.h"
#include "field.h"
#include "sqliteengine.h"
#include "table.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

class BoundDb {
public:
    // complaints: rows numbered 1..n, aktiv cycling 1, 3, 5, 10, kunde "Firma <k>" and
    // ordrenr 10 * number; companies "Firma 1".."Firma 5" numbered 12001..; employees AB, CD, EF.
    explicit BoundDb(int complaints = 20)
    {
        // The directory must exist before the engine opens a file in it.
        dir = std::make_unique<QTemporaryDir>();
        ok = engine.open(dir->filePath(QStringLiteral("verkstua.db")));
        complaint = open(QStringLiteral("ReklamasjonTable"));
        firma = open(QStringLiteral("FirmaTable"));
        person = open(QStringLiteral("PersonTable"));
        // A table whose definition was not found is null here, so nothing below may run.
        if (!ok)
            return;
        const SqlDialect &d = engine.dialect();
        ok = engine.begin();
        const QString ins = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, ?)")
                                .arg(d.quote(QStringLiteral("reklamasjon")), d.quote(QStringLiteral("id")),
                                     d.quote(QStringLiteral("aktiv")), d.quote(QStringLiteral("kunde")),
                                     d.quote(QStringLiteral("ordrenr")), d.quote(QStringLiteral("tiltak")));
        static const int codes[] = {1, 3, 5, 10};
        // Complaint 7, for example, gets aktiv codes[6 % 4] = 5, kunde "Firma 2" from 6 % 5 + 1,
        // and ordrenr 70.
        for (int i = 1; ok && i <= complaints; ++i)
            ok = engine.exec(ins, {i, codes[(i - 1) % 4], QStringLiteral("Firma %1").arg((i - 1) % 5 + 1), 10.0 * i,
                                   QStringLiteral("Tiltak %1\nlinje 2").arg(i)});
        const QString insFirma = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                     .arg(d.quote(QStringLiteral("Lever")), d.quote(QStringLiteral("Navn")),
                                          d.quote(QStringLiteral("Nr")), d.quote(QStringLiteral("Kunde")));
        for (int i = 1; ok && i <= 5; ++i)
            ok = engine.exec(insFirma, {QStringLiteral("Firma %1").arg(i), 12000 + i, d.toDb(true)});
        const QString insPerson = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                      .arg(d.quote(QStringLiteral("Ansatt")), d.quote(QStringLiteral("INITIALER")),
                                           d.quote(QStringLiteral("NAVN")));
        const QStringList initials{QStringLiteral("AB"), QStringLiteral("CD"), QStringLiteral("EF")};
        const QStringList names{QStringLiteral("Anne Berg"), QStringLiteral("Carl Dahl"), QStringLiteral("Eva Fjell")};
        for (int i = 0; ok && i < 3; ++i)
            ok = engine.exec(insPerson, {initials[i], names[i]});
        ok = ok && engine.commit();
        // The records went in behind the backs of the open tables, which have to read them afresh.
        for (Table *t : {complaint.get(), firma.get(), person.get()})
            ok = ok && t->Refresh();
        ok = ok && complaint->First();
    }

    // The complaint table's value of a field in the stored record numbered id.
    QVariant stored(int id, const QString &field)
    {
        QVariant v;
        const SqlDialect &d = engine.dialect();
        engine.queryValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(d.quote(field), d.quote(QStringLiteral("reklamasjon")), d.quote(QStringLiteral("id"))),
                          {id}, v);
        return v;
    }

    qint64 storedCount()
    {
        QVariant v;
        engine.queryValue(QStringLiteral("SELECT COUNT(*) FROM reklamasjon"), {}, v);
        return v.toLongLong();
    }

    // Destruction runs upwards: sources, tables, engine and last the directory with the file.
    std::unique_ptr<QTemporaryDir> dir;
    SqliteEngine engine;
    bool ok = false;
    std::unique_ptr<Table> complaint, firma, person;
    DataSource complaintSource, firmaSource, personSource;

private:
    // Clears ok when the definition is missing or the table does not open. The source keeps a
    // plain pointer to the table, which stays valid when the unique_ptr is handed to the caller.
    std::unique_ptr<Table> open(const QString &component)
    {
        const TableDef *def = FindTableDef(component);
        if (!def) {
            ok = false;
            return nullptr;
        }
        TableDef d = *def;
        // Works on a copy of the definition, so that the tests see every record whatever filter it
        // starts with.
        d.filtered = false;
        auto t = std::make_unique<Table>(d);
        t->SetEngine(&engine);
        ok = ok && t->Open();
        DataSource *src = component == QLatin1String("ReklamasjonTable") ? &complaintSource
            : component == QLatin1String("FirmaTable")                    ? &firmaSource
                                                                           : &personSource;
        src->SetDataSet(t.get());
        return t;
    }
};
