/*
 * Each frame time goes into a histogram for the whole run and into two rings, one for the graph
 * and one for the recent figures. Whole-run percentiles are estimated from the histogram; recent
 * ones are exact, picked from the ring entries that RecentCount selects. RecentPercentileMs writes
 * m_Scratch although it is const, so calls on one object must not overlap.
 */
#include "Overlay/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace
{
const double BucketLog = std::log(1.01);
}

void FrameStats::AddFrame(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, also becomes zero.
    if (!(seconds >= 0.0))
        seconds = 0.0;
    const double ms = seconds * 1000.0;
    size_t bucket = 0;
    if (ms > SmallestMs)
    {
        // For 10 ms this is ln(1000) / ln(1.01), about 694.2, so bucket 694, which PercentileMs
        // reads back as about 10.03 ms.
        const double index = std::log(ms / SmallestMs) / BucketLog;
        bucket = index >= static_cast<double>(BucketCount - 1) ? BucketCount - 1 : static_cast<size_t>(index);
    }
    ++m_Buckets[bucket];
    ++m_Frames;
    m_TotalSeconds += seconds;
    m_HistoryMs[m_HistoryNext] = static_cast<float>(ms);
    m_HistoryNext = (m_HistoryNext + 1) % HistorySize;
    m_RecentMs[m_RecentNext] = static_cast<float>(ms);
    m_RecentNext = (m_RecentNext + 1) % RecentCapacity;
}

size_t FrameStats::RecentCount(double& totalMs) const
{
    const size_t available = m_Frames < RecentCapacity ? static_cast<size_t>(m_Frames) : RecentCapacity;
    totalMs = 0.0;
    size_t count = 0;
    // The frame that crosses the limit is included: with 300 ms frames, six total 1800 ms, so a
    // seventh is taken, making 2100 ms.
    while (count < available && (count == 0 || totalMs < RecentSeconds * 1000.0))
    {
        totalMs += m_RecentMs[(m_RecentNext + RecentCapacity - 1 - count) % RecentCapacity];
        ++count;
    }
    return count;
}

double FrameStats::RecentFps() const
{
    double totalMs = 0.0;
    const size_t count = RecentCount(totalMs);
    return totalMs > 0.0 ? static_cast<double>(count) * 1000.0 / totalMs : 0.0;
}

double FrameStats::RecentPercentileMs(double percent) const
{
    double totalMs = 0.0;
    const size_t count = RecentCount(totalMs);
    if (count == 0)
        return 0.0;
    for (size_t i = 0; i < count; ++i)
        m_Scratch[i] = m_RecentMs[(m_RecentNext + RecentCapacity - 1 - i) % RecentCapacity];
    // Nearest rank, as over the whole run.
    double rank = std::ceil(percent / 100.0 * static_cast<double>(count));
    // Turns the 1-based rank into an index: 99 percent of 120 frames gives rank 119, index 118.
    const size_t index = rank < 1.0 ? 0 : std::min(count, static_cast<size_t>(rank)) - 1;
    std::nth_element(m_Scratch.begin(), m_Scratch.begin() + static_cast<std::ptrdiff_t>(index),
                     m_Scratch.begin() + static_cast<std::ptrdiff_t>(count));
    return m_Scratch[index];
}

double FrameStats::MeanFps() const
{
    return m_TotalSeconds > 0.0 ? static_cast<double>(m_Frames) / m_TotalSeconds : 0.0;
}

double FrameStats::PercentileMs(double percent) const
{
    if (m_Frames == 0)
        return 0.0;
    // Nearest rank: the smallest bucket holding at least `percent` of the frames.
    double rank = std::ceil(percent / 100.0 * static_cast<double>(m_Frames));
    // A rank of zero would be met by an empty first bucket.
    if (rank < 1.0)
        rank = 1.0;
    uint64_t seen = 0;
    for (size_t i = 0; i < BucketCount; ++i)
    {
        seen += m_Buckets[i];
        if (static_cast<double>(seen) >= rank)
            return i == 0 ? SmallestMs : SmallestMs * std::exp((static_cast<double>(i) + 0.5) * BucketLog);
    }
    return SmallestMs * std::exp(static_cast<double>(BucketCount) * BucketLog);
}
