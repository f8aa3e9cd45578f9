#pragma once

#include "Platform/Platform.h"

#include <cstdint>

struct ID3D12Device;
struct WindowInformation;
class DirectXWindowManager;
class Timer;

// The main window's message handler: closing, moves and resizes, activation, minimum size and
// mouse capture; every other message is reported and passed to the default procedure.
class DirectXWindowEventsManager
{
public:
    static DirectXWindowEventsManager* GetInstance();

    DirectXWindowEventsManager();
    ~DirectXWindowEventsManager();
    DirectXWindowEventsManager(const DirectXWindowEventsManager&) = delete;
    DirectXWindowEventsManager& operator=(const DirectXWindowEventsManager&) = delete;

    bool Init(ID3D12Device** deviceAddress);
    void Uninit();
    // The window record is being deleted: messages that still arrive must not reach it.
    static void ForgetWindowRecord() { m_WindowInformationPtr = nullptr; }

    intptr_t ProcessWindowMessages(WindowHandle hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

    // While set, the window's own size, move and activation messages are left unhandled: a replay
    // gives the window record the recorded state instead, through ProcessRecordedMessage.
    void SetLiveWindowStateIgnored(bool ignored) { m_LiveWindowStateIgnored = ignored; }
    // A size, move or activation message made from a recording, handled as the live one was.
    void ProcessRecordedMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    void OnSize(uintptr_t wParam, intptr_t lParam);

    static WindowInformation* m_WindowInformationPtr;

    bool m_IsInitialized = false;
    Timer* m_AppTimer = nullptr;
    bool* m_AppPaused = nullptr;
    DirectXWindowManager* m_WindowManager = nullptr;
    ID3D12Device** m_DeviceAddress = nullptr;
    bool m_LiveWindowStateIgnored = false;
};
