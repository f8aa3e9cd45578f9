#pragma once

// The Direct3D 12 headers in the one order that works with MinGW and DirectX-Headers, and the
// utilities that need their types. Include only from *.win32.cpp files.

#include "DirectXFiles/ComStructResult.h"
#include "DirectXFiles/d3dUtil.h"

#include <string>

// The order matters (windows.h first, dxguids.h after the D3D headers that it completes).
// d3d12.h, d3dcompiler.h and dxgi1_4.h are the SDK's names; d3dx12.h and dxguids.h come from
// DirectX-Headers, under the folders its package installs them in.
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <d3d12.h>
#include <d3dcompiler.h>
#include <dxgi1_4.h>
#include <directx/d3dx12.h>
#include <wrl/client.h>
#include <dxguids/dxguids.h>
// clang-format on

namespace d3dUtil
{
// Compiles one entry point of an HLSL file (debug information, no optimisation) without reporting
// or throwing: the compiler's HRESULT, the code on success, and its messages as MessageLines in
// `messages` (empty when it gave none). The messages also go to the debugger output.
HRESULT CompileShader(const std::wstring& fileName, const D3D_SHADER_MACRO* defines, const std::string& entryPoint,
                      const std::string& target, Microsoft::WRL::ComPtr<ID3DBlob>& byteCode, std::string& messages);

// CompileShader as a checked call: a failure throws DxException with the compiler's messages in
// Details; a missing file also writes "not cool" on standard output first.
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
} // namespace d3dUtil
