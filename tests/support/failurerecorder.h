#pragma once
// Stands behind the error seam while it lives: records every failure reported and every
// question asked, answers the questions from `answers` (then with their default answer),
// and opens no window. `errors` holds the database failures as the error window shows them.
#include "errorseam.h"
#include "errortexts.h"
#include "seenerror.h"

#include <QList>
#include <QStringList>

class FailureRecorder : public ErrorSeam {
public:
    FailureRecorder() : m_previous(SetErrorSeam(this)) {}
    ~FailureRecorder() override { SetErrorSeam(m_previous); }
    FailureRecorder(const FailureRecorder &) = delete;
    FailureRecorder &operator=(const FailureRecorder &) = delete;

    QList<Failure> reports;   // every failure, in order
    QList<SeenError> errors;  // the database failures among them
    QList<Question> questions;
    QList<bool> answers;      // given in order to the questions to come
    int others = 0;           // the other failures and the questions: windows besides the error window
    bool showOthers = false;  // failures other than database ones still come up in their window

    const Failure &last() const { return reports.last(); }

    void Report(const Failure &failure) override
    {
        reports << failure;
        if (failure.kind != FailureKind::Database) {
            ++others;
            if (showOthers)
                ShowPlainFailure(failure);
            return;
        }
        const ErrorReport r = MakeErrorReport(failure.code, failure.heading, failure.lines.value(0));
        errors << SeenError{QStringLiteral("FEIL"), r.heading, r.secondLine, {r.panel[0], r.panel[1], r.panel[2]}};
    }

    bool Ask(const Question &question) override
    {
        questions << question;
        ++others;
        return answers.isEmpty() ? question.defaultAnswer : answers.takeFirst();
    }

private:
    ErrorSeam *m_previous = nullptr;
};
