#pragma once

#include "Platform/Platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Controls of the headless platform used by native builds: a settable clock, key states,
// cursor and client origin, and a record of the calls that have visible effects.
namespace HeadlessPlatform
{
// The id GetCurrentProcessId gives.
constexpr uint32_t ThisProcess = 4242;

struct State
{
    int64_t counter = 0;
    int64_t frequency = 1000000;
    bool keyDown[256] = {};
    Point cursor{};
    Point clientOrigin{}; // screen position of the client area's top-left pixel
    bool clientToScreenFails = false;
    int showCursorCounter = 0;
    std::vector<Point> setCursorCalls;
    // Runs at each DrainMessages, as if the user acted between two frames: tests script a session
    // that the main loop plays with it.
    std::function<void()> onDrainMessages;
    int quitPosted = -1;      // exit code of the last PostQuitMessage, -1 if none
    bool quitPending = false; // DrainMessages reports it once
    int closePosted = 0;
    WindowHandle captured = nullptr;
    bool fullscreen = false;
    int defaultProcedureCalls = 0;
    int32_t minTrackWidth = 0;
    int32_t minTrackHeight = 0;
    bool appDataFails = false;
    // What Platform::SetAbnormalEndAction installed: tests run it as a crash or a console close
    // would.
    void (*abnormalEndAction)() = nullptr;
    // File writes made, and whether the next ones fail (a full disk).
    int fileWrites = 0;
    bool fileWritesFail = false;

    // The watched file, whatever path is asked for, and how many times it was looked at.
    Platform::FileStamp file{true, 1, 100};
    int fileStampQueries = 0;
    // Outcomes of the next reads of it, in order (false: another program holds it); the reads
    // after them succeed.
    std::vector<bool> fileReads;
    size_t fileReadsMade = 0;

    // Windows. Shown windows get the foreground unless another program keeps it.
    bool foregroundLocked = false;
    WindowHandle foreground = nullptr;
    // What GetConsoleWindow returns, and what the system says of it.
    WindowHandle consoleWindow = nullptr;
    bool consoleVisible = true;
    uint32_t consoleProcess = ThisProcess;
    ScreenRect consoleRect{};
    ScreenRect gameRect{}; // outer bounds of every other window
    ScreenRect workArea{0, 0, 1920, 1040};
    // The calls that move, show or activate a window, in order.
    struct WindowCall
    {
        std::string what; // "place", "hide", "show", "foreground"
        WindowHandle window;
        ScreenRect bounds; // of "place"
        WindowHandle above;
    };
    std::vector<WindowCall> windowCalls;
};

State& Get();
void Reset();
void AdvanceSeconds(double seconds);
} // namespace HeadlessPlatform
