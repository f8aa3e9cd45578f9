#pragma once

#include <cstdint>
#include <string>

// A failed Direct3D, DXGI or shader-compiler call: its HRESULT, the source text of the call, and
// the file and line that made it. Thrown by value by CHECK_D3D.
class DxException
{
public:
    DxException() = default;
    DxException(int32_t result, const std::wstring& callText, const std::wstring& fileName, int32_t line);

    // "<call> failed in <file>; line <n>; error: <system message of the HRESULT>"
    std::wstring ToString() const;
    // ToString in the narrow ANSI code page, for console lines and message boxes.
    std::string ToNarrowString() const;

    int32_t Result = 0;
    std::wstring CallText;
    std::wstring FileName;
    int32_t Line = -1;
};

namespace d3dUtil
{
// Constant buffers are read in 256-byte units.
constexpr uint32_t AlignToConstantBufferSize(uint32_t byteSize)
{
    return (byteSize + 255u) & ~255u;
}

// Conversions through the ANSI code page (the platform's; Latin-1 in headless builds).
std::wstring ToWideString(const std::string& text);
std::string ToNarrowString(const std::wstring& text);

// The system's message text for an HRESULT.
std::wstring ErrorMessageText(int32_t result);

// The failing branch of CHECK_D3D: writes the HRESULT line, then throws DxException.
[[noreturn]] void ThrowFailedCall(int32_t result, const wchar_t* callText, const std::wstring& fileName,
                                  int32_t line);
} // namespace d3dUtil

#define D3DUTIL_WIDEN_(text) L##text
#define D3DUTIL_WIDEN(text) D3DUTIL_WIDEN_(text)

// Checked call: a negative HRESULT writes its decimal value on standard error and throws
// DxException carrying the expression's own text, the file and the line.
#define CHECK_D3D(x)                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        const int32_t checkedResult_ = static_cast<int32_t>(x);                                              \
        const std::wstring checkedFile_ = ::d3dUtil::ToWideString(__FILE__);                                 \
        if (checkedResult_ < 0)                                                                              \
            ::d3dUtil::ThrowFailedCall(checkedResult_, D3DUTIL_WIDEN(#x), checkedFile_, __LINE__);           \
    } while (0)
