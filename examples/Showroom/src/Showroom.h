#pragma once

#include <string>

class ApplicationManager;

// The showroom's start-up: its one scene, then the main loop.
void StartShowroom(ApplicationManager* app);

// The path of one of the showroom's files: in the folder `assets` of the working directory, where
// its CMake project copies them beside the program, unless another folder is set (tests).
std::string AssetFile(const char* name);
void SetAssetFolder(const std::string& folder);
