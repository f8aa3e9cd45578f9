/*
 * Brings up the main window from the game's settings and the active launch options, and holds the
 * timer and paused flag that other objects point to. Title, settings and launch options must be
 * set before Init, which reads them once; InitConsole comes after it, since it needs the game
 * window's handle to place the console.
 */
#include "Managers/ApplicationManager.h"

#include "Launch/WindowPlacement.h"
#include "Core/Report.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/WindowInformation.h"
#include "Platform/Platform.h"

#include <new>

ApplicationManager* ApplicationManager::GetInstance()
{
    // Never destroyed: other objects keep the timer's and the flag's addresses until the very end.
    static ApplicationManager* instance = new ApplicationManager();
    return instance;
}

bool ApplicationManager::Init()
{
    if (m_IsInitialized)
        return false;
    // Assigned in place, so addresses from GetTimer stay valid.
    m_Timer = Timer();
    m_WindowManager = DirectXWindowManager::GetInstance();
    if (m_WindowManager == nullptr)
    {
        ENGINE_REPORT_INIT_FAILURE("Init");
        m_WindowManager = nullptr;
        return false;
    }
    const WindowSettings window = ActiveLaunchOptions().WindowFor(m_WindowSettings);
    m_WindowManager->SetWindowSettings(window);
    m_WindowManager->Init(window.width, window.height, m_WindowTitle.c_str());
    m_IsInitialized = true;
    return true;
}

void ApplicationManager::SetLaunchOptions(const LaunchOptions& options)
{
    SetActiveLaunchOptions(options);
    Log::SetLevel(options.logLevel);
}

void ApplicationManager::InitConsole()
{
    Platform::OpenConsole();
    if (const WindowInformation* window = DirectXWindowManager::m_WindowInformationPtr)
        PlaceConsoleBeside(window->hwnd);
}

void ApplicationManager::Uninit()
{
    // Clearing this lets Init run again; title and window settings are kept.
    m_IsInitialized = false;
    m_IsPaused = false;
    m_WindowManager = nullptr;
}
