#include "scheduler/SecondTimer.h"

#include <gtest/gtest.h>

namespace {

TEST(SecondTimer, WakesJustAfterTheNextTurnOfTheSecond)
{
    struct Case {
        qint64 now;
        int delay;
    };
    const qint64 t = 1'797'000'000'000; // a whole second
    const Case cases[] = {
        {t, 1000 + SecondTimer::Lag},           // on the turn: that one is being handled
        {t + 1, 999 + SecondTimer::Lag},        // woken on time, next turn
        {t + SecondTimer::Lag, 1000},           // the usual wake-up
        {t + 500, 500 + SecondTimer::Lag},      // started mid-second
        {t + 999, 1 + SecondTimer::Lag},        // woken early: wait for the turn
        {t - 1, 1 + SecondTimer::Lag},          // the same from below
    };
    for (const Case& c : cases) {
        const int d = SecondTimer::delayFrom(c.now);
        EXPECT_EQ(d, c.delay) << c.now % 1000;
        // Whatever the start, the wake-up lands Lag ms after a turn.
        EXPECT_EQ((c.now + d) % 1000, SecondTimer::Lag);
    }
}

} // namespace
