/*
 * Gives each test its own temporary folder and reads or writes whole files as raw bytes, so
 * fixtures keep their exact line ends; the functions share no state.
 */
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testenv {

std::unique_ptr<QTemporaryDir> scratchDir()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/rk-test-XXXXXX");
    dir->setAutoRemove(true);
    return dir;
}

QString sourceDir()
{
    const QByteArray env = qgetenv("RK_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(env);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testenv
