// The one unit that holds the implementation of stb_image, built apart: its JPEG decoder adds a
// file's DC differences and multiplies them by its quantisers in int without bounds, so a corrupt
// file overflows them. GCC and clang build this unit with wrapping signed arithmetic
// (engine_add_asset_libraries): such a file decodes to noise instead of undefined behaviour.
#define STB_IMAGE_IMPLEMENTATION

#include "Assets/ThirdParty/StbImage.h"
