/*
 * Feeds known frame times, in seconds, into the statistics and checks the figures that come out,
 * in milliseconds or frames per second. The cases cover the whole run, the recent window, extreme
 * times and the ring of past frames kept for a graph.
 */
#include "Overlay/FrameStats.h"

#include <gtest/gtest.h>

namespace
{
TEST(FrameStatsTest, PercentilesAndMeanOfARun)
{
    // Stats without frames answer 0 instead of dividing by zero. The loop below visits each value
    // once, as 37 and 100 share no factor: i = 3 gives 111 % 100 + 1 = 12 ms.
    FrameStats stats;
    EXPECT_EQ(stats.PercentileMs(50.0), 0.0);
    EXPECT_EQ(stats.MeanFps(), 0.0);
    // 1 ms to 100 ms, shuffled: the order must not matter.
    for (int i = 0; i < 100; ++i)
        stats.AddFrame(((i * 37) % 100 + 1) / 1000.0);
    EXPECT_EQ(stats.Frames(), 100u);
    // 1 + 2 + ... + 100 is 5050 ms.
    EXPECT_NEAR(stats.TotalSeconds(), 5.05, 1e-9);
    EXPECT_NEAR(stats.MeanFps(), 100 / 5.05, 1e-9);
    const struct
    {
        double percent, ms;
    } cases[] = {{0.0, 1.0}, {1.0, 1.0}, {50.0, 50.0}, {99.0, 99.0}, {100.0, 100.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(stats.PercentileMs(c.percent), c.ms, c.ms * 0.01) << c.percent;
}

// Five smooth seconds then one slow one: the whole run hides the slowdown, the last two seconds
// show it.
TEST(FrameStatsTest, RecentFiguresCoverTheLastTwoSeconds)
{
    FrameStats stats;
    for (int i = 0; i < 500; ++i)
        stats.AddFrame(0.010);
    for (int i = 0; i < 10; ++i)
        stats.AddFrame(0.100);
    // 510 frames in 5 + 1 seconds.
    EXPECT_NEAR(stats.MeanFps(), 85.0, 0.01);
    EXPECT_NEAR(stats.RecentFps(), 55.0, 0.01) << "100 frames of 10 ms and 10 of 100 ms";
    // The 10 slow frames are the top 9% of the 110 in the window, so the 99th percentile falls
    // among them and the median does not.
    EXPECT_NEAR(stats.RecentPercentileMs(99.0), 100.0, 0.001);
    EXPECT_NEAR(stats.RecentPercentileMs(50.0), 10.0, 0.001);

    FrameStats one;
    one.AddFrame(3.0);
    EXPECT_NEAR(one.RecentFps(), 1.0 / 3.0, 1e-9) << "a frame longer than the window still counts";
    EXPECT_EQ(FrameStats().RecentFps(), 0.0);
    EXPECT_EQ(FrameStats().RecentPercentileMs(99.0), 0.0);
}

TEST(FrameStatsTest, OddFrameTimesStayInRange)
{
    FrameStats stats;
    stats.AddFrame(0.0);
    stats.AddFrame(-1.0);     // a clock that went back
    stats.AddFrame(1.0e9);    // a machine that slept
    stats.AddFrame(0.000001); // below the first bucket
    EXPECT_EQ(stats.Frames(), 4u);
    // Only a lower bound is asked of the huge frame, not its exact time.
    EXPECT_GT(stats.PercentileMs(100.0), 5000.0);
    EXPECT_LE(stats.PercentileMs(50.0), 0.0101);
}

TEST(FrameStatsTest, HistoryKeepsTheLastFramesOldestFirstFromTheOffset)
{
    FrameStats stats;
    const size_t total = FrameStats::HistorySize + 3;
    for (size_t i = 0; i < total; ++i)
        stats.AddFrame(static_cast<double>(i) / 1000.0);
    // Frame i lasts i ms. The last three frames overwrite slots 0 to 2, so the oldest left is
    // frame 3 in slot 3, and the newest sits just before it.
    EXPECT_EQ(stats.HistoryOffset(), 3u);
    EXPECT_FLOAT_EQ(stats.HistoryMs()[stats.HistoryOffset()], 3.0f);
    EXPECT_FLOAT_EQ(stats.HistoryMs()[stats.HistoryOffset() - 1], static_cast<float>(total - 1));
}
} // namespace
