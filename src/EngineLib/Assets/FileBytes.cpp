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
    // Told from what the path is, before opening it: opening a FIFO waits for a writer, and a
    // device may never end.
    std::error_code code;
    switch (std::filesystem::status(file, code).type())
    {
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none:
        break; // opening says what is missing
    case std::filesystem::file_type::directory:
        reason = "is a directory";
        return false;
    case std::filesystem::file_type::fifo:
        reason = "is not a regular file (a FIFO)";
        return false;
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        reason = "is not a regular file (a device)";
        return false;
    case std::filesystem::file_type::socket:
        reason = "is not a regular file (a socket)";
        return false;
    default:
        reason = "is not a regular file";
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
