// The wait cursor guard: shows the wait cursor for its scope, leaves one that shows already
// to whoever set it, and puts it back early on request.
#include "waitcursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

Qt::CursorShape shown()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TEST(WaitCursor, ShowsForItsScopeAndNestsWithoutStacking)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        EXPECT_EQ(shown(), Qt::WaitCursor);
        {
            WaitCursor inner;
            inner.restore(); // the outer one set it: it stays
            EXPECT_EQ(shown(), Qt::WaitCursor);
        }
        EXPECT_EQ(shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, RestoreEndsItEarlyAndOnlyOnce)
{
    QGuiApplication::setOverrideCursor(Qt::IBeamCursor);
    {
        WaitCursor wait;
        EXPECT_EQ(shown(), Qt::WaitCursor);
        wait.restore();
        EXPECT_EQ(shown(), Qt::IBeamCursor);
        wait.restore();
        EXPECT_EQ(shown(), Qt::IBeamCursor);
    }
    EXPECT_EQ(shown(), Qt::IBeamCursor); // the end of the scope takes nothing more away
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
