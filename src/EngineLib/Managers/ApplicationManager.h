#pragma once

#include "Launch/LaunchOptions.h"
#include "Core/Timer.h"

#include <string>

class DirectXWindowManager;

// The process-wide application object: the application timer and paused flag shared with the
// window-message handler, the window manager's start-up and the diagnostic console.
class ApplicationManager
{
public:
    static ApplicationManager* GetInstance();

    bool Init();
    void InitConsole();
    void Uninit();

    Timer* GetTimer() { return &m_Timer; }
    bool* GetPausedFlag() { return &m_IsPaused; }
    // The main window's title, taken by Init ("Engine" unless a game sets its own first).
    void SetWindowTitle(const std::wstring& title) { m_WindowTitle = title; }
    // The game's window settings, taken by Init; the launch options given then override them.
    void SetWindowSettings(const WindowSettings& settings) { m_WindowSettings = settings; }
    // The command line's and environment's choices; applies the log level at once.
    void SetLaunchOptions(const LaunchOptions& options);
    const LaunchOptions& GetLaunchOptions() const { return ActiveLaunchOptions(); }

private:
    ApplicationManager() = default;

    bool m_IsInitialized = false;
    bool m_IsPaused = false;
    Timer m_Timer;
    DirectXWindowManager* m_WindowManager = nullptr;
    std::wstring m_WindowTitle = L"Engine";
    WindowSettings m_WindowSettings;
};
