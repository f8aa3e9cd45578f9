#pragma once

#include "Launch/WindowSettings.h"
#include "Core/Log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a game program is asked to do by its command line and environment.
struct LaunchOptions
{
    LogLevel logLevel = LogLevel::Debug;
    // Frames to run before closing as the window's close button does; 0 runs until closed.
    uint64_t frames = 0;
    // Play as usual and write everything the world reads from outside to this file.
    std::string recordPath;
    // Play this recording instead of the live keys, mouse, clock and window state.
    std::string replayPath;
    // The player's window options; each one given replaces the game's setting.
    std::optional<uint16_t> width;
    std::optional<uint16_t> height;
    std::optional<bool> resizable;
    std::optional<bool> vsync;
    std::optional<bool> fullscreen;
    // The master volume in percent (F2 and F3 change it in play); 100 when not given.
    std::optional<uint8_t> volume;

    WindowSettings WindowFor(WindowSettings game) const;
};

// The options this process runs with: the application manager sets them at start-up (defaults
// until then), and whatever must follow them reads them here.
const LaunchOptions& ActiveLaunchOptions();
void SetActiveLaunchOptions(const LaunchOptions& options);

// Reads `--log-level=LEVEL`, `--frames=N`, `--record=FILE`, `--replay=FILE`, `--size=WIDTHxHEIGHT`,
// `--resizable=on|off`, `--vsync=on|off`, `--fullscreen[=on|off]` and `--volume=0..100` from the arguments
// (program name excluded) and the ENGINE_LOG_LEVEL value (null when unset; the command line wins). Each
// problem is one line in `problems`; the option it concerns keeps its default and the program goes on.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& args, const char* logLevelVariable,
                                 std::vector<std::string>& problems);
