#pragma once

#include "Assets/ImageData.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Assets
{
// Largest side and largest pixel count an image may declare; checked before anything is allocated.
constexpr uint32_t MaxImageSide = 16384;
constexpr uint64_t MaxImagePixels = uint64_t(1) << 26;
// Most pixels a file may declare per byte of its own. Every 8 x 8 block of a JPEG costs at least a
// bit (a progressive DC code), so a whole one holds at most 512 pixels a byte; deflate expands at
// most 1032 times, so a PNG of 1-bit pixels holds at most about 8,256. Twice those bounds: what is
// refused is a file whose image data is missing, which stb_image would decode as grey at full cost.
constexpr uint64_t MaxJpegPixelsPerByte = 1024;
constexpr uint64_t MaxPngPixelsPerByte = 16384;

// Decodes a PNG or JPEG file into RGBA8 and builds its mip chain. On failure returns false and sets
// error to one line, "<path>: <reason>"; image is then left empty.
bool LoadImageFile(const std::string& path, ImageData& image, std::string& error);

// The same from encoded bytes in memory; name heads the error line.
bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& name, ImageData& image,
                 std::string& error);

// Replaces the levels after mips[0] with a chain built by averaging 2 x 2 blocks (a box filter: an
// odd side's last row or column is left out, a side of 1 stays 1). Values are averaged as stored,
// sRGB-naive: no linearisation.
void BuildMipChain(ImageData& image);
} // namespace Assets
