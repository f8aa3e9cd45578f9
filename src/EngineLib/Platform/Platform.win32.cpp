/*
 * Implements the Platform functions with Win32, converting between the portable types and the
 * system's, and UTF-8 paths to UTF-16. Key presses take a round trip: DrainMessages forgets the
 * old ones and dispatches messages, the window's handler notes new ones, and
 * Live::GetAsyncKeyState merges them into the system's answer. Standard stream output bypasses the
 * C runtime's buffer after flushing it. The abnormal-end action sits in an atomic pointer that an
 * exception filter and a console handler, installed once, read when they run.
 */
#include "Platform/Platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h before the other Win32 headers, which need its types.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace Platform
{
namespace Live
{
int64_t QueryPerformanceCounter()
{
    LARGE_INTEGER value;
    ::QueryPerformanceCounter(&value);
    return value.QuadPart;
}

int64_t QueryPerformanceFrequency()
{
    LARGE_INTEGER value;
    ::QueryPerformanceFrequency(&value);
    return value.QuadPart;
}

int16_t GetAsyncKeyState(int virtualKey)
{
    const int16_t state = static_cast<int16_t>(::GetAsyncKeyState(virtualKey));
    // Only bit 15 is added and the system's other bits pass through: for a key tapped and already
    // released, 0x0001 becomes 0x8001.
    return WasKeyPressed(virtualKey) ? static_cast<int16_t>(state | 0x8000) : state;
}

bool GetCursorPos(Point& position)
{
    POINT p{position.x, position.y};
    BOOL ok = ::GetCursorPos(&p);
    position = Point{p.x, p.y};
    return ok != FALSE;
}

bool SetCursorPos(int x, int y)
{
    return ::SetCursorPos(x, y) != FALSE;
}

bool ClientToScreen(WindowHandle window, Point& point)
{
    POINT p{point.x, point.y};
    BOOL ok = ::ClientToScreen(static_cast<HWND>(window), &p);
    point = Point{p.x, p.y};
    return ok != FALSE;
}
} // namespace Live

int ShowCursor(bool show)
{
    return ::ShowCursor(show ? TRUE : FALSE);
}

bool DrainMessages()
{
    bool quit = false;
    // Done before the loop, because the handler notes presses while messages are dispatched;
    // clearing afterwards would lose them before the frame reads its keys.
    ForgetKeyPresses();
    MSG msg{};
    // The null window takes messages for all of this thread's windows and for the thread itself,
    // which is how WM_QUIT arrives. The loop goes on after WM_QUIT until the queue is empty.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
            quit = true;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return quit;
}

bool SetBorderlessFullscreen(WindowHandle window, bool fullscreen)
{
    // One main window: its windowed style and place, kept while it is fullscreen.
    static LONG_PTR windowedStyle = 0;
    static RECT windowedBounds = {};
    const HWND hwnd = static_cast<HWND>(window);
    if (fullscreen)
    {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        // Both queries come before any change to the window, so a failure here leaves it as it
        // was.
        if (!::GetWindowRect(hwnd, &windowedBounds) ||
            !::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
            return false;
        // Kept in a static with the bounds, so leaving fullscreen must follow a call that entered
        // it: the lines after this branch restore whatever was saved last.
        windowedStyle = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
        ::SetWindowLongPtrW(hwnd, GWL_STYLE, (windowedStyle & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
        // The whole monitor, taskbar included, unlike the rcWork that GetWorkArea gives. For a
        // second monitor with left 1920 and right 4480, the width is 4480 - 1920 = 2560.
        const RECT& area = monitor.rcMonitor;
        // SWP_FRAMECHANGED is needed after a style change: without it the window can keep the
        // frame it had under the old style.
        return ::SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                              SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_SHOWWINDOW) != FALSE;
    }
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, windowedStyle);
    return ::SetWindowPos(hwnd, nullptr, windowedBounds.left, windowedBounds.top,
                          windowedBounds.right - windowedBounds.left, windowedBounds.bottom - windowedBounds.top,
                          SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_NOZORDER | SWP_SHOWWINDOW) != FALSE;
}

void PostQuitMessage(int exitCode)
{
    ::PostQuitMessage(exitCode);
}

void PostCloseMessage(WindowHandle window)
{
    ::PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
}

void SetCapture(WindowHandle window)
{
    ::SetCapture(static_cast<HWND>(window));
}

void ReleaseCapture()
{
    ::ReleaseCapture();
}

intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return ::DefWindowProcW(static_cast<HWND>(window), message, wParam, lParam);
}

void SetMinimumTrackingSize(intptr_t lParam, int32_t width, int32_t height)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize.x = width;
    info->ptMinTrackSize.y = height;
}

