#pragma once

// Kept so that games including it by its old place still build.
#include "Launch/WindowInformation.h"
