/*
 * Checks how the timer turns counter readings into a delta and a total time, with stopped spans
 * left out. The fake counter starts at 5000 and runs at 1000 counts a second, so one count is a
 * millisecond. Tests set it to absolute values through At before each call that reads it.
 */
#include "Core/Timer.h"
#include "Platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace
{
class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HeadlessPlatform::Reset();
        HeadlessPlatform::Get().frequency = 1000;
        HeadlessPlatform::Get().counter = 5000;
    }
    static void At(int64_t count) { HeadlessPlatform::Get().counter = count; }
};

TEST_F(TimerTest, DeltaBeforeFirstTickIsMinusOne)
{
    Timer timer;
    timer.Reset();
    EXPECT_EQ(timer.GetDeltaTime(), -1.0f);
}

TEST_F(TimerTest, TickMeasuresFromResetThenFromPreviousTick)
{
    Timer timer;
    timer.Reset();
    At(5250);
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.GetDeltaTime(), 0.25f);
    At(5300);
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.GetDeltaTime(), 0.05f);
    // (5300 - 5000) / 1000, measured from Reset rather than from the last tick.
    EXPECT_FLOAT_EQ(timer.GetTotalTime(), 0.3f);
}

TEST_F(TimerTest, StoppedTimerTicksZeroAndStartMeasuresFromStart)
{
    Timer timer;
    timer.Reset();
    At(6000);
    timer.Stop();
    At(6500);
    timer.Stop(); // keeps the first stop time
    timer.Tick();
    EXPECT_EQ(timer.GetDeltaTime(), 0.0f);
    // Frozen at the first stop: 6000 - 5000 = 1000 counts.
    EXPECT_FLOAT_EQ(timer.GetTotalTime(), 1.0f);
    At(9000);
    timer.Start();
    At(9100);
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.GetDeltaTime(), 0.1f) << "since Start, not since the tick before Stop";
    // 9100 - 5000 - 3000 = 1100 counts.
    EXPECT_FLOAT_EQ(timer.GetTotalTime(), 1.1f) << "the 3 s stopped are left out";
}

TEST_F(TimerTest, StartWithoutStopChangesNothing)
{
    Timer timer;
    timer.Reset();
    At(5200);
    timer.Start();
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.GetDeltaTime(), 0.2f);
}

TEST_F(TimerTest, CounterGoingBackwardsGivesZeroDelta)
{
    Timer timer;
    timer.Reset();
    At(4000);
    timer.Tick();
    // The raw difference is 4000 - 5000 = -1000 counts, which is clamped to 0.
    EXPECT_EQ(timer.GetDeltaTime(), 0.0f);
}

TEST_F(TimerTest, PausedCountsSurviveReset)
{
    Timer timer;
    timer.Reset();
    timer.Stop();
    At(7000);
    timer.Start(); // 2 s stopped
    timer.Stop();
    At(10000);
    timer.Start(); // 3 s stopped
    timer.Reset(); // base 10000, paused counts still 5000
    At(12000);
    timer.Tick();
    // 12000 - 10000 - 5000 = -3000 counts: the total is not clamped as the delta is.
    EXPECT_FLOAT_EQ(timer.GetTotalTime(), -3.0f);
}
} // namespace
