#include "Assets/FileBytes.h"

#include <exception>
#include <filesystem>
#include <fstream>

namespace Assets
{
bool ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& reason)
{
    bytes.clear();
    // u8path: the same UTF-8 name opens the same file on Windows, where narrow names are ANSI.
    // There it throws for a name that is not UTF-8 (a path a game took from an ANSI call).
    std::filesystem::path file;
    try
    {
        file = std::filesystem::u8path(path);
    }
    catch (const std::exception&)
    {
        reason = "the file name is not UTF-8";
        return false;
    }
    std::error_code code;
    if (std::filesystem::is_directory(file, code))
    {
        reason = "is a directory";
        return false;
    }
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream)
    {
        reason = "cannot open the file";
        return false;
    }
    const std::streamoff size = stream.tellg();
    if (size < 0)
    {
        reason = "cannot read the file";
        return false;
    }
    if (static_cast<uint64_t>(size) > maxBytes)
    {
        reason = "file larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    stream.seekg(0);
    if (size > 0 && !stream.read(reinterpret_cast<char*>(bytes.data()), size))
    {
        bytes.clear();
        reason = "cannot read the file";
        return false;
    }
    return true;
}
} // namespace Assets
