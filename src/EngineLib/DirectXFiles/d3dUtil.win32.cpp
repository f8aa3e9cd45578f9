/*
 * Implements the Windows and Direct3D 12 side of d3dUtil: text conversion, shader compilation,
 * buffer creation and key state. Failures take two routes: CompileShader and CreateBlobCopy return
 * the HRESULT for the caller to judge, while the functions that use CHECK_D3D throw DxException.
 * Results held in a ComPtr release themselves; the mapped upload buffer is a raw pointer that must
 * go back through ReleaseMappedUploadBuffer.
 */
#include "DirectXFiles/d3dUtil.win32.h"

#include "Core/Console.h"
#include "Core/Log.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <comdef.h>

using Microsoft::WRL::ComPtr;

// A checked call's source text is its logged call text: where that text has a space after "(",
// the line break that makes it is kept out of clang-format.

namespace
{
// ErrorMessage returns TCHAR text: narrow unless UNICODE is defined.
[[maybe_unused]] std::wstring AsWide(const wchar_t* text)
{
    return text != nullptr ? std::wstring(text) : std::wstring();
}

[[maybe_unused]] std::wstring AsWide(const char* text)
{
    return text != nullptr ? d3dUtil::ToWideString(text) : std::wstring();
}
} // namespace

namespace d3dUtil
{
std::wstring ToWideString(const std::string& text)
{
    // Fits 511 characters and the terminator, so short texts need a single conversion call. The
    // input length of -1 means the text is read up to its first NUL.
    std::array<wchar_t, 512> buffer;
    if (::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer.data(), static_cast<int>(buffer.size())) >
        0)
        return std::wstring(buffer.data());
    // Longer than the fixed buffer: convert it whole rather than cut it.
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    // Also reached when the conversion failed for a reason other than length; the result is then
    // an empty string.
    if (size <= 0)
        return std::wstring();
    std::vector<wchar_t> wide(static_cast<size_t>(size));
    ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), size);
    return std::wstring(wide.data());
}

std::string ToNarrowString(const std::wstring& text)
{
    // The first call only measures. The size includes the terminator, which is why the string is
    // then built from the pointer and not from the size.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::vector<char> narrow(static_cast<size_t>(size));
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    return std::string(narrow.data());
}

std::wstring ErrorMessageText(int32_t result)
{
    const _com_error error(static_cast<HRESULT>(result));
    // The message text belongs to the local error object, so it has to be copied before this
    // function returns.
    return AsWide(error.ErrorMessage());
}

// Reports failure only through the returned HRESULT and never through CHECK_D3D, so a caller can
// survive a bad shader. Includes in the source are resolved by the compiler's standard file
// handler.
HRESULT CompileShader(const std::wstring& fileName, const D3D_SHADER_MACRO* defines,
                      const std::string& entryPoint, const std::string& target, ComPtr<ID3DBlob>& byteCode,
                      std::string& messages)
{
    const UINT compileFlags = D3DCOMPILE_DEBUG | D3DCOMPILE_SKIP_OPTIMIZATION;

    ComPtr<ID3DBlob> errors;
    // Drops any earlier shader, so a failed compile cannot leave old byte code in the caller's
    // pointer.
    byteCode.Reset();
    const HRESULT hr =
        ::D3DCompileFromFile(fileName.c_str(), defines, D3D_COMPILE_STANDARD_FILE_INCLUDE, entryPoint.c_str(),
                             target.c_str(), compileFlags, 0, &byteCode, &errors);

    messages.clear();
    // The compiler can also return messages when it succeeds, such as warnings, so this does not
    // depend on the HRESULT.
    if (errors != nullptr)
    {
        const std::string text(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        ::OutputDebugStringA(text.c_str());
        messages = MessageLines(text);
    }
    return hr;
}

ComPtr<ID3DBlob> CompileShaderFromFile(const std::wstring& fileName, const D3D_SHADER_MACRO* defines,
                                       const std::string& entryPoint, const std::string& target)
{
    ComPtr<ID3DBlob> byteCode;
    std::string messages;
    const HRESULT hr = CompileShader(fileName, defines, entryPoint, target, byteCode, messages);

    // With an error code argument, exists does not throw on a file system error, which would
    // otherwise hide the compile result checked below.
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::path(fileName), ignored))
        ENGINE_LOG_OUT(LogLevel::Warning, "not cool\n");

    // The HRESULT alone does not say which line is wrong: the compiler's messages go with it.
    try
    {
        CHECK_D3D(hr);
    }
    catch (DxException& e)
    {
        // The exception is caught by reference and rethrown with a bare throw, so the handler
        // further up receives this same object with its details filled in.
        e.Details = messages;
        throw;
    }
    return byteCode;
}

