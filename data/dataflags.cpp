/*
 * Holds two plain globals, both false at start, which change only through the setters here.
 */
#include "dataflags.h"

namespace {
bool g_programEnding = false;
bool g_openingAllTables = false;
} // namespace

bool ProgramEnding() { return g_programEnding; }
void SetProgramEnding(bool on) { g_programEnding = on; }

bool OpeningAllTables() { return g_openingAllTables; }
void SetOpeningAllTables(bool on) { g_openingAllTables = on; }
