// The error seam: what the layers below the windows report and ask reaches the installed
// seam, and no window opens meanwhile; the seam it replaced comes back when it goes.
#include "errorseam.h"
#include "log.h"
#include "testenv.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Keeps what it receives in order of arrival, so a test can check content and count afterwards.
// Each question gets the preset answer, which lets a test tell two recorders apart by their
// replies.
class Recorder : public ErrorSeam {
public:
    QList<Failure> failures;
    QList<Question> questions;
    bool answer = true;
    void Report(const Failure &f) override { failures << f; }
    bool Ask(const Question &q) override
    {
        questions << q;
        return answer;
    }
};

// Counts the modal windows that come up while it lives, and closes them.
struct WindowCounter {
    int seen = 0;
    QTimer timer;
    WindowCounter()
    {
        // A tick only arrives while an event loop runs, and a modal dialog's exec() runs one of
        // its own. Closing the window there lets exec() return, so an unexpected dialog is counted
        // instead of hanging the test.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                ++seen;
                w->close();
            }
        });
        timer.start(5);
    }
};

TEST(ErrorSeam, TextFileFailuresReachTheInstalledSeamWithTheirTextAndCode)
{
    auto dir = testenv::scratchDir();
    // The folder "finnes" is not made here, so creating the file fails with 2 just as opening it
    // does.
    const QString missing = dir->filePath("finnes/ikke.txt");
    Recorder seam;
    ErrorSeam *before = SetErrorSeam(&seam);
    WindowCounter windows;
    TextFile f;
    EXPECT_EQ(OpenTextRead(f, missing), 2);
    EXPECT_EQ(CreateTextFile(f, missing), 2);
    EXPECT_EQ(CloseTextFile(f), 9);
    // SetErrorSeam hands back the seam it replaces, which proves ours was still installed.
    // Restoring comes before the ASSERT below, since a failed ASSERT leaves the test and would
    // keep a dead local installed.
    EXPECT_EQ(SetErrorSeam(before), &seam);

    ASSERT_EQ(seam.failures.size(), 3);
    const struct { QString heading; int code; } want[] = {
        {QStringLiteral("Feil under åpning av %1  (2)").arg(missing), 2},
        {QStringLiteral("Feil under oppretting av ny fil: %1  (2)").arg(missing), 2},
        {QStringLiteral("Feil under lukking av fil"), 9},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seam.failures[i].kind, FailureKind::File);
        EXPECT_EQ(seam.failures[i].heading.toStdString(), want[i].heading.toStdString());
        EXPECT_EQ(seam.failures[i].code, want[i].code);
    }
    EXPECT_EQ(windows.seen, 0);
}

TEST(ErrorSeam, QuestionsAreAnsweredByTheInstalledSeamAndTheOneBeforeComesBack)
{
    Recorder outer, inner;
    ErrorSeam *before = SetErrorSeam(&outer);
    EXPECT_EQ(SetErrorSeam(&inner), &outer);
    // The outer recorder still answers true, so the false below can only come from the inner one.
    inner.answer = false;
    EXPECT_FALSE(AskUser({QuestionKind::Delete, QStringLiteral("slette denne posten ?"), true}));
    EXPECT_EQ(SetErrorSeam(&outer), &inner);
    EXPECT_TRUE(AskUser({QuestionKind::YesNo, QStringLiteral("?"), false}));
    ReportFailure({FailureKind::Printer, QStringLiteral("Kan ikke tilordne printpeker"), {}, 0});
    SetErrorSeam(before);

    ASSERT_EQ(inner.questions.size(), 1);
    EXPECT_EQ(inner.questions[0].kind, QuestionKind::Delete);
    EXPECT_EQ(inner.questions[0].text, QStringLiteral("slette denne posten ?"));
    ASSERT_EQ(outer.questions.size(), 1);
    EXPECT_EQ(outer.questions[0].kind, QuestionKind::YesNo);
    ASSERT_EQ(outer.failures.size(), 1);
    EXPECT_EQ(outer.failures[0].kind, FailureKind::Printer);
    EXPECT_TRUE(inner.failures.isEmpty());
}

} // namespace
