#pragma once

#include "App/WindowSettings.h"

class ApplicationManager;

// A game's start-up: creates its first scene and runs the main loop (GameManager::Run).
using StartGameFunction = void (*)(ApplicationManager* app);

// The whole life of a game program, called in one line from its WinMain: the window (with this
// title and settings; the player's options override the settings) and Direct3D, the console, the
// game's start-up, then the exit code. A fatal error ends it with one line on standard error and
// exit code 1.
int RunApplication(StartGameFunction startGame, const wchar_t* windowTitle = L"Engine",
                   const WindowSettings& window = WindowSettings());
