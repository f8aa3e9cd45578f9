#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Files the asset tests write and read back, under GoogleTest's temporary folder.
namespace AssetTestFiles
{
inline std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "zelk-assets-" + name;
}

inline void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// One line naming the file first: what the engine writes with Console::Err.
inline void ExpectOneLine(const std::string& error, const std::string& path, const std::string& reason)
{
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    // Bytes a file puts in the reason never reach a terminal as they are.
    const auto raw = std::find_if(error.begin() + long(std::min(path.size(), error.size())), error.end(),
                                  [](char c) { return c < 0x20 || c >= 0x7F; });
    EXPECT_EQ(raw, error.end()) << "raw byte in: " << error;
}
// One to four random edits of a good file: a byte changed anywhere, or the file cut short.
inline void Mutate(std::vector<uint8_t>& bytes, std::mt19937& random)
{
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e)
    {
        const size_t at = random() % bytes.size();
        if (random() % 8 == 0)
            bytes.resize(at);
        else
            bytes[at] = static_cast<uint8_t>(random());
    }
}
} // namespace AssetTestFiles
