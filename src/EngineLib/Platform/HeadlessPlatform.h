#pragma once

#include "Platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

// Controls of the headless platform used by native builds: a settable clock, key states,
// cursor and client origin, and a record of the calls that have visible effects.
namespace HeadlessPlatform
{
struct State
{
    int64_t counter = 0;
    int64_t frequency = 1000000;
    bool keyDown[256] = {};
    Point cursor{};
    Point clientOrigin{};            // screen position of the client area's top-left pixel
    bool clientToScreenFails = false;
    int showCursorCounter = 0;
    std::vector<Point> setCursorCalls;
    int quitPosted = -1;             // exit code of the last PostQuitMessage, -1 if none
    bool quitPending = false;        // DrainMessages reports it once
    WindowHandle captured = nullptr;
    int defaultProcedureCalls = 0;
    int32_t minTrackWidth = 0;
    int32_t minTrackHeight = 0;
    bool appDataFails = false;

    // The watched file, whatever path is asked for, and how many times it was looked at.
    Platform::FileStamp file{true, 1, 100};
    int fileStampQueries = 0;
};

State& Get();
void Reset();
void AdvanceSeconds(double seconds);
} // namespace HeadlessPlatform
