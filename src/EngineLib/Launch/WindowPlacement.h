#pragma once

#include "Platform/Platform.h"

#include <cstdint>

// Where a window of width × height goes inside `area` so that it covers as little of `keepClear` as
// it can: whole beside it (right, below, left, above: the first that fits); else in the largest free
// band beside it, shrunk to that band but not below minWidth × minHeight; else, at full size,
// wherever it overlaps `keepClear` least.
ScreenRect PlaceBeside(const ScreenRect& keepClear, int32_t width, int32_t height, const ScreenRect& area,
                       int32_t minWidth, int32_t minHeight);

// Whether the console's window is one this program can move: a visible window of this process, or a
// visible window of another process (the console host) that has an area on screen. Where Windows
// Terminal hosts the console it is a pseudo-window that belongs to no visible window here, and
// moving it does nothing.
bool IsMovableConsoleWindow(WindowHandle console);

// Moves the console window off the game's (beside it where the screen has room, behind it where it
// still overlaps) and shows the game's again, in front with the focus, so the console never covers
// it at start-up. A console that cannot be moved is left alone, and so is the game window: hiding
// and showing it again would only cost it its taskbar button and its focus.
void PlaceConsoleBeside(WindowHandle game);
