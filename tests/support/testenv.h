#pragma once
// Helpers shared by the test programs: a private scratch folder per test, and the
// source tree's location for fixture files.
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testenv {

// A fresh folder that is removed when the returned object goes away.
std::unique_ptr<QTemporaryDir> scratchDir();

// Root of the source tree (for fixtures under tests/).
QString sourceDir();

// Writes bytes to a file, creating parent folders; returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

} // namespace testenv
