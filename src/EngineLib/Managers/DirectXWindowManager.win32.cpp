/*
 * Registers the window class, creates the main window at the client size asked for and shows it,
 * storing the handle in the shared WindowInformation. Messages pass through a free function to the
 * manager's static WindowProcedure. A failed registration or creation is reported and returned as
 * false.
 */
#include "Managers/DirectXWindowManager.h"

#include "Core/Console.h"
#include "DirectXFiles/d3dUtil.win32.h"
#include "Launch/WindowInformation.h"
#include "Platform/Platform.h"

// The Direct3D 12 backend's window (its renderer steps are DeviceObjects.win32.cpp).

namespace
{
// Message boxes block until someone clicks: only when someone can.
void ReportWindowFailure(const wchar_t* text, const char* line)
{
    if (Platform::IsInteractive())
        ::MessageBoxW(nullptr, text, nullptr, MB_OK);
    else
        Console::Err(line);
}

// Windows calls this already inside CreateWindowExW, before window.hwnd is assigned, so the handle
// is passed on as a parameter.
LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DirectXWindowManager::WindowProcedure(window, message, wParam, lParam);
}
} // namespace

bool DirectXWindowManager::OpenMainWindow()
{
    WindowInformation& window = *m_WindowInformationPtr;
    const HINSTANCE instance = static_cast<HINSTANCE>(m_AppInstance);
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));     // IDI_APPLICATION
    windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    // With a null brush Windows erases nothing before a paint, which avoids flicker between
    // frames.
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = L"MainWnd";

    // The class outlives an Uninit: a later Init reuses it.
    if (::RegisterClassW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
        ReportWindowFailure(L"RegisterClass Failed.", "RegisterClass Failed.\n");
        return false;
    }

    // A fixed-size window has no sizing border and no maximise box.
    const DWORD style = m_WindowSettings.resizable ? WS_OVERLAPPEDWINDOW
                                                   : WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    RECT bounds = {0, 0, window.width, window.height};
    ::AdjustWindowRect(&bounds, style, FALSE);
    // Width and height are the client area; the adjusted left and top turn negative, so the outer
    // size is a difference. With 8-pixel borders and a 31-pixel top, 1280x720 gives {-8, -31,
    // 1288, 728}, hence 1296x759.
    const int outerWidth = bounds.right - bounds.left;
    const int outerHeight = bounds.bottom - bounds.top;

    window.hwnd =
        ::CreateWindowExW(0, L"MainWnd", window.title, style, CW_USEDEFAULT, CW_USEDEFAULT, outerWidth,
                          outerHeight, nullptr, nullptr, instance, nullptr);
    if (window.hwnd == nullptr)
    {
        ReportWindowFailure(L"CreateWindow Failed.", "CreateWindow Failed.\n");
        return false;
    }

    ::ShowWindow(static_cast<HWND>(window.hwnd), SW_SHOW);
    ::UpdateWindow(static_cast<HWND>(window.hwnd));
    // ShowWindow returns the earlier visibility, not success, so it has no say in the result.
    return true;
}
