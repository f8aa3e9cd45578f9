#pragma once

#include "Testing/GameTest.h"

// A fresh headless window and renderer for each test: the engine's public fixture.
using HeadlessWindowFixture = Zelk::HeadlessWindowTest;
