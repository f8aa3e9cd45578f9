#include "DirectXFiles/d3dUtil.h"

#include <cstdio>

// Native builds have no code pages or system message table: Latin-1 conversions and a message
// that names the code.
namespace d3dUtil
{
std::wstring ToWideString(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::string ToNarrowString(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text)
        narrow.push_back(c >= 0 && c < 0x100 ? static_cast<char>(c) : '?');
    return narrow;
}

std::wstring ErrorMessageText(int32_t result)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Unknown error 0x%08X", static_cast<unsigned>(result));
    return ToWideString(text);
}
} // namespace d3dUtil
