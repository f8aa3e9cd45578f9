#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Direct3D types are only named here. The Direct3D 12 backend defines them through its headers;
// headless builds define stand-ins (d3dUtil.headless.h).
struct ID3D10Blob;
struct ID3D12Device;
struct ID3D12Resource;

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
    // What the HRESULT cannot say, as whole lines (the shader compiler's messages); usually empty.
    std::string Details;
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

// Text from a tool (the shader compiler's message blob) as lines for the console: cut at the first
// NUL, carriage returns, trailing blanks and empty lines dropped, each line ending with '\n'.
std::string MessageLines(std::string_view text);
// "<call> failed with <HRESULT>: <system message>" as MessageLines, for failures that are reported
// and survived rather than thrown.
std::string FailedCallLines(const char* callName, int32_t result);

// The failing branch of a checked call: writes the HRESULT line, then throws DxException. The
// file name is converted here, so a call that succeeds allocates nothing.
[[noreturn]] void ThrowFailedCall(int32_t result, const wchar_t* callText, const char* fileName, int32_t line);

// A checked call whose call text is given rather than taken from the expression (calls made from
// a table, for instance).
inline void CheckCall(int32_t result, const wchar_t* callText, const char* fileName, int32_t line)
{
    if (result < 0)
        ThrowFailedCall(result, callText, fileName, line);
}

// Backend steps of the portable code: Direct3D 12 calls in d3dUtil.win32.cpp, their stand-ins in
// d3dUtil.headless.cpp.

// A blob holding a copy of byteSize bytes; returns the HRESULT of its creation.
int32_t CreateBlobCopy(const void* bytes, uint32_t byteSize, ID3D10Blob** blob);

// An upload-heap buffer of byteSize bytes, mapped until it is released.
void CreateMappedUploadBuffer(ID3D12Device* mDevice, uint64_t byteSize, ID3D12Resource*& mUploadBuffer,
                              uint8_t*& mMappedData);
void ReleaseMappedUploadBuffer(ID3D12Resource*& uploadBuffer, uint8_t*& mappedData);
uint64_t GpuVirtualAddress(ID3D12Resource* resource);

// Releases a plain COM interface pointer, if set, and clears it.
template <typename T>
void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}
} // namespace d3dUtil

#define D3DUTIL_WIDEN_(text) L##text
#define D3DUTIL_WIDEN(text) D3DUTIL_WIDEN_(text)

// Checked call: a negative HRESULT writes its decimal value on standard error and throws
// DxException carrying the expression's own text, the file and the line.
#define CHECK_D3D(x) ::d3dUtil::CheckCall(static_cast<int32_t>(x), D3DUTIL_WIDEN(#x), __FILE__, __LINE__)
