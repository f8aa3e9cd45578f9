#pragma once

// Headless builds have no Direct3D: these stand-ins take the names of the few Direct3D types the
// portable renderer code holds pointers to, over CPU memory. An upload buffer gets a fake GPU
// virtual address, so log lines have a stable number to show.

#include <cstdint>
#include <map>
#include <vector>

// The part of ID3D12Resource the renderer uses.
struct ID3D12Resource
{
    explicit ID3D12Resource(uint64_t byteSize);
    ~ID3D12Resource();
    ID3D12Resource(const ID3D12Resource&) = delete;
    ID3D12Resource& operator=(const ID3D12Resource&) = delete;

    void Release() { delete this; }
    uint64_t GetGPUVirtualAddress() const { return m_Address; }
    uint64_t GetSize() const { return m_Bytes.size(); }
    uint8_t* Data() { return m_Bytes.data(); }

    // Addresses are handed out first-fit from this base in 256-byte units and reused once freed,
    // so a fresh process gives its first buffers base, base + 256, ...
    static constexpr uint64_t AddressBase = 0x100000000ull;

private:
    static std::map<uint64_t, uint64_t>& LiveRanges(); // start -> end

    std::vector<uint8_t> m_Bytes;
    uint64_t m_Address = 0;
};

using HeadlessResource = ID3D12Resource;

// The part of ID3DBlob the renderer uses.
struct ID3D10Blob
{
    explicit ID3D10Blob(uint32_t byteSize) : m_Bytes(byteSize, 0) {}

    void Release() { delete this; }
    void* GetBufferPointer() { return m_Bytes.data(); }
    size_t GetBufferSize() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};
