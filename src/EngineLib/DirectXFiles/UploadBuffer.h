#pragma once

#include "DirectXFiles/d3dUtil.h"

#include <cstring>
#include <stdexcept>

// An upload-heap buffer of elementCount elements of T, mapped for its whole life so the CPU
// writes it with a plain copy. In constant-buffer mode every element starts on a 256-byte
// boundary. The buffer itself is the backend's (d3dUtil::CreateMappedUploadBuffer).
template <typename T> class UploadBuffer
{
public:
    UploadBuffer(ID3D12Device* device, uint32_t elementCount, bool isConstantBuffer)
        : mDevice(device), mAsConstantBuffer(isConstantBuffer)
    {
        mElementStride = mAsConstantBuffer ? d3dUtil::AlignToConstantBufferSize(sizeof(T))
                                           : static_cast<uint32_t>(sizeof(T));
        d3dUtil::CreateMappedUploadBuffer(mDevice, static_cast<uint64_t>(mElementStride) * elementCount,
                                          mUploadBuffer, mMappedData);
    }

    ~UploadBuffer() { d3dUtil::ReleaseMappedUploadBuffer(mUploadBuffer, mMappedData); }

    UploadBuffer(const UploadBuffer&) = delete;
    UploadBuffer& operator=(const UploadBuffer&) = delete;

    ID3D12Resource* Resource() const { return mUploadBuffer; }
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
    ID3D12Resource* mUploadBuffer = nullptr;
    uint8_t* mMappedData = nullptr;
    uint32_t mElementStride = 0;
    bool mAsConstantBuffer = false;
};
