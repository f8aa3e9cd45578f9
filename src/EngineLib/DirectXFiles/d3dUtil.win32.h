#pragma once

// The utilities that need the Direct3D 12 types. Include only from *.win32.cpp files.

#include "DirectXFiles/ComStructResult.h"
#include "DirectXFiles/D3D12Headers.win32.h"
#include "DirectXFiles/d3dUtil.h"

#include <string>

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
