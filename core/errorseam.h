#pragma once
// The one way the layers below the windows (data, the settings store's text files, the
// printer, the network) tell the user of a failure or ask a yes/no question. None of them
// opens a window itself: the program installs its windows behind this interface at start,
// tests install a recorder. With nothing installed, the plain message boxes and questions of
// core/dialogs.h answer (standard error without a GUI).
#include <QString>
#include <QStringList>

enum class FailureKind {
    Database, // the database error window: lines[0] is the detail, code the error code
    File,     // a text file could not be opened, written or closed
    Printer,  // the printer refused a job
    Network,  // a mail or file-transfer server could not be reached or refused
    Notice,   // a rule says why it stopped: the information message, heading and two lines
};

struct Failure {
    FailureKind kind = FailureKind::Database;
    QString heading;
    QStringList lines;
    int code = 0;
};

enum class QuestionKind {
    Delete, // the delete confirmation "Slett" (O&k / &Avbryt)
    YesNo,  // the question "?" (&Ja / &Nei)
};

struct Question {
    QuestionKind kind = QuestionKind::YesNo;
    QString text;
    bool defaultAnswer = false; // what Esc or the close box gives where the window allows it
};

class ErrorSeam {
public:
    virtual ~ErrorSeam() = default;
    virtual void Report(const Failure &failure) = 0;
    virtual bool Ask(const Question &question) = 0;
};

// Installs seam (null: the plain windows) and returns the one it replaces.
ErrorSeam *SetErrorSeam(ErrorSeam *seam);

void ReportFailure(const Failure &failure);
bool AskUser(const Question &question);

// What answers when nothing is installed; an installed seam may hand on the kinds it does
// not show itself.
void ShowPlainFailure(const Failure &failure);
bool AskPlain(const Question &question);
