/*
 * Implements the backend steps of d3dUtil over plain CPU memory. Buffers and blobs are heap
 * objects that delete themselves in Release, so each has exactly one owner. Every buffer also
 * reserves a range in a process-wide map, from which its fake GPU address is taken, and gives it
 * back on destruction.
 */
#include "DirectXFiles/d3dUtil.h"

#include "DirectXFiles/d3dUtil.headless.h"

#include <cstdio>
#include <cstring>

// Native builds have no code pages or system message table: Latin-1 conversions and a message
// that names the code.
namespace d3dUtil
{
std::wstring ToWideString(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // U+00E9.
    for (char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::string ToNarrowString(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    // wchar_t is signed on some platforms, hence the lower bound; characters outside Latin-1
    // become '?'.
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

int32_t CreateBlobCopy(const void* bytes, uint32_t byteSize, ID3D10Blob** blob)
{
    *blob = new ID3D10Blob(byteSize);
    // An empty blob may have a null data pointer, which memcpy must not be given.
    if (byteSize > 0)
        std::memcpy((*blob)->GetBufferPointer(), bytes, byteSize);
    return 0;
}

void CreateMappedUploadBuffer(ID3D12Device*, uint64_t byteSize, ID3D12Resource*& mUploadBuffer,
                              uint8_t*& mMappedData)
{
    mUploadBuffer = new ID3D12Resource(byteSize);
    mMappedData = mUploadBuffer->Data();
}

void ReleaseMappedUploadBuffer(ID3D12Resource*& uploadBuffer, uint8_t*& mappedData)
{
    mappedData = nullptr;
    ReleaseAndClear(uploadBuffer);
}

uint64_t GpuVirtualAddress(ID3D12Resource* resource)
{
    return resource->GetGPUVirtualAddress();
}
} // namespace d3dUtil

std::map<uint64_t, uint64_t>& ID3D12Resource::LiveRanges()
{
    static std::map<uint64_t, uint64_t> ranges;
    return ranges;
}

ID3D12Resource::ID3D12Resource(uint64_t byteSize) : m_Bytes(byteSize, 0)
{
    // An empty buffer still reserves 256 bytes, so no two live buffers share an address.
    const uint64_t reserved =
        d3dUtil::AlignToConstantBufferSize(static_cast<uint32_t>(byteSize > 0 ? byteSize : 1));
    uint64_t start = AddressBase;
    // The map iterates in address order, so the first gap that fits wins. With base to base + 256
    // and base + 512 to base + 768 live, a 256-byte buffer gets base + 256, but a 512-byte one
    // gets base + 768.
    for (const auto& [liveStart, liveEnd] : LiveRanges())
    {
        if (start + reserved <= liveStart)
            break;
        if (liveEnd > start)
            start = liveEnd;
    }
    m_Address = start;
    LiveRanges()[start] = start + reserved;
}

ID3D12Resource::~ID3D12Resource()
{
    LiveRanges().erase(m_Address);
}
