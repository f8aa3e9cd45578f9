#include "Platform/HeadlessPlatform.h"

#include <cstdlib>

namespace HeadlessPlatform
{
State& Get()
{
    static State state;
    return state;
}

void Reset()
{
    Get() = State{};
}

void AdvanceSeconds(double seconds)
{
    State& s = Get();
    s.counter += static_cast<int64_t>(seconds * static_cast<double>(s.frequency) + 0.5);
}
} // namespace HeadlessPlatform

namespace Platform
{
using HeadlessPlatform::Get;

int64_t QueryPerformanceCounter() { return Get().counter; }
int64_t QueryPerformanceFrequency() { return Get().frequency; }

int16_t GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return Get().keyDown[virtualKey] ? static_cast<int16_t>(0x8000) : 0;
}

bool GetCursorPos(Point& position)
{
    position = Get().cursor;
    return true;
}

bool SetCursorPos(int x, int y)
{
    Get().cursor = Point{x, y};
    Get().setCursorCalls.push_back(Point{x, y});
    return true;
}

int ShowCursor(bool show)
{
    return show ? ++Get().showCursorCounter : --Get().showCursorCounter;
}

bool ClientToScreen(WindowHandle, Point& point)
{
    if (Get().clientToScreenFails)
        return false;
    point.x += Get().clientOrigin.x;
    point.y += Get().clientOrigin.y;
    return true;
}

bool DrainMessages()
{
    bool quit = Get().quitPending;
    Get().quitPending = false;
    return quit;
}

void PostQuitMessage(int exitCode)
{
    Get().quitPosted = exitCode;
    Get().quitPending = true;
}

void SetCapture(WindowHandle window) { Get().captured = window; }
void ReleaseCapture() { Get().captured = nullptr; }

intptr_t DefaultWindowProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t)
{
    ++Get().defaultProcedureCalls;
    return 0;
}

void SetMinimumTrackingSize(intptr_t, int32_t width, int32_t height)
{
    Get().minTrackWidth = width;
    Get().minTrackHeight = height;
}

void SleepMilliseconds(uint32_t) {}

void OpenConsole() {}

void PlaceConsoleBeside(WindowHandle) {}

bool GetLocalAppDataFolder(std::string& path)
{
    if (Get().appDataFails)
        return false;
    path = "/tmp/headless/AppData/Local";
    return true;
}

bool IsInteractive() { return false; }
void ShowErrorBox(const std::string&) {}

void AbortProcess() { std::abort(); }

FileStamp GetFileStamp(const wchar_t*)
{
    ++Get().fileStampQueries;
    return Get().file;
}
} // namespace Platform
