#pragma once

#include <cstdint>

// How a game's main window starts. A game passes its own to RunApplication; the player's options
// (--size, --resizable, --vsync, --fullscreen) override them.
struct WindowSettings
{
    // Client area in pixels.
    uint16_t width = 720;
    uint16_t height = 480;
    // The player can resize and maximise the window.
    bool resizable = true;
    // Presents wait for the display's vertical blank; off, a frame is shown as soon as it is drawn.
    bool vsync = false;
    // Borderless over the whole monitor the window is on; Alt+Enter switches either way.
    bool fullscreen = false;
};
