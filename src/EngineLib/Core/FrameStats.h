/*
 * Counts frames and their total time since construction, and keeps the last 512 durations in a
 * ring. AddFrame feeds both; MeanFps covers the whole run, while PercentileMs sees only the ring.
 */
#pragma once

// Stand-in until the frame statistics land on main: the same names, a plain implementation.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class FrameStats
{
public:
    static constexpr size_t HistorySize = 512;

    void AddFrame(double seconds)
    {
        ++m_Frames;
        m_TotalSeconds += seconds;
        m_HistoryMs[m_HistoryNext] = static_cast<float>(seconds * 1000.0);
        // After slot 511 the index wraps to 0, so a full ring overwrites its oldest frame, the one
        // this index points at.
        m_HistoryNext = (m_HistoryNext + 1) % HistorySize;
    }
    uint64_t Frames() const { return m_Frames; }
    double MeanFps() const { return m_TotalSeconds > 0.0 ? static_cast<double>(m_Frames) / m_TotalSeconds : 0.0; }
    double PercentileMs(double percent) const
    {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(m_Frames, HistorySize));
        if (count == 0)
            return 0.0;
        // Before the ring fills, only the first count slots hold samples. Sorting a copy keeps the
        // ring in time order.
        std::vector<float> sorted(m_HistoryMs.begin(), m_HistoryMs.begin() + static_cast<std::ptrdiff_t>(count));
        std::sort(sorted.begin(), sorted.end());
        // With 200 frames, percent 50 gives index 100; percent 100 gives 200, which the min holds
        // at 199.
        const size_t index = std::min(count - 1, static_cast<size_t>(percent / 100.0 * static_cast<double>(count)));
        return sorted[index];
    }
    const float* HistoryMs() const { return m_HistoryMs.data(); }
    size_t HistoryOffset() const { return m_HistoryNext; }

private:
    uint64_t m_Frames = 0;
    double m_TotalSeconds = 0.0;
    std::array<float, HistorySize> m_HistoryMs{};
    size_t m_HistoryNext = 0;
};