void SleepMilliseconds(uint32_t milliseconds)
{
    ::Sleep(milliseconds);
}

namespace
{
// What WriteStream remembers of one standard stream between calls. The mode is asked once and then
// kept, so it must be settled before the stream's first write here.
struct StreamSink
{
    bool known = false;
    bool textMode = false;
    std::string translated; // kept to reuse
};

// The C runtime hands a character device (NUL, a console) a few bytes per system call; writing
// the stream's handle directly keeps one call per flush. Text mode's line ends are made here.
void WriteStream(std::FILE* file, StreamSink& sink, const char* data, size_t size)
{
    // Text still in the C runtime's buffer goes out first, or the direct write below would
    // overtake it.
    std::fflush(file);
    const int descriptor = _fileno(file);
    const intptr_t raw = descriptor < 0 ? -1 : _get_osfhandle(descriptor);
    // -2: a GUI program started without this stream.
    if (raw == -1 || raw == -2 || raw == 0)
        return;
    if (!sink.known)
    {
        // _setmode returns the previous mode, so switching to binary and straight back serves as a
        // query. If it fails, the text goes out untranslated.
        const int mode = _setmode(descriptor, _O_BINARY);
        if (mode != -1)
            _setmode(descriptor, mode);
        sink.textMode = mode != -1 && (mode & _O_TEXT) != 0;
        sink.known = true;
    }
    if (sink.textMode)
    {
        sink.translated.clear();
        // Room for one line end per 16 bytes; more only make the string grow. 1600 bytes with 40
        // line ends become 1640, within the 1700 reserved.
        sink.translated.reserve(size + size / 16);
        for (size_t i = 0; i < size; ++i)
        {
            if (data[i] == '\n')
                sink.translated.push_back('\r');
            sink.translated.push_back(data[i]);
        }
        data = sink.translated.data();
        size = sink.translated.size();
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(raw);
    while (size > 0)
    {
        // WriteFile takes a 32-bit length, so the data goes in pieces of at most 1 GiB: 2.5 GiB
        // goes as 1, 1 and 0.5 when each piece is written whole.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        // A success that wrote 0 bytes also ends the loop, which would otherwise never finish.
        if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0)
            return;
        data += written;
        size -= written;
    }
}
} // namespace

void WriteStandardStream(StandardStream stream, const char* data, size_t size)
{
    // Never destroyed: the console's last flush runs at exit, after function-local statics are gone.
    static StreamSink* const sinks = new StreamSink[2];
    if (stream == StandardStream::Error)
        WriteStream(stderr, sinks[1], data, size);
    else
        WriteStream(stdout, sinks[0], data, size);
}

