#pragma once
// The test mail servers (scripts/testservers.d/smtp.sh) and the messages they received, read
// back with Python's email package. Each test marks its messages with a token of its own in
// the recipients or the subject, since all test programs share the one Maildir.
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace maildir {

struct Attachment {
    QString filename, type, sha256, head;
    qint64 size = 0;
};

struct Received {
    QStringList rcpt; // envelope recipients
    QString mailfrom, from, to, subject, date, messageId, body;
    bool hasBody = false;
    QList<Attachment> attachments;
    QStringList defects;
};

inline QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// True when the servers run; under CI=true their absence is a failure of the caller.
inline bool serversRun()
{
    return !env("RK_SMTP_HOST").isEmpty() && !env("RK_SMTP_MAILDIR").isEmpty();
}

inline bool mustRun()
{
    return env("CI") == QLatin1String("true");
}

// A token unique to this run of this test.
inline QString token(const QString &stem)
{
    return stem + QString::number(QRandomGenerator::global()->generate() % 1000000);
}

inline QList<Received> read(const QString &token)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {testenv::sourceDir() + QStringLiteral("/tests/support/readmaildir.py"), env("RK_SMTP_MAILDIR"), token});
    // A reader that cannot run must not pass for an empty Maildir.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("readmaildir.py failed: %s", p.readAllStandardError().constData());
    QList<Received> out;
    const QJsonArray all = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue &v : all) {
        const QJsonObject o = v.toObject();
        Received r;
        for (const QJsonValue &x : o[QStringLiteral("rcpt")].toArray())
            r.rcpt << x.toString();
        r.mailfrom = o[QStringLiteral("mailfrom")].toString();
        r.from = o[QStringLiteral("from")].toString();
        r.to = o[QStringLiteral("to")].toString();
        r.subject = o[QStringLiteral("subject")].toString();
        r.date = o[QStringLiteral("date")].toString();
        r.messageId = o[QStringLiteral("messageid")].toString();
        r.hasBody = !o[QStringLiteral("body")].isNull();
        r.body = o[QStringLiteral("body")].toString();
        for (const QJsonValue &x : o[QStringLiteral("defects")].toArray())
            r.defects << x.toString();
        for (const QJsonValue &x : o[QStringLiteral("attachments")].toArray()) {
            const QJsonObject a = x.toObject();
            r.attachments.append({a[QStringLiteral("filename")].toString(), a[QStringLiteral("type")].toString(),
                                  a[QStringLiteral("sha256")].toString(), a[QStringLiteral("head")].toString(),
                                  a[QStringLiteral("size")].toInteger()});
        }
        out << r;
    }
    return out;
}

} // namespace maildir
