#pragma once
#include <QString>

// The program's title text. The main window sets it when it is created; tools that run
// inside other programs of the suite set their own name only when it is still empty.
extern QString ProgramName;
