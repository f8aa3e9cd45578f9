#pragma once

#include "Core/Timer.h"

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

private:
    ApplicationManager() = default;

    bool m_IsInitialized = false;
    bool m_IsPaused = false;
    Timer m_Timer;
    DirectXWindowManager* m_WindowManager = nullptr;
};
