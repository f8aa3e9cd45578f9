#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The few operating-system services the portable engine uses. Engine.exe implements them with
// Win32 (Platform.win32.cpp); native builds use a headless stand-in whose state tests set
// (Platform.headless.cpp, HeadlessPlatform.h).

using WindowHandle = void*;

// Same layout as a Win32 POINT.
struct Point
{
    int32_t x = 0;
    int32_t y = 0;
};

// A screen rectangle in the layout of a Win32 RECT (right and bottom exclusive).
struct ScreenRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

class InputSource;

namespace Platform
{
// The reads that drive the world (frame clock, keys, cursor, client position) and the cursor move
// go through the installed input source (a recorder or a replayer, Platform/InputSource.h), or to
// the live platform when none is installed.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
// Bit 15 set while the key of the virtual-key code is down (mouse buttons included).
int16_t GetAsyncKeyState(int virtualKey);
bool GetCursorPos(Point& position);
bool SetCursorPos(int x, int y);
bool ClientToScreen(WindowHandle window, Point& point);

// Null goes back to the live platform. Chosen at start-up, before the first read.
void SetInputSource(InputSource* source);

// Key and button presses seen as window messages. Keys are read once a frame, so a press and
// release that both fall between two reads would never reach the game: a key pressed during the
// last message drain reads as down for that frame (the live reads below include it), and as it
// really is from the next one. The window's message handler notes the presses; each backend's
// DrainMessages forgets the previous ones before dispatching.
void NoteKeyPressed(int virtualKey);
void ForgetKeyPresses();
bool WasKeyPressed(int virtualKey);

// The live platform's own reads, one implementation per backend.
namespace Live
{
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
int16_t GetAsyncKeyState(int virtualKey);
bool GetCursorPos(Point& position);
bool SetCursorPos(int x, int y);
bool ClientToScreen(WindowHandle window, Point& point);
} // namespace Live

// Returns the new display counter, like Win32 ShowCursor.
int ShowCursor(bool show);

// Removes and dispatches every pending window message; true when the quit message was among them.
bool DrainMessages();
void PostQuitMessage(int exitCode);
// Asks the window to close as its close button does (a posted close message).
void PostCloseMessage(WindowHandle window);
// Makes the window borderless over its whole monitor, or gives it back the style and place it had.
// False when the system refused.
bool SetBorderlessFullscreen(WindowHandle window, bool fullscreen);
void SetCapture(WindowHandle window);
void ReleaseCapture();
intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Writes the minimum tracking size into the MINMAXINFO that lParam of WM_GETMINMAXINFO points to.
void SetMinimumTrackingSize(intptr_t lParam, int32_t width, int32_t height);
void SleepMilliseconds(uint32_t milliseconds);

// Writes the text to standard output or standard error in one system write (a few for very long
// text), with the bytes the C runtime's stream would have written, whatever the stream is: a file,
// a pipe, a character device such as NUL, or a console.
enum class StandardStream
{
    Output,
    Error,
};
void WriteStandardStream(StandardStream stream, const char* data, size_t size);

// Allocates a console and attaches standard output and input to it, except a stream that is
// already redirected to a file or a pipe, which keeps its target so its lines can be captured.
// Standard error goes to the console only when it had no target at all (a program started from
// Explorer or a debugger).
void OpenConsole();

// Windows, as the system reports them; where to put them is decided in portable code
// (App/WindowPlacement).
// The console's window: where another program hosts the console (Windows Terminal), a
// pseudo-window that is no visible window of this process; null without a console.
WindowHandle GetConsoleWindow();
bool IsWindowVisible(WindowHandle window);
// The process that owns the window; 0 when it cannot be told.
uint32_t GetWindowProcessId(WindowHandle window);
uint32_t GetCurrentProcessId();
// Outer bounds in screen coordinates.
bool GetWindowRect(WindowHandle window, ScreenRect& bounds);
// The work area (the screen less the taskbar) of the monitor nearest to the window.
bool GetWorkArea(WindowHandle window, ScreenRect& area);
// Moves and sizes `window` and puts it just behind `above`, without activating it.
void PlaceWindowBehind(WindowHandle window, WindowHandle above, const ScreenRect& bounds);
void ShowWindow(WindowHandle window, bool show);
// The system may refuse: another program keeps the foreground while it has the user's input.
bool SetForegroundWindow(WindowHandle window);
// True when `window` is the one that receives the keyboard: shown without the foreground (another
// program kept it), it gets no activation message, so its start-up state comes from here.
bool IsForegroundWindow(WindowHandle window);

// The per-user local application-data folder in UTF-8; empty when it cannot be found.
bool GetLocalAppDataFolder(std::string& path);

// Files named by UTF-8 paths, for recordings. Each failure gives one line in `error` (what and why).
// Reads the whole file; a file larger than maxSize is refused.
bool ReadWholeFile(const std::string& path, uint64_t maxSize, std::vector<uint8_t>& bytes,
                   std::string& error);
using FileHandle = void*;
// Creates the file, or empties an existing one; null on failure.
FileHandle CreateFileForWriting(const std::string& path, std::string& error);
// One system write: the bytes are in the file (not in a buffer of this process) when it returns.
bool WriteToFile(FileHandle file, const void* data, size_t size);
// False when the last bytes could not be written.
bool CloseFile(FileHandle file);
// Renames `from` to `to`, replacing an existing `to`.
bool RenameFile(const std::string& from, const std::string& to, std::string& error);
bool RemoveFile(const std::string& path);

// Runs `action` when the process is about to end abnormally: an unhandled exception (a crash), or
// its console closed or interrupted (Ctrl-C, Ctrl-Break, log-off, shut-down). It runs on the
// failing thread or on a thread of the system's, for a few seconds at most; the process then ends
// as it would have without it, with the same exit code. Null removes it.
void SetAbnormalEndAction(void (*action)());

// True when a person may be watching: standard error is not redirected and CI is not set.
bool IsInteractive();
// A blocking error box; callers check IsInteractive first.
void ShowErrorBox(const std::string& text);

[[noreturn]] void AbortProcess();

// What the file system says about a file, read without opening it: enough to tell that it was
// rewritten (the size also tells a truncated save from the finished one within one clock tick).
struct FileStamp
{
    bool exists = false;
    int64_t lastWriteTime = 0; // platform units
    uint64_t size = 0;

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && lastWriteTime == other.lastWriteTime && size == other.size;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// For watching a file for changes (live shader editing). Allocates nothing; `exists` is false when
// the file cannot be found.
FileStamp GetFileStamp(const wchar_t* path);
// The same for a file named by a UTF-8 path, as asset files are (converted at each call).
FileStamp GetFileStamp(const std::string& path);
// Opens the file for reading as the shader compiler does, letting others read but not write, and
// reads it through without keeping anything. False when it cannot be opened or read: another
// program holds it (an editor writing it, a virus scanner), a region is locked, or it is gone.
bool IsFileReadable(const wchar_t* path);
bool IsFileReadable(const std::string& path);
} // namespace Platform
