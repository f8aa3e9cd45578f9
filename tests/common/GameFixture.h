#pragma once

#include "Scenes/Scene.h"
#include "Testing/GameTest.h"

// The engine's public game fixture (frames, time, keys on the headless backend); its shutdown ends
// the last scene and its script.
using GameFixture = Zelk::GameTest;