static bool IsRedirected(DWORD stdHandle)
{
    HANDLE handle = ::GetStdHandle(stdHandle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD type = ::GetFileType(handle);
    // Consoles and NUL are both character devices, so neither counts as redirected.
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// Whether the C runtime's stream reaches anything: a GUI program started from Explorer or a
// debugger gets no standard handles, and its streams write nowhere.
static bool HasTarget(FILE* stream)
{
    const int descriptor = _fileno(stream);
    if (descriptor < 0)
        return false;
    const intptr_t raw = _get_osfhandle(descriptor);
    if (raw == 0 || raw == -1 || raw == -2)
        return false;
    // GetFileType also gives FILE_TYPE_UNKNOWN when it fails, so a handle that is no longer valid
    // counts as no target.
    return ::GetFileType(reinterpret_cast<HANDLE>(raw)) != FILE_TYPE_UNKNOWN;
}

void OpenConsole()
{
    // The streams are examined before AllocConsole, which can set the process's standard handles;
    // asked later, the answers could describe the new console instead of what the launcher gave.
    const bool keepOutput = IsRedirected(STD_OUTPUT_HANDLE);
    const bool keepInput = IsRedirected(STD_INPUT_HANDLE);
    // Errors, warnings and the shader compiler's messages go to standard error: with no target
    // they would be lost, so they go to the console; a stream the launcher gave is kept.
    const bool keepError = HasTarget(stderr);
    ::AllocConsole();
    if (!keepOutput)
        std::freopen("CONOUT$", "w", stdout);
    if (!keepInput)
        std::freopen("CONIN$", "r", stdin);
    if (!keepError)
        std::freopen("CONOUT$", "w", stderr);
}

WindowHandle GetConsoleWindow()
{
    return ::GetConsoleWindow();
}

bool IsWindowVisible(WindowHandle window)
{
    return ::IsWindowVisible(static_cast<HWND>(window)) != FALSE;
}

uint32_t GetWindowProcessId(WindowHandle window)
{
    DWORD process = 0;
    if (::GetWindowThreadProcessId(static_cast<HWND>(window), &process) == 0)
        return 0;
    return process;
}

uint32_t GetCurrentProcessId()
{
    return ::GetCurrentProcessId();
}

bool GetWindowRect(WindowHandle window, ScreenRect& bounds)
{
    RECT r{};
    if (!::GetWindowRect(static_cast<HWND>(window), &r))
        return false;
    bounds = ScreenRect{r.left, r.top, r.right, r.bottom};
    return true;
}

bool GetWorkArea(WindowHandle window, ScreenRect& area)
{
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the structure's size is filled in first.
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(::MonitorFromWindow(static_cast<HWND>(window), MONITOR_DEFAULTTONEAREST),
                           &monitor))
        return false;
    const RECT& work = monitor.rcWork;
    area = ScreenRect{work.left, work.top, work.right, work.bottom};
    return true;
}

void PlaceWindowBehind(WindowHandle window, WindowHandle above, const ScreenRect& bounds)
{
    ::SetWindowPos(static_cast<HWND>(window), static_cast<HWND>(above), bounds.left, bounds.top,
                   bounds.Width(), bounds.Height(), SWP_NOACTIVATE);
}

void ShowWindow(WindowHandle window, bool show)
{
    ::ShowWindow(static_cast<HWND>(window), show ? SW_SHOW : SW_HIDE);
}

bool SetForegroundWindow(WindowHandle window)
{
    return ::SetForegroundWindow(static_cast<HWND>(window)) != FALSE;
}

bool IsForegroundWindow(WindowHandle window)
{
    return window != nullptr && ::GetForegroundWindow() == static_cast<HWND>(window);
}

bool GetLocalAppDataFolder(std::string& path)
{
    PWSTR wide = nullptr;
    if (FAILED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide)))
        return false;
    // A length of -1 makes the count include the ending zero, so the buffer holds a complete C
    // string that can be assigned to path.
    int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, buffer.data(), size, nullptr, nullptr);
    ::CoTaskMemFree(wide);
    path = buffer.data();
    return true;
}

namespace
{
std::wstring Widen(const std::string& utf8)
{
    // The count includes the ending zero, which wstring keeps by itself: "abc" gives 4, so 3
    // characters are sized and the second call's zero falls on the string's own terminator. An
    // empty text gives 1 and a failed conversion 0, and both return an empty string.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 1 ? static_cast<size_t>(size - 1) : 0, L'\0');
    if (size > 1)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
    return wide;
}

// The system's own words for the last error, on one line.
std::string LastErrorText()
{
    // Taken first, before another call can replace the thread's last error.
    const DWORD code = ::GetLastError();
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast; LocalFree releases it below. IGNORE_INSERTS leaves marks such as %1 as they are,
    // since no arguments are passed for them.
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    if (text != nullptr)
        ::LocalFree(text);
    // System messages usually end with a full stop and a line break, which would break up the
    // caller's line: "Access is denied." and its line end become "Access is denied".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}
} // namespace

bool ReadWholeFile(const std::string& path, uint64_t maxSize, std::vector<uint8_t>& bytes, std::string& error)
{
    // Others may read meanwhile but not open the file for writing, so the size asked next holds
    // during the read.
    HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        error = "cannot open " + path + ": " + LastErrorText();
        return false;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > maxSize)
    {
        error = path + " is larger than " + std::to_string(maxSize) + " bytes";
        ::CloseHandle(file);
        return false;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size())
    {
        DWORD read = 0;
        // Pieces of at most 16 MiB fit ReadFile's 32-bit length: a 40 MiB file takes reads of 16,
        // 16 and 8 when none comes back short.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        if (!::ReadFile(file, bytes.data() + done, chunk, &read, nullptr) || read == 0)
        {
            error = "cannot read " + path + ": " + LastErrorText();
            ::CloseHandle(file);
            return false;
        }
        done += read;
    }
    ::CloseHandle(file);
    return true;
}

FileHandle CreateFileForWriting(const std::string& path, std::string& error)
{
    HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, which is not null, so it is turned
    // into the null that callers test for.
    if (file == INVALID_HANDLE_VALUE)
    {
        error = "cannot create " + path + ": " + LastErrorText();
        return nullptr;
    }
    return file;
}

