#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Assets
{
// Reads a whole regular file of at most maxBytes bytes (path in UTF-8). A directory, a FIFO or a
// device is refused before it is opened. On failure returns false and sets reason to a few words
// ("cannot open the file", "is not a regular file (a FIFO)", "file larger than N bytes", ...).
bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& reason);
} // namespace Assets
