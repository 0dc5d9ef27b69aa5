#include "qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

QString InstallQtTranslations()
{
    static QString installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!installed.isEmpty() || !app)
        return installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Bokmål first; "no" is the name older translations used for it.
    for (const char *name : {"qtbase_nb", "qtbase_no", "qtbase_nn"}) {
        auto *translator = new QTranslator(app);
        if (translator->load(QLatin1String(name), folder) && QCoreApplication::installTranslator(translator)) {
            installed = QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".qm"));
            return installed;
        }
        delete translator;
    }
    return {};
}
