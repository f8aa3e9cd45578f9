// Test-only: delivers a console control event to a running program, as the user's Ctrl-C in its
// console does: `ConsoleControl PROGRAM.exe` attaches to the console of the first process of that
// name and generates CTRL_C_EVENT there. Exit code 0 once delivered, 1 otherwise. Not installed.
#include <cstdio>
#include <cwchar>

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace
{
DWORD FindProcess(const wchar_t* name)
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && found == 0;
         more = ::Process32NextW(snapshot, &entry))
    {
        if (_wcsicmp(entry.szExeFile, name) == 0)
            found = entry.th32ProcessID;
    }
    ::CloseHandle(snapshot);
    return found;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
    {
        std::fputs("Usage: ConsoleControl PROGRAM.exe\n", stderr);
        return 1;
    }
    const DWORD process = FindProcess(argv[1]);
    if (process == 0)
    {
        std::fprintf(stderr, "ConsoleControl: no process named %ls\n", argv[1]);
        return 1;
    }
    ::FreeConsole();
    if (!::AttachConsole(process))
    {
        std::fprintf(stderr, "ConsoleControl: cannot attach to the console of %lu: error %lu\n",
                     static_cast<unsigned long>(process), static_cast<unsigned long>(::GetLastError()));
        return 1;
    }
    // This helper shares the console now: it must outlive the event it sends.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
    {
        std::fprintf(stderr, "ConsoleControl: GenerateConsoleCtrlEvent failed: error %lu\n",
                     static_cast<unsigned long>(::GetLastError()));
        return 1;
    }
    ::Sleep(500);
    ::FreeConsole();
    return 0;
}
