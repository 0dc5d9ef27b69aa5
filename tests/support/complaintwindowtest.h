#pragma once
// The ground the window tests of the complaint register stand on: the program's windows
// behind the error seam as at start, settings started in a scratch folder as user "tester",
// a guard that records and closes every modal window nobody expected (so that a fault fails
// the test instead of leaving it waiting), and a fresh SQLite register with the data module
// on it, into which a test puts its companies, employees and complaints.
#include "datawindows.h"
#include "settings.h"
#include "sqliteengine.h"
#include "tdatafiler.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class ComplaintWindowTest : public QObject {
protected:
    QTemporaryDir m_base;
    QString m_oldCwd;
    std::unique_ptr<QTemporaryDir> m_dbDir;
    std::unique_ptr<SqliteEngine> m_engine;
    std::unique_ptr<TDataFiler> m_df;
    // Modal windows nobody expected: the caption and label texts of each. A case that
    // expects one sets m_onModal, which returns true for a window it dealt with.
    QStringList m_modals;
    std::function<bool(QWidget *)> m_onModal;
    QTimer m_modalGuard;

    Table &rekl() { return *m_df->ReklamasjonTable; }

    // For initTestCase.
    void startProgram()
    {
        InstallDataWindows(); // as the program does at start
        connect(&m_modalGuard, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (m_onModal && m_onModal(w))
                return;
            QStringList texts{w->windowTitle()};
            for (QLabel *l : w->findChildren<QLabel *>())
                if (!l->text().isEmpty())
                    texts << l->text();
            m_modals << texts.join(" | ");
            w->close();
        });
        m_modalGuard.start(20);
        QVERIFY(m_base.isValid());
        qputenv("APPDATA", QFile::encodeName(m_base.path()));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_base.path());
        SettingsStartup(QStringList{"reklamasjon", "--user", "tester"});
    }

    // For cleanupTestCase.
    void stopProgram()
    {
        SettingsShutdown();
        QDir::setCurrent(m_oldCwd);
    }

    // For init: an empty register on a database of its own, every table on it.
    void openRegister()
    {
        m_dbDir = std::make_unique<QTemporaryDir>();
        m_engine = std::make_unique<SqliteEngine>();
        QVERIFY(m_engine->open(m_dbDir->filePath("verkstua.db")));
        m_df = std::make_unique<TDataFiler>();
        m_df->SetEngineForAll(m_engine.get());
    }

    // For cleanup, once the windows are gone.
    void closeRegister()
    {
        m_df.reset();
        m_engine.reset();
        m_dbDir.reset();
    }

    // The unexpected windows seen since the last call.
    QStringList takeModals()
    {
        m_onModal = {};
        return std::exchange(m_modals, {});
    }

    // Stores one record past the cursor, creating the table from its layout when needed.
    void put(const TableDef &def, const QVariantMap &values)
    {
        QVERIFY(m_engine->ensureTable(def));
        const SqlDialect &d = m_engine->dialect();
        QStringList cols, marks;
        QVariantList params;
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << d.quote(it.key());
            marks << QStringLiteral("?");
            params << d.toDb(it.value());
        }
        QVERIFY2(m_engine->exec("INSERT INTO " + d.quote(def.tableName) + " (" + cols.join(", ") + ") VALUES ("
                                    + marks.join(", ") + ")",
                                params),
                 qPrintable(m_engine->lastError().message));
    }

    // A value of a complaint as stored in the database, past the cursor.
    QVariant inDb(int id, const QString &field)
    {
        QVariant v;
        const SqlDialect &d = m_engine->dialect();
        if (!m_engine->queryValue("SELECT " + d.quote(field) + " FROM " + d.quote("reklamasjon") + " WHERE "
                                      + d.quote("id") + " = ?",
                                  {id}, v))
            return QStringLiteral("<no query>");
        return v;
    }
};
