/*
 * Implements the Platform functions without a window system: most of them read or change one
 * process-wide State, which tests fill beforehand and inspect afterwards. Time stands still until
 * the counter is changed, and a test can act between frames through the callback that
 * DrainMessages runs. Whole-file reads, writes, renames and removals do touch real files through
 * the C runtime, while file stamps and readability checks answer from State alone.
 */
#include "Platform/HeadlessPlatform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace HeadlessPlatform
{
State& Get()
{
    // Constructed on the first call, so it is ready even for code that runs during static
    // initialization; Reset assigns over the same object, so references to it stay valid.
    static State state;
    return state;
}

void Reset()
{
    Get() = State{};
    // The noted presses live in Platform.cpp, outside State, so replacing State alone would carry
    // them into the next test.
    Platform::ForgetKeyPresses();
}

void AdvanceSeconds(double seconds)
{
    State& s = Get();
    // Adding 0.5 before the truncating cast rounds times of zero or more to the nearest tick: at
    // the default frequency, 0.0166667 seconds is 16666.7 ticks, and 16667.2 is cut to 16667.
    s.counter += static_cast<int64_t>(seconds * static_cast<double>(s.frequency) + 0.5);
}
} // namespace HeadlessPlatform

namespace Platform
{
using HeadlessPlatform::Get;

namespace Live
{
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
    // A key is down while the test holds it or if its press was noted since the last drain, so a
    // tap already released still reads as down.
    return Get().keyDown[virtualKey] || WasKeyPressed(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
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

bool ClientToScreen(WindowHandle, Point& point)
{
    if (Get().clientToScreenFails)
        return false;
    // A plain shift by the origin: with the origin at (100, 50), client (10, 20) becomes screen
    // (110, 70).
    point.x += Get().clientOrigin.x;
    point.y += Get().clientOrigin.y;
    return true;
}
} // namespace Live

int ShowCursor(bool show)
{
    return show ? ++Get().showCursorCounter : --Get().showCursorCounter;
}

bool DrainMessages()
{
    // Cleared before the callback runs, so that presses the script notes there last until the next
    // drain.
    ForgetKeyPresses();
    if (Get().onDrainMessages)
        Get().onDrainMessages();
    // Read after the callback, so a quit posted inside it is reported by this same drain. Clearing
    // the flag makes the next drain return false, while quitPosted keeps the exit code.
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
    // Flushed at once, because AbortProcess ends in std::abort, which need not flush open streams.
    std::fflush(file);
}

// The default handling of the close message destroys the window, which posts the quit message.
void PostCloseMessage(WindowHandle)
{
    ++Get().closePosted;
    PostQuitMessage(0);
}

bool SetBorderlessFullscreen(WindowHandle, bool fullscreen)
{
    Get().fullscreen = fullscreen;
    return true;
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
    // Only the console's rectangle follows the move; gameRect stays as the test set it.
    if (window == Get().consoleWindow)
        Get().consoleRect = bounds;
}

void ShowWindow(WindowHandle window, bool show)
{
    Get().windowCalls.push_back({show ? "show" : "hide", window, {}, nullptr});
    // Hiding the foreground window gives the foreground up even while foregroundLocked is set: the
    // lock only keeps a window from gaining it.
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

namespace
{
std::FILE* OpenFile(const std::string& path, const char* mode)
{
#ifdef _MSC_VER
    std::FILE* file = nullptr;
    return fopen_s(&file, path.c_str(), mode) == 0 ? file : nullptr;
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::string ErrorText(int code)
{
#ifdef _MSC_VER
    char text[128];
    return strerror_s(text, sizeof text, code) == 0 ? text : "error " + std::to_string(code);
#else
    return std::strerror(code);
#endif
}
} // namespace

bool ReadWholeFile(const std::string& path, uint64_t maxSize, std::vector<uint8_t>& bytes, std::string& error)
{
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr)
    {
        error = "cannot open " + path + ": " + ErrorText(errno);
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    bool ok = true;
    while (true)
    {
        const size_t read = std::fread(chunk, 1, sizeof chunk, file);
        // Checked before appending, so bytes never grows past maxSize: with a limit of 65536, a
        // file of 65537 bytes passes its first chunk and is refused when the second read brings 1
        // byte.
        if (bytes.size() + read > maxSize)
        {
            error = path + " is larger than " + std::to_string(maxSize) + " bytes";
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + read);
        // A short read is either the end of the file or an error, and ferror tells which. A file
        // that is an exact multiple of the chunk size ends with a read of 0 bytes.
        if (read < sizeof chunk)
        {
            if (std::ferror(file))
            {
                error = "cannot read " + path;
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

FileHandle CreateFileForWriting(const std::string& path, std::string& error)
{
    std::FILE* file = OpenFile(path, "wb");
    if (file == nullptr)
        error = "cannot create " + path + ": " + ErrorText(errno);
    return file;
}

bool WriteToFile(FileHandle file, const void* data, size_t size)
{
    // The simulated full disk writes nothing and leaves the count alone; fileWrites counts the
    // attempts that go on to fwrite.
    if (Get().fileWritesFail)
        return false;
    ++Get().fileWrites;
    auto* stream = static_cast<std::FILE*>(file);
    // Flushed: a process killed after this call keeps the bytes, as after a system write.
    return std::fwrite(data, 1, size, stream) == size && std::fflush(stream) == 0;
}

bool CloseFile(FileHandle file)
{
    return std::fclose(static_cast<std::FILE*>(file)) == 0;
}

bool RenameFile(const std::string& from, const std::string& to, std::string& error)
{
#ifdef _MSC_VER
    // The C runtime there does not replace an existing file.
    std::remove(to.c_str());
#endif
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = "cannot rename " + from + " to " + to + ": " + ErrorText(errno);
    return false;
}

bool RemoveFile(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}

void SetAbnormalEndAction(void (*action)())
{
    Get().abnormalEndAction = action;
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

FileStamp GetFileStamp(const std::string&)
{
    return GetFileStamp(L"");
}

bool IsFileReadable(const wchar_t*)
{
    const size_t read = Get().fileReadsMade++;
    // Read number n takes entry n: with fileReads {false, true, false}, the first and third reads
    // fail and the fourth succeeds. The count also rises past the end, so an entry appended after
    // more reads than entries belongs to a read already made.
    return read >= Get().fileReads.size() || Get().fileReads[read];
}

bool IsFileReadable(const std::string&)
{
    return IsFileReadable(L"");
}
} // namespace Platform
