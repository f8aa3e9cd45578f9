#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Assets
{
// Reads a whole file of at most maxBytes bytes (path in UTF-8). On failure returns false and sets
// reason to a few words ("cannot open the file", "file larger than N bytes", ...).
bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& reason);
} // namespace Assets
