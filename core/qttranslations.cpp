#include "qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Loads the file itself: QTranslator would otherwise fall back to a shorter name
// ("qtbase.qm") that is not Norwegian at all.
bool installFile(QCoreApplication *app, const QString &file)
{
    if (!QFileInfo(file).isFile())
        return false;
    auto *translator = new QTranslator(app);
    if (translator->load(file) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace

QStringList InstallQtTranslations()
{
    static QStringList installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!installed.isEmpty() || !app)
        return installed;
    Q_INIT_RESOURCE(qttranslations);
    const QDir system(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Qt asks the translator installed last first, so the fallbacks go in first.
    const QStringList files = {
        system.filePath(QStringLiteral("qtbase_nn.qm")),
        QStringLiteral(":/translations/qtbase_nb.qm"),
        // "no" is the name older translations used for Bokmål.
        system.filePath(QStringLiteral("qtbase_no.qm")),
        system.filePath(QStringLiteral("qtbase_nb.qm")),
    };
    for (const QString &file : files)
        if (installFile(app, file))
            installed << file;
    return installed;
}
