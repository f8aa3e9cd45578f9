#pragma once

#include <string>

class ApplicationManager;

// The game's start-up: the first level, then the main loop.
void StartPillarDash(ApplicationManager* app);

// Replaces the running level with level `number` at the next frame (1 after the last one).
void LoadLevel(int number);

// The path of one of the game's sounds: in the folder `sounds` of the working directory, where its
// CMake project copies them beside the program, unless another folder is set (tests).
std::string SoundFile(const char* name);
void SetSoundFolder(const std::string& folder);
