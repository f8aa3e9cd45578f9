#include "Overlay/Overlay.h"

#include "Core/Log.h"
#include "Overlay/FrameStats.h"

#include <algorithm>
#include <cstdio>

void Overlay::ShaderReloaded(uint64_t frame)
{
    m_ShaderError = false;
    m_ShaderStatus = "color.hlsl: reloaded at frame " + std::to_string(frame);
}

void Overlay::ShaderNotReloaded(const std::string& reason)
{
    m_ShaderError = true;
    m_ShaderStatus = "color.hlsl: not reloaded, still drawing the last good shader:\n" + reason;
    // The reason's lines end in a line break: the overlay's text would end with an empty line.
    while (!m_ShaderStatus.empty() && (m_ShaderStatus.back() == '\n' || m_ShaderStatus.back() == '\r'))
        m_ShaderStatus.pop_back();
}

void Overlay::Refresh(const FrameStats& stats, const Counts& counts, LogLevel level)
{
    m_Stats = &stats;
    const size_t last = (stats.HistoryOffset() + FrameStats::HistorySize - 1) % FrameStats::HistorySize;
    char text[256];
    // A fixed buffer: a frame of the visible overlay formats its text without allocating.
    const int length = std::snprintf(
        text, sizeof(text),
        "%.0f fps, last frame %.2f ms, 99%% under %.2f ms in the last 2 s\n"
        "entities %zu, render items %zu, draws %zu\n"
        "log level %s",
        stats.RecentFps(), static_cast<double>(stats.HistoryMs()[last]), stats.RecentPercentileMs(99.0),
        counts.entities, counts.renderItems, counts.draws, Log::LevelName(level));
    m_StatsText.assign(text, std::min(length > 0 ? static_cast<size_t>(length) : 0, sizeof(text) - 1));
}
