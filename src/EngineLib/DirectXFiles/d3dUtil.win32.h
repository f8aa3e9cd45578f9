#pragma once

// The Direct3D 12 headers in the one order that works with MinGW and DirectX-Headers, and the
// utilities that need their types. Include only from *.win32.cpp files.

#include "DirectXFiles/d3dUtil.h"

#include <string>

// The order matters (windows.h first, dxguids.h after the D3D headers that it completes).
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <d3d12.h>
#include <d3dcompiler.h>
#include <dxgi1_4.h>
#include <d3dx12.h>
#include <wrl/client.h>
#include <dxguids.h>
// clang-format on

namespace d3dUtil
{
// Compiles one entry point of an HLSL file (debug information, no optimisation). Compiler
// messages go to the debugger output; a missing file also writes "not cool" on standard output.
Microsoft::WRL::ComPtr<ID3DBlob> CompileShaderFromFile(const std::wstring& fileName,
                                                       const D3D_SHADER_MACRO* defines,
                                                       const std::string& entryPoint,
                                                       const std::string& target);

// Creates a GPU-local buffer of byteSize bytes and records on commandList the copy of initData
// into it through a new upload buffer. The caller keeps uploadBuffer alive until the list has run.
Microsoft::WRL::ComPtr<ID3D12Resource>
CreateDefaultHeapBuffer(ID3D12Device* device, ID3D12GraphicsCommandList* commandList, const void* initData,
                        UINT64 byteSize, Microsoft::WRL::ComPtr<ID3D12Resource>& uploadBuffer);

// Reads a whole file (a precompiled shader, for instance) into a blob; a file that cannot be
// opened gives an empty blob.
Microsoft::WRL::ComPtr<ID3DBlob> LoadBinaryFile(const std::wstring& fileName);

bool IsVirtualKeyDown(int virtualKeyCode);

// Releases a plain COM interface pointer, if set, and clears it.
template <typename T>
void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}
} // namespace d3dUtil
