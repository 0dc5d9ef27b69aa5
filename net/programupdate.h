#pragma once
// StartProgramUpdate: the menu item "Oppdater direkte fra internett" (main window and
// calculator) and the about box's "Oppdater fra internett". Starts the updater `oppdater`
// (updater/) with the program file's full path and ends the program in the normal way, so
// that the updater can put the new version in place and start it.
#include <QString>

// The updater's file name in the bin folder.
QString UpdaterFileName();

// Starts the updater from the recorded bin folder, else from the program's own folder (which
// then becomes the bin folder), and asks the program to end. An updater that is missing or
// cannot be started is logged and reported, and the program goes on: ending it then would
// leave the desk with neither an update nor a running program. Returns whether the updater
// was started.
bool StartProgramUpdate();
