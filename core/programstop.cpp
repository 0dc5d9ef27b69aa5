#include "programstop.h"

#include "settings.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>

namespace {
bool g_stopRequested = false;
} // namespace

void RequestProgramStop()
{
    g_stopRequested = true;
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {
            // A request taken back meanwhile (ResetProgramStop) ends nothing.
            if (g_stopRequested)
                QCoreApplication::exit(0);
        }, Qt::QueuedConnection);
}

bool ProgramStopRequested()
{
    return g_stopRequested;
}

void ResetProgramStop()
{
    g_stopRequested = false;
}

void EndProcessAtOnce(int code)
{
    SettingsShutdown();
    std::fflush(nullptr);
    // No static destructors: windows and the application object are still alive and must not
    // be torn down behind the event loop's back.
    std::_Exit(code);
}
