#pragma once

// Direct3D 12 backend only (headless builds use UploadBuffer.headless.h).

#include "DirectXFiles/d3dUtil.win32.h"

#include <cstring>
#include <stdexcept>

// An upload-heap buffer of elementCount elements of T, mapped for its whole life so the CPU
// writes it with a plain copy. In constant-buffer mode every element starts on a 256-byte
// boundary.
template <typename T> class UploadBuffer
{
public:
    UploadBuffer(ID3D12Device* device, uint32_t elementCount, bool isConstantBuffer)
        : mDevice(device), mAsConstantBuffer(isConstantBuffer)
    {
        mMappedData = nullptr;
        mElementStride = mAsConstantBuffer ? d3dUtil::AlignToConstantBufferSize(sizeof(T))
                                           : static_cast<uint32_t>(sizeof(T));

        const CD3DX12_HEAP_PROPERTIES HeapTypeUpload(D3D12_HEAP_TYPE_UPLOAD);
        const CD3DX12_RESOURCE_DESC BufferElements =
            CD3DX12_RESOURCE_DESC::Buffer(static_cast<UINT64>(mElementStride) * elementCount);
        // The line break after "(" is part of the logged call text.
        // clang-format off
        CHECK_D3D(mDevice->CreateCommittedResource(
            &HeapTypeUpload, D3D12_HEAP_FLAG_NONE, &BufferElements, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&mUploadBuffer)));
        // clang-format on

        CHECK_D3D(mUploadBuffer->Map(0, nullptr, reinterpret_cast<void**>(&mMappedData)));
        if (mMappedData == nullptr)
            throw std::runtime_error("Erreur : mUploadBuffer->Map() a \xEF\xBF\xBD"
                                     "chou\xEF\xBF\xBD, mMappedData est nullptr !");
    }

    ~UploadBuffer()
    {
        if (mUploadBuffer != nullptr && mMappedData != nullptr)
            mUploadBuffer->Unmap(0, nullptr);
        mMappedData = nullptr;
    }

    UploadBuffer(const UploadBuffer&) = delete;
    UploadBuffer& operator=(const UploadBuffer&) = delete;

    ID3D12Resource* Resource() const { return mUploadBuffer.Get(); }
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
    Microsoft::WRL::ComPtr<ID3D12Resource> mUploadBuffer;
    uint8_t* mMappedData = nullptr;
    uint32_t mElementStride = 0;
    bool mAsConstantBuffer = false;
};
