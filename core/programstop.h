#pragma once
// Stopping the program in good order when something asks for it while the program starts or
// runs (a refused login, a server that cannot be reached, the error window's "Avslutt
// program", the update launcher).
//
// QCoreApplication::quit() does nothing before the message loop runs, and inside it closes
// every window (running their close handlers, which would save placements). A stop request
// instead queues exit(0): the loop, when it runs, ends at its first turn, and every nested
// loop (a modal window) ends with it. Start-up asks ProgramStopRequested() before it shows
// the main window.

// Marks the program as stopping and queues the end of its event loops.
void RequestProgramStop();
// True once RequestProgramStop() has been called.
bool ProgramStopRequested();
// Clears the request, also one still queued, for tests that run start-up steps repeatedly.
void ResetProgramStop();

// Ends the process at once with `code`: the settings store's end step runs (the settings file
// and the log's summary are written), no window's close handler does. Exit codes above 255
// reach a POSIX parent modulo 256.
[[noreturn]] void EndProcessAtOnce(int code);
