#pragma once

#include "Platform/Platform.h"

#include <cstdint>

// The main window's record: title, client size, handle, state and the screen position of the
// client area's top-left pixel.
struct WindowInformation
{
    const wchar_t* title = L"Engine Window";
    uint16_t width = 720;
    uint16_t halfWidth = 360;
    uint16_t height = 480;
    uint16_t halfHeight = 240;
    float aspectRatio = 1.5f;
    WindowHandle hwnd = nullptr;
    bool isMinimized = false;
    bool isMaximized = false;
    // While set, a restore-size message does not resize the swap chain; nothing sets it yet, so
    // every size message of a drag resizes (the picture follows the drag).
    bool isResizing = false;
    Point firstPixelPosition{};
    // Set while the window is the foreground one: from the system once the window is shown, then
    // from activation messages.
    bool isActive = true;
    // Set while the cursor lock keeps the cursor hidden.
    bool isCursorHidden = false;

    void SetSize(uint16_t newWidth, uint16_t newHeight);
    void UpdateFirstPixelPosition();
    // Keys and the mouse belong to the game only while its window is active and not minimised.
    bool HasInput() const { return isActive && !isMinimized; }
    // Hides the cursor exactly while it is locked and the window has the input; shows it otherwise.
    void UpdateCursorVisibility(bool locked);
};
