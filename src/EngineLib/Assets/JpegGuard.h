#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Assets
{
// Walks a JPEG's marker segments before stb_image reads them, which it does trusting two things a
// file can break: a Huffman table's code counts (more than 256 codes write past its tables) and a
// scan's table selectors (a table the file never defined is decoded from stale memory). Also
// refuses a file cut short before its image data. True for anything that does not start as a
// JPEG, and for faults stb_image refuses itself; false with a few words in reason otherwise.
bool CheckJpegSegments(const uint8_t* bytes, size_t size, std::string& reason);

// Whether stb_image takes these bytes for a JPEG: an SOI marker, after any number of fill bytes.
bool StartsAsJpeg(const uint8_t* bytes, size_t size);
} // namespace Assets
