#pragma once

#include "Platform/Key.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FrameStats;
enum class LogLevel : uint8_t;

// What the on-screen overlay shows: frame rate and frame times, counts, the log level and the
// live shader's last outcome. Kept up to date by the window manager only while it is visible;
// drawn by the backend's DrawOverlay step (Dear ImGui on Windows). Hidden at start.
class Overlay
{
public:
    static constexpr Zelk::Key ToggleKey = Zelk::Key::F1;

    struct Counts
    {
        size_t entities = 0;
        size_t renderItems = 0;
        size_t draws = 0;
    };

    bool IsVisible() const { return m_Visible; }
    void Toggle() { m_Visible = !m_Visible; }

    // The live shader's outcomes, each shown until the next one: a reload, after `frame` frames,
    // or a save that was not taken, with the reason (the compiler's message).
    void ShaderReloaded(uint64_t frame);
    void ShaderNotReloaded(const std::string& reason);
    bool HasShaderError() const { return m_ShaderError; }
    const std::string& ShaderStatus() const { return m_ShaderStatus; }

    // This frame's figures: the text is rebuilt from them, the graph reads `stats` when drawn.
    void Refresh(const FrameStats& stats, const Counts& counts, LogLevel level);
    // Frame rate, frame times, counts and log level, one per line, as the last Refresh left them.
    const std::string& StatsText() const { return m_StatsText; }
    const FrameStats* GetFrameStats() const { return m_Stats; }

private:
    bool m_Visible = false;
    bool m_ShaderError = false;
    std::string m_ShaderStatus = "color.hlsl: as loaded at start-up";
    std::string m_StatsText;
    const FrameStats* m_Stats = nullptr;
};
