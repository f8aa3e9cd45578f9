#pragma once

// Kept for games written before the entry point moved to App/.
#include "App/ApplicationMain.h"
