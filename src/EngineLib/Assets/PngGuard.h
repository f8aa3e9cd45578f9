#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Assets
{
// Walks a PNG's chunks before stb_image reads them: it grows its buffer to a chunk's declared length
// before it reads the chunk, so 200 bytes declaring a 2 GB IDAT would take 2 GB. True for anything
// that is not a PNG and for chunks that fit; false with a few words in reason otherwise.
bool CheckPngChunks(const uint8_t* bytes, size_t size, std::string& reason);
} // namespace Assets
