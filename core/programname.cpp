/*
 * Defines the one shared title string, empty until some code assigns it.
 */
#include "programname.h"

QString ProgramName;
