#pragma once

// Headless stand-in of UploadBuffer.h: the same interface over CPU memory, with a fake GPU
// virtual address per buffer so log lines have a stable number to show.

#include "DirectXFiles/d3dUtil.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

struct ID3D12Device;

// The part of ID3D12Resource the renderer uses.
class HeadlessResource
{
public:
    explicit HeadlessResource(uint64_t byteSize);
    ~HeadlessResource();
    HeadlessResource(const HeadlessResource&) = delete;
    HeadlessResource& operator=(const HeadlessResource&) = delete;

    uint64_t GetGPUVirtualAddress() const { return m_Address; }
    uint64_t GetSize() const { return m_Bytes.size(); }
    uint8_t* Data() { return m_Bytes.data(); }

    // Addresses are handed out first-fit from this base in 256-byte units and reused once freed,
    // so a fresh process gives its first buffers base, base + 256, ...
    static constexpr uint64_t AddressBase = 0x100000000ull;

private:
    static std::map<uint64_t, uint64_t>& LiveRanges();

    std::vector<uint8_t> m_Bytes;
    uint64_t m_Address = 0;
};

inline std::map<uint64_t, uint64_t>& HeadlessResource::LiveRanges()
{
    static std::map<uint64_t, uint64_t> ranges; // start -> end
    return ranges;
}

inline HeadlessResource::HeadlessResource(uint64_t byteSize) : m_Bytes(byteSize, 0)
{
    const uint64_t reserved =
        d3dUtil::AlignToConstantBufferSize(static_cast<uint32_t>(byteSize > 0 ? byteSize : 1));
    uint64_t start = AddressBase;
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

inline HeadlessResource::~HeadlessResource()
{
    LiveRanges().erase(m_Address);
}

template <typename T> class UploadBuffer
{
public:
    UploadBuffer(ID3D12Device* device, uint32_t elementCount, bool isConstantBuffer)
        : mDevice(device), mAsConstantBuffer(isConstantBuffer)
    {
        mMappedData = nullptr;
        mElementStride = mAsConstantBuffer ? d3dUtil::AlignToConstantBufferSize(sizeof(T))
                                           : static_cast<uint32_t>(sizeof(T));
        mUploadBuffer = new HeadlessResource(static_cast<uint64_t>(mElementStride) * elementCount);
        mMappedData = mUploadBuffer->Data();
    }

    ~UploadBuffer() { delete mUploadBuffer; }

    UploadBuffer(const UploadBuffer&) = delete;
    UploadBuffer& operator=(const UploadBuffer&) = delete;

    HeadlessResource* Resource() const { return mUploadBuffer; }
    const uint8_t* MappedData() const { return mMappedData; }
    uint32_t ElementStride() const { return mElementStride; }

    void CopyData(int elementIndex, const T& data)
    {
        if (mMappedData == nullptr)
            throw std::runtime_error("Erreur : mMappedData est nullptr dans CopyData() !");
        std::memcpy(&mMappedData[elementIndex * mElementStride], &data, sizeof(T));
    }

private:
    ID3D12Device* mDevice = nullptr;
    HeadlessResource* mUploadBuffer = nullptr;
    uint8_t* mMappedData = nullptr;
    uint32_t mElementStride = 0;
    bool mAsConstantBuffer = false;
};
