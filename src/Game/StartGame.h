#pragma once

class ApplicationManager;

// Creates the game world (the main scene and its script) and runs the main loop until the window
// is closed.
void StartGame(ApplicationManager* app);
