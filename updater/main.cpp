// oppdater PROGRAM: updates the program file PROGRAM from the suite's FTP server (updatejob.h).
#include "updatejob.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("--version")) {
        std::printf("oppdater %s\n", RK_UPDATER_VERSION);
        return 0;
    }
    UpdateJob job;
    return job.Run(args);
}
