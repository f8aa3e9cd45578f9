#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Frame times of a run: counts, mean rate and percentiles over the whole run, and the last few
// seconds for a graph. Fixed size: recording a frame allocates nothing, however long the run.
class FrameStats
{
public:
    static constexpr size_t HistorySize = 512;

    void AddFrame(double seconds);
    void Reset() { *this = FrameStats(); }

    uint64_t Frames() const { return m_Frames; }
    double TotalSeconds() const { return m_TotalSeconds; }
    double MeanFps() const;
    // The frame time that `percent` of the frames do not exceed, within 1 % (bucket width).
    double PercentileMs(double percent) const;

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
};
