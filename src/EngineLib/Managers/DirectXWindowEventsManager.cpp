#include "Managers/DirectXWindowEventsManager.h"

#include "Core/Console.h"
#include "Core/Log.h"
#include "Core/Report.h"
#include "Core/Timer.h"
#include "Managers/ApplicationManager.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/WindowInformation.h"
#include "Managers/WindowMessages.h"

#include <string>

WindowInformation* DirectXWindowEventsManager::m_WindowInformationPtr = nullptr;

DirectXWindowEventsManager* DirectXWindowEventsManager::GetInstance()
{
    static DirectXWindowEventsManager instance;
    return &instance;
}

DirectXWindowEventsManager::DirectXWindowEventsManager()
{
    Uninit();
}

DirectXWindowEventsManager::~DirectXWindowEventsManager()
{
    Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~DirectXWindowEventsManager");
}

bool DirectXWindowEventsManager::Init(ID3D12Device** deviceAddress)
{
    if (m_IsInitialized)
        return false;
    ApplicationManager* app = ApplicationManager::GetInstance();
    m_AppTimer = app->GetTimer();
    if (m_AppTimer == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    m_AppPaused = app->GetPausedFlag();
    if (m_AppPaused == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    m_DeviceAddress = deviceAddress;
    if (m_DeviceAddress == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    m_WindowManager = DirectXWindowManager::GetInstance();
    if (m_WindowManager == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    m_WindowInformationPtr = DirectXWindowManager::m_WindowInformationPtr;
    if (m_WindowInformationPtr == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        return false;
    }
    m_IsInitialized = true;
    return true;
}

void DirectXWindowEventsManager::Uninit()
{
    m_AppTimer = nullptr;
    m_AppPaused = nullptr;
    m_WindowManager = nullptr;
    m_DeviceAddress = nullptr;
    m_WindowInformationPtr = nullptr;
    m_LiveWindowStateIgnored = false;
    m_IsInitialized = false;
}

void DirectXWindowEventsManager::ProcessRecordedMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const bool ignored = m_LiveWindowStateIgnored;
    m_LiveWindowStateIgnored = false;
    ProcessWindowMessages(m_WindowInformationPtr != nullptr ? m_WindowInformationPtr->hwnd : nullptr, message,
                          wParam, lParam);
    m_LiveWindowStateIgnored = ignored;
}

// Windows names a modifier by its generic code in key messages; its side is read from the scan
// code (Shift) or the extended bit (Ctrl, Alt). A tap is kept under both, as GetAsyncKeyState
// reports both while the key is down.
static void NoteKeyMessage(uintptr_t wParam, intptr_t lParam)
{
    namespace WM = WindowMessage;
    const uintptr_t key = wParam & 0xFF;
    Platform::NoteKeyPressed(static_cast<int>(key));
    const bool extended = (lParam & WM::KeyExtended) != 0;
    if (key == WM::VkShift)
        Platform::NoteKeyPressed(static_cast<int>(((lParam >> 16) & 0xFF) == WM::ScanRightShift ? WM::VkRShift : WM::VkLShift));
    else if (key == WM::VkControl)
        Platform::NoteKeyPressed(static_cast<int>(extended ? WM::VkRControl : WM::VkLControl));
    else if (key == WM::VkMenu)
        Platform::NoteKeyPressed(static_cast<int>(extended ? WM::VkRMenu : WM::VkLMenu));
}

intptr_t DirectXWindowEventsManager::ProcessWindowMessages(WindowHandle hwnd, uint32_t message,
                                                           uintptr_t wParam, intptr_t lParam)
{
    namespace WM = WindowMessage;
    // During a replay the window record follows the recording, not the window.
    if (m_LiveWindowStateIgnored && (message == WM::Size || message == WM::Move || message == WM::Activate))
        return 0;
    // A press is kept until the frame reads the keys, however short it was (Platform.h).
    if (message == WM::KeyDown || message == WM::SysKeyDown)
        NoteKeyMessage(wParam, lParam);
    // Alt+Enter switches between the window and borderless fullscreen (once per press).
    if (message == WM::SysKeyDown && wParam == WM::VkReturn && (lParam & WM::KeyAltDown) != 0)
    {
        if ((lParam & WM::KeyRepeat) == 0 && m_WindowManager != nullptr)
            m_WindowManager->SetFullscreen(!m_WindowManager->IsFullscreen());
        return 0;
    }
    // Messages can arrive before Init succeeded (or after a failed one): nothing here may then
    // touch the pointers it would have taken.
    switch (message)
    {
    case WM::Destroy:
        Platform::PostQuitMessage(0);
        return 0;
    case WM::Move:
        if (m_WindowInformationPtr != nullptr)
            m_WindowInformationPtr->UpdateFirstPixelPosition();
        return 0;
    case WM::Size:
        OnSize(wParam, lParam);
        return 0;
    case WM::Activate:
        // Input follows activation, whatever the pause flag: GetAsyncKeyState reads the keys of
        // every program, so an inactive window must not act on them.
        if (m_WindowInformationPtr != nullptr)
            m_WindowInformationPtr->isActive = (wParam & 0xFFFF) != WM::WaInactive;
        if (m_AppPaused != nullptr && m_AppTimer != nullptr)
        {
            if ((wParam & 0xFFFF) == WM::WaInactive)
            {
                *m_AppPaused = true;
                m_AppTimer->Stop();
            }
            else
            {
                *m_AppPaused = false;
                m_AppTimer->Start();
            }
        }
        return 0;
    case WM::GetMinMaxInfo:
        Platform::SetMinimumTrackingSize(lParam, 200, 200);
        return 0;
    case WM::MenuChar:
        return WM::MenuCharClose;
    case WM::LButtonDown:
    case WM::RButtonDown:
    case WM::MButtonDown:
        Platform::NoteKeyPressed(static_cast<int>(message == WM::LButtonDown   ? WM::VkLButton
                                                  : message == WM::RButtonDown ? WM::VkRButton
                                                                               : WM::VkMButton));
        Platform::SetCapture(m_WindowInformationPtr != nullptr ? m_WindowInformationPtr->hwnd : hwnd);
        return 0;
    case WM::LButtonUp:
    case WM::RButtonUp:
    case WM::MButtonUp:
        Platform::ReleaseCapture();
        return 0;
    case WM::XButtonDown:
        Platform::NoteKeyPressed(static_cast<int>(((wParam >> 16) & 0xFFFF) == 1 ? WM::VkXButton1 : WM::VkXButton2));
        Platform::SetCapture(m_WindowInformationPtr != nullptr ? m_WindowInformationPtr->hwnd : hwnd);
        return 1; // the extra buttons' messages say they were handled with TRUE
    case WM::XButtonUp:
        Platform::ReleaseCapture();
        return 1;
    case WM::EnterSizeMove:
    case WM::ExitSizeMove:
        return 0;
    default:
        ENGINE_LOG_ERR(LogLevel::Debug,
                       "ProcessWindowMessages(): Message not supported! (" + std::to_string(message) + ")\n");
        return Platform::DefaultWindowProcedure(hwnd, message, wParam, lParam);
    }
}

void DirectXWindowEventsManager::OnSize(uintptr_t wParam, intptr_t lParam)
{
    namespace WM = WindowMessage;
    if (m_WindowInformationPtr == nullptr)
        return;
    WindowInformation& window = *m_WindowInformationPtr;
    window.SetSize(static_cast<uint16_t>(lParam & 0xFFFF), static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
    if (m_DeviceAddress == nullptr || *m_DeviceAddress == nullptr)
        return;

    if (wParam == WM::SizeMinimized)
    {
        *m_AppPaused = true;
        window.isMinimized = true;
        window.isMaximized = false;
        return;
    }
    if (wParam == WM::SizeMaximized)
    {
        *m_AppPaused = false;
        window.isMinimized = false;
        window.isMaximized = true;
    }
    else if (wParam == WM::SizeRestored)
    {
        if (window.isMinimized)
        {
            *m_AppPaused = false;
            window.isMinimized = false;
        }
        else if (window.isMaximized)
        {
            *m_AppPaused = false;
            window.isMaximized = false;
        }
        else if (window.isResizing)
        {
            return;
        }
    }
    else
    {
        return;
    }
    // A zero-sized client area (possible with some window managers even when not minimised) has no
    // aspect ratio: keep the old buffers until a real size arrives.
    if (window.width == 0 || window.height == 0)
        return;
    m_WindowManager->OnResize();
}
