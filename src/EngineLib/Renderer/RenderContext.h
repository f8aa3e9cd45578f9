#pragma once

#include <cstdint>

// Direct3D types are only named here; their definitions stay in the Direct3D 12 backend.
struct ID3D12Device;
struct ID3D12GraphicsCommandList;
struct WindowInformation;

// What the renderer's steps, the meshes and the overlay share with the window manager: the
// device, the command list and the window record, kept here so that they need not reach up to
// the manager. DirectXWindowManager names each of them under its own, older name.
struct RenderContext
{
    static constexpr int SwapChainBufferCount = 2;
    // The renderer's shader source, read from the working directory.
    static constexpr const wchar_t* ShaderFileName = L"color.hlsl";

    static inline ID3D12Device* m_Device = nullptr;
    static inline ID3D12GraphicsCommandList* m_CommandList = nullptr;
    static inline WindowInformation* m_WindowInformationPtr = nullptr;

    // In the layout of D3D12_VIEWPORT and D3D12_RECT.
    struct ViewportRect
    {
        float TopLeftX, TopLeftY, Width, Height, MinDepth, MaxDepth;
    };
    struct ScissorRect
    {
        int32_t left, top, right, bottom;
    };
};
