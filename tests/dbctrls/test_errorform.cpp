// "Avbryt program" in the error window ends the process at once with exit code 0, from
// inside the window's modal loop, without returning to the code that reported the error.
#include "databaseerror.h"
#include "dataflags.h"
#include "datawindows.h"
#include "modalwatch.h"
#include "terrorform.h"

#include <QMenu>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

TEST(ErrorFormDeathTest, AvbrytProgramEndsTheProcessWithCodeZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto report = [] {
        InstallDataWindows();
        ModalWatch watch([](QWidget *w) {
            auto *f = qobject_cast<TErrorForm *>(w);
            f->Handling1->popup(f->mapToGlobal(QPoint(0, 0)));
            QTest::mouseClick(f->Handling1, Qt::LeftButton, {},
                              f->Handling1->actionGeometry(f->Avbrytprogram1).center());
        });
        DatabaseErrorText(9729, "Kan ikke lagre denne posten", "reklamasjon");
        // Only reached when the command failed to end the process.
        std::fprintf(stderr, "returned\n");
        std::exit(3);
    };
    EXPECT_EXIT(report(), ::testing::ExitedWithCode(0), "");
}

} // namespace
