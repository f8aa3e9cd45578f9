#pragma once

#include <string>

class ApplicationManager;

// The game's start-up: the first level, then the main loop.
void StartPillarDash(ApplicationManager* app);

// Replaces the running level with level `number` at the next frame (1 after the last one).
void LoadLevel(int number);

// The path of one of the game's sounds, copied beside the program by its CMake project.
std::string SoundFile(const char* name);
