/*
 * Keeps the values derived from the main window's size, position and input state in step with it.
 */
#include "Launch/WindowInformation.h"

#include "Core/Console.h"
#include "Core/Log.h"

void WindowInformation::SetSize(uint16_t newWidth, uint16_t newHeight)
{
    width = newWidth;
    // Integer division rounds down: a width of 721 gives 360.
    halfWidth = static_cast<uint16_t>(newWidth / 2);
    height = newHeight;
    halfHeight = static_cast<uint16_t>(newHeight / 2);
    aspectRatio = static_cast<float>(newWidth) / static_cast<float>(newHeight);
    UpdateFirstPixelPosition();
}

void WindowInformation::UpdateFirstPixelPosition()
{
    // The client area's own origin goes in and is converted in place, so it must be reset before
    // each conversion.
    firstPixelPosition = Point{0, 0};
    if (!Platform::ClientToScreen(hwnd, firstPixelPosition))
        ENGINE_LOG_ERR(LogLevel::Warning,
                       "WindowInformation::UpdateFirstPixelPosition(): ClientToScreen failed.\n");
}

void WindowInformation::UpdateCursorVisibility(bool locked)
{
    // Only changes move the display counter, so it stays balanced however often this runs.
    const bool hide = locked && HasInput();
    if (hide == isCursorHidden)
        return;
    isCursorHidden = hide;
    Platform::ShowCursor(!hide);
}
