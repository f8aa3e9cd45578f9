#pragma once

// stb_image as the engine builds it: PNG and JPEG only, from memory only (files are read by the
// engine, with its size limit and its own path handling).
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR

#include <stb_image.h>
