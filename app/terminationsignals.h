#pragma once
// SIGTERM, SIGINT and SIGHUP as a Qt signal on the GUI thread, so that a desktop session
// logging out, a Ctrl+C in the terminal or a closed terminal end the program in good order
// (the main window closes and the settings are written) instead of killing it.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the signal handlers. Call once, as early as possible; a signal that comes
    // before a TerminationSignals object exists waits for it instead of ending the process.
    // A second signal while one still waits ends the process as the signal normally does.
    static bool Catch();

    // Delivers the caught signals through Received from the event loop on.
    explicit TerminationSignals(QObject *parent = nullptr);

signals:
    void Received(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};
