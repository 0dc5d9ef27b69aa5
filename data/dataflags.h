#pragma once
// The two run-time flags of the data layer, process-wide and used from the GUI thread only.
//
// Program ending: set by the login window's cancel button and the error window's two exit
// commands; while it is set, opening all tables and TableOpen do nothing.
// Opening all tables: set while all tables are being opened; meanwhile DatabaseErrorText
// shows nothing and a failed TableOpen only writes a log line.

bool ProgramEnding();
void SetProgramEnding(bool on);

bool OpeningAllTables();
void SetOpeningAllTables(bool on);
