// Termination signals reach the program as Qt signals, also when they come before the event
// loop runs; one that stays unanswered lets a second one end the process.
#include "terminationsignals.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

TEST(TerminationSignals, EachSignalIsDeliveredOnceThroughTheEventLoop)
{
    ASSERT_TRUE(TerminationSignals::Catch());
    // Comes before anything listens, as during start-up; the process must survive it.
    ASSERT_EQ(std::raise(SIGTERM), 0);

    TerminationSignals terminationSignals;
    QSignalSpy received(&terminationSignals, &TerminationSignals::Received);
    ASSERT_TRUE(received.wait(30000));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);

    // Once answered, the next signal is an ordinary one again.
    for (const int number : {SIGINT, SIGHUP}) {
        ASSERT_EQ(std::raise(number), 0);
        ASSERT_TRUE(received.wait(30000));
        EXPECT_EQ(received.last().at(0).toInt(), number);
    }
    EXPECT_EQ(received.count(), 3);
}

TEST(TerminationSignalsDeathTest, SecondUnansweredSignalEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int number : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                TerminationSignals::Catch();
                std::raise(number);
                std::raise(number);
                std::exit(0);
            },
            ::testing::KilledBySignal(number), "")
            << number;
    }
}
