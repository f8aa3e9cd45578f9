#include "Platform/HeadlessPlatform.h"

#include <cstdio>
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

int64_t QueryPerformanceCounter()
{
    return Get().counter;
}
int64_t QueryPerformanceFrequency()
{
    return Get().frequency;
}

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

void WriteStandardStream(StandardStream stream, const char* data, size_t size)
{
    std::FILE* file = stream == StandardStream::Error ? stderr : stdout;
    std::fwrite(data, 1, size, file);
    std::fflush(file);
}

// The default handling of the close message destroys the window, which posts the quit message.
void PostCloseMessage(WindowHandle)
{
    ++Get().closePosted;
    PostQuitMessage(0);
}

void SetCapture(WindowHandle window)
{
    Get().captured = window;
}
void ReleaseCapture()
{
    Get().captured = nullptr;
}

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

WindowHandle GetConsoleWindow()
{
    return Get().consoleWindow;
}

bool IsWindowVisible(WindowHandle window)
{
    return window != Get().consoleWindow || Get().consoleVisible;
}

uint32_t GetWindowProcessId(WindowHandle window)
{
    return window == Get().consoleWindow ? Get().consoleProcess : HeadlessPlatform::ThisProcess;
}

uint32_t GetCurrentProcessId()
{
    return HeadlessPlatform::ThisProcess;
}

bool GetWindowRect(WindowHandle window, ScreenRect& bounds)
{
    bounds = window == Get().consoleWindow ? Get().consoleRect : Get().gameRect;
    return true;
}

bool GetWorkArea(WindowHandle, ScreenRect& area)
{
    area = Get().workArea;
    return true;
}

void PlaceWindowBehind(WindowHandle window, WindowHandle above, const ScreenRect& bounds)
{
    Get().windowCalls.push_back({"place", window, bounds, above});
    if (window == Get().consoleWindow)
        Get().consoleRect = bounds;
}

void ShowWindow(WindowHandle window, bool show)
{
    Get().windowCalls.push_back({show ? "show" : "hide", window, {}, nullptr});
    if (!show && Get().foreground == window)
        Get().foreground = nullptr;
    if (show && !Get().foregroundLocked)
        Get().foreground = window;
}

bool SetForegroundWindow(WindowHandle window)
{
    Get().windowCalls.push_back({"foreground", window, {}, nullptr});
    if (Get().foregroundLocked)
        return false;
    Get().foreground = window;
    return true;
}

bool IsForegroundWindow(WindowHandle window)
{
    return window != nullptr && Get().foreground == window;
}

bool GetLocalAppDataFolder(std::string& path)
{
    if (Get().appDataFails)
        return false;
    path = "/tmp/headless/AppData/Local";
    return true;
}

bool IsInteractive()
{
    return false;
}
void ShowErrorBox(const std::string&) {}

void AbortProcess()
{
    std::abort();
}

FileStamp GetFileStamp(const wchar_t*)
{
    ++Get().fileStampQueries;
    return Get().file;
}

bool IsFileReadable(const wchar_t*)
{
    const size_t read = Get().fileReadsMade++;
    return read >= Get().fileReads.size() || Get().fileReads[read];
}
} // namespace Platform