bool WriteToFile(FileHandle file, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // Each pass moves on by what was really written, so a partial write continues where it
    // stopped. A size of 0 returns true without a system call.
    while (size > 0)
    {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(static_cast<HANDLE>(file), bytes, chunk, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool CloseFile(FileHandle file)
{
    return ::CloseHandle(static_cast<HANDLE>(file)) != FALSE;
}

bool RenameFile(const std::string& from, const std::string& to, std::string& error)
{
    if (::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE)
        return true;
    error = "cannot rename " + from + " to " + to + ": " + LastErrorText();
    return false;
}

bool RemoveFile(const std::string& path)
{
    return ::DeleteFileW(Widen(path).c_str()) != FALSE;
}

namespace
{
// Atomic because the console handler reads it on a thread of the system's while another thread may
// be setting it.
std::atomic<void (*)()> g_AbnormalEndAction{nullptr};
LPTOP_LEVEL_EXCEPTION_FILTER g_PreviousFilter = nullptr;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception)
{
    // Loaded once into a local, so the test and the call see the same pointer even if it is
    // cleared in between.
    if (void (*action)() = g_AbnormalEndAction)
        action();
    // Then what would have happened without this filter: the C runtime's filter, if it had one,
    // and the system's (the crash ends the process, with its usual exit code).
    return g_PreviousFilter != nullptr ? g_PreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// Runs on a thread the system starts; the main thread goes on meanwhile.
BOOL WINAPI OnConsoleControl(DWORD)
{
    if (void (*action)() = g_AbnormalEndAction)
        action();
    // Not handled: the next handler, the system's, ends the process as before.
    return FALSE;
}
} // namespace

void SetAbnormalEndAction(void (*action)())
{
    // Stored before the hooks go in, so they find the action from their first run. A later null
    // only empties the pointer: the hooks stay installed and just pass the event on.
    g_AbnormalEndAction = action;
    static bool installed = false;
    // Installing twice would make SetUnhandledExceptionFilter return OnUnhandledException as the
    // previous filter, and the filter would then call itself without end.
    if (installed || action == nullptr)
        return;
    installed = true;
    g_PreviousFilter = ::SetUnhandledExceptionFilter(OnUnhandledException);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool IsInteractive()
{
    const char* ci = std::getenv("CI");
    if (ci != nullptr && ci[0] != '\0')
        return false;
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    // With no standard error there is no file or pipe to collect the messages, so a person is
    // assumed to be there.
    if (err == nullptr || err == INVALID_HANDLE_VALUE)
        return true;
    DWORD type = ::GetFileType(err);
    return type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE;
}

void ShowErrorBox(const std::string& text)
{
    int size = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(size > 0 ? static_cast<size_t>(size) : 1, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), size);
    ::MessageBoxW(nullptr, wide.data(), L"Engine", MB_OK | MB_ICONERROR);
}

void AbortProcess()
{
    // No "abnormal termination" box: a crashed engine must not wait for a click.
    ::ExitProcess(3);
}

FileStamp GetFileStamp(const wchar_t* path)
{
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A folder is treated like a missing file: both give the default stamp, with exists false and
    // time and size 0.
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return stamp;
    stamp.exists = true;
    // Joins the two 32-bit halves of the FILETIME: high 1 and low 5 give 4294967296 + 5 =
    // 4294967301. The size below is joined the same way.
    stamp.lastWriteTime =
        static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                             data.ftLastWriteTime.dwLowDateTime);
    stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

bool IsFileReadable(const wchar_t* path)
{
    // Not sharing writing, as the compiler's own open: a writer that holds the file fails both.
    // Sharing deletion keeps an editor's save by renaming over the file from failing meanwhile.
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD read = 0;
    bool readable = true;
    do
    {
        // A locked region fails here although the open succeeded, which is why the file is read to
        // its end. A successful read of 0 bytes is that end.
        if (!::ReadFile(file, buffer, sizeof(buffer), &read, nullptr))
        {
            readable = false;
            break;
        }
    } while (read != 0);
    ::CloseHandle(file);
    return readable;
}

FileStamp GetFileStamp(const std::string& path)
{
    // The widened string is a temporary that lives until the full expression ends, so its pointer
    // stays valid throughout the call.
    return GetFileStamp(Widen(path).c_str());
}

bool IsFileReadable(const std::string& path)
{
    return IsFileReadable(Widen(path).c_str());
}
} // namespace Platform
