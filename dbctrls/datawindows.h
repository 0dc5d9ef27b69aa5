#pragma once
// The program's windows behind the error seam: a database failure shows the database error
// window "FEIL", every other failure and question the plain windows of core/dialogs.h.
// Installing them also puts the table information window on Shift+F1 of the table windows.
// The program installs them at start; window tests that need the real windows do the same.
#include "errorseam.h"

class DataWindows : public ErrorSeam {
public:
    void Report(const Failure &failure) override;
    bool Ask(const Question &question) override;
};

void InstallDataWindows();