// Records the upload but does not run it: commandList must be open for recording, and uploadBuffer
// must stay alive until the GPU has executed the copy. initData is copied into the upload buffer
// during the call, so the caller may free it afterwards. Pass uploadBuffer empty, because
// GetAddressOf does not release a reference it already holds.
ComPtr<ID3D12Resource> CreateDefaultHeapBuffer(ID3D12Device* device, ID3D12GraphicsCommandList* commandList,
                                               const void* initData, UINT64 byteSize,
                                               ComPtr<ID3D12Resource>& uploadBuffer)
{
    ComPtr<ID3D12Resource> defaultBuffer;

    const CD3DX12_HEAP_PROPERTIES o(D3D12_HEAP_TYPE_DEFAULT);
    const CD3DX12_RESOURCE_DESC p = CD3DX12_RESOURCE_DESC::Buffer(byteSize);
    // clang-format off
    CHECK_D3D(device->CreateCommittedResource(
        &o, D3D12_HEAP_FLAG_NONE, &p, D3D12_RESOURCE_STATE_COMMON, nullptr, IID_PPV_ARGS(defaultBuffer.GetAddressOf())));
    // clang-format on

    const CD3DX12_HEAP_PROPERTIES d(D3D12_HEAP_TYPE_UPLOAD);
    const CD3DX12_RESOURCE_DESC e = CD3DX12_RESOURCE_DESC::Buffer(byteSize);
    // clang-format off
    CHECK_D3D(device->CreateCommittedResource(
        &d, D3D12_HEAP_FLAG_NONE, &e, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(uploadBuffer.GetAddressOf())));
    // clang-format on

    D3D12_SUBRESOURCE_DATA subResourceData = {};
    subResourceData.pData = initData;
    // A buffer counts as a single row, so both pitches equal its whole size.
    subResourceData.RowPitch = static_cast<LONG_PTR>(byteSize);
    subResourceData.SlicePitch = subResourceData.RowPitch;

    const CD3DX12_RESOURCE_BARRIER toCopyDest = CD3DX12_RESOURCE_BARRIER::Transition(
        defaultBuffer.Get(), D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_DEST);
    const CD3DX12_RESOURCE_BARRIER toGenericRead = CD3DX12_RESOURCE_BARRIER::Transition(
        defaultBuffer.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_GENERIC_READ);

    // The order matters: the buffer must be in the copy-destination state while the copy is
    // recorded, and the second barrier makes it readable for the draws that follow.
    commandList->ResourceBarrier(1, &toCopyDest);
    UpdateSubresources<1>(commandList, defaultBuffer.Get(), uploadBuffer.Get(), 0, 0, 1, &subResourceData);
    commandList->ResourceBarrier(1, &toGenericRead);

    return defaultBuffer;
}

ComPtr<ID3DBlob> LoadBinaryFile(const std::wstring& fileName)
{
    std::ifstream fin(std::filesystem::path(fileName), std::ios::binary);

    fin.seekg(0, std::ios_base::end);
    // A file that cannot be opened leaves the stream failed and gives size 0, the same as an empty
    // file.
    const std::streamoff end = fin ? static_cast<std::streamoff>(fin.tellg()) : 0;
    const int32_t size = end > 0 ? static_cast<int32_t>(end) : 0;
    fin.seekg(0, std::ios_base::beg);

    ComPtr<ID3DBlob> blob;
    CHECK_D3D(D3DCreateBlob(size, blob.GetAddressOf()));

    fin.read(static_cast<char*>(blob->GetBufferPointer()), size);
    fin.close();
    return blob;
}

int32_t CreateBlobCopy(const void* bytes, uint32_t byteSize, ID3D10Blob** blob)
{
    const HRESULT result = ::D3DCreateBlob(byteSize, blob);
    // On failure there is no blob to write to; the HRESULT goes back to the caller unthrown.
    if (SUCCEEDED(result))
        std::memcpy((*blob)->GetBufferPointer(), bytes, byteSize);
    return result;
}

void CreateMappedUploadBuffer(ID3D12Device* mDevice, uint64_t byteSize, ID3D12Resource*& mUploadBuffer,
                              uint8_t*& mMappedData)
{
    // Cleared first so that the null test after Map sees only what Map wrote.
    mMappedData = nullptr;
    const CD3DX12_HEAP_PROPERTIES HeapTypeUpload(D3D12_HEAP_TYPE_UPLOAD);
    const CD3DX12_RESOURCE_DESC BufferElements = CD3DX12_RESOURCE_DESC::Buffer(byteSize);
    // clang-format off
    CHECK_D3D(mDevice->CreateCommittedResource(
        &HeapTypeUpload, D3D12_HEAP_FLAG_NONE, &BufferElements, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&mUploadBuffer)));
    // clang-format on

    // The buffer's owner is never constructed when this throws: release it here.
    try
    {
        CHECK_D3D(mUploadBuffer->Map(0, nullptr, reinterpret_cast<void**>(&mMappedData)));
        if (mMappedData == nullptr)
            throw std::runtime_error("Erreur : mUploadBuffer->Map() a \xEF\xBF\xBD"
                                     "chou\xEF\xBF\xBD, mMappedData est nullptr !");
    }
    catch (...)
    {
        // Covers both a failed Map and a null pointer from it; the original exception then
        // continues to the caller.
        ReleaseAndClear(mUploadBuffer);
        throw;
    }
}

void ReleaseMappedUploadBuffer(ID3D12Resource*& uploadBuffer, uint8_t*& mappedData)
{
    // Unmap runs only if the mapping exists. Both references are cleared afterwards, so a second
    // call does nothing.
    if (uploadBuffer != nullptr && mappedData != nullptr)
        uploadBuffer->Unmap(0, nullptr);
    mappedData = nullptr;
    ReleaseAndClear(uploadBuffer);
}

uint64_t GpuVirtualAddress(ID3D12Resource* resource)
{
    return resource->GetGPUVirtualAddress();
}

bool IsVirtualKeyDown(int virtualKeyCode)
{
    // The high bit means the key is down now. The low bit, which can report an earlier press, is
    // masked off: 0x0001 gives false.
    return (::GetAsyncKeyState(virtualKeyCode) & 0x8000) != 0;
}
} // namespace d3dUtil
