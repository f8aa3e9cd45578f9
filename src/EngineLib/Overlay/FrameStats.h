#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Frame times of a run: counts, mean rate and percentiles over the whole run, the same over the
// last few seconds (a slowdown shows while it lasts), and the last frames for a graph. Fixed size:
// recording a frame allocates nothing, however long the run.
class FrameStats
{
public:
    static constexpr size_t HistorySize = 512;
    // Frames kept for the recent figures: two seconds up to 2048 frames a second.
    static constexpr size_t RecentCapacity = 4096;
    static constexpr double RecentSeconds = 2.0;

    void AddFrame(double seconds);
    void Reset() { *this = FrameStats(); }

    uint64_t Frames() const { return m_Frames; }
    double TotalSeconds() const { return m_TotalSeconds; }
    double MeanFps() const;
    // The frame time that `percent` of the frames do not exceed, within 1 % (bucket width).
    double PercentileMs(double percent) const;
    // The same over the frames of the last RecentSeconds (at least the last frame), exact: the
    // percentile sorts a copy of them kept in the object.
    double RecentFps() const;
    double RecentPercentileMs(double percent) const;

    // The last HistorySize frame times in milliseconds, a ring whose oldest entry is at
    // HistoryOffset() (zeros before the ring fills).
    const float* HistoryMs() const { return m_HistoryMs.data(); }
    size_t HistoryOffset() const { return m_HistoryNext; }

private:
    // Buckets 1 % wide on a log scale from 10 µs to about 10 s.
    static constexpr double SmallestMs = 0.01;
    static constexpr size_t BucketCount = 1400;

    uint64_t m_Frames = 0;
    double m_TotalSeconds = 0.0;
    std::array<uint32_t, BucketCount> m_Buckets{};
    std::array<float, HistorySize> m_HistoryMs{};
    size_t m_HistoryNext = 0;
    std::array<float, RecentCapacity> m_RecentMs{};
    size_t m_RecentNext = 0;
    mutable std::array<float, RecentCapacity> m_Scratch{};

    // How many of the latest frames make up the last RecentSeconds, and their total in ms.
    size_t RecentCount(double& totalMs) const;
};
