#include "Overlay/FrameStats.h"

#include <gtest/gtest.h>

namespace
{
TEST(FrameStatsTest, PercentilesAndMeanOfARun)
{
    FrameStats stats;
    EXPECT_EQ(stats.PercentileMs(50.0), 0.0);
    EXPECT_EQ(stats.MeanFps(), 0.0);
    // 1 ms to 100 ms, shuffled: the order must not matter.
    for (int i = 0; i < 100; ++i)
        stats.AddFrame(((i * 37) % 100 + 1) / 1000.0);
    EXPECT_EQ(stats.Frames(), 100u);
    EXPECT_NEAR(stats.TotalSeconds(), 5.05, 1e-9);
    EXPECT_NEAR(stats.MeanFps(), 100 / 5.05, 1e-9);
    const struct
    {
        double percent, ms;
    } cases[] = {{0.0, 1.0}, {1.0, 1.0}, {50.0, 50.0}, {99.0, 99.0}, {100.0, 100.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(stats.PercentileMs(c.percent), c.ms, c.ms * 0.01) << c.percent;
}

TEST(FrameStatsTest, OddFrameTimesStayInRange)
{
    FrameStats stats;
    stats.AddFrame(0.0);
    stats.AddFrame(-1.0);     // a clock that went back
    stats.AddFrame(1.0e9);    // a machine that slept
    stats.AddFrame(0.000001); // below the first bucket
    EXPECT_EQ(stats.Frames(), 4u);
    EXPECT_GT(stats.PercentileMs(100.0), 5000.0);
    EXPECT_LE(stats.PercentileMs(50.0), 0.0101);
}

TEST(FrameStatsTest, HistoryKeepsTheLastFramesOldestFirstFromTheOffset)
{
    FrameStats stats;
    const size_t total = FrameStats::HistorySize + 3;
    for (size_t i = 0; i < total; ++i)
        stats.AddFrame(static_cast<double>(i) / 1000.0);
    EXPECT_EQ(stats.HistoryOffset(), 3u);
    EXPECT_FLOAT_EQ(stats.HistoryMs()[stats.HistoryOffset()], 3.0f);
    EXPECT_FLOAT_EQ(stats.HistoryMs()[stats.HistoryOffset() - 1], static_cast<float>(total - 1));
}
} // namespace
