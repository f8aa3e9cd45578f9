#pragma once

// Direct3D 12 backend only, through DeviceObjects.h: the objects its steps
// (DeviceObjects.win32.cpp) make checked calls on. The types are only named here, so the shared
// sequences compile without the Direct3D headers.

#include "Renderer/RenderContext.h"

#include <cstdint>

struct IDXGIFactory4;
struct IDXGISwapChain;
struct ID3D12Fence;
struct ID3D12Resource;
struct ID3D12CommandQueue;
struct ID3D12CommandAllocator;
struct ID3D12DescriptorHeap;
struct ID3D12PipelineState;
struct ID3D12RootSignature;
struct ID3D10Blob;
struct ImGuiContext;
class OverlayRenderer;
struct D3D12_CPU_DESCRIPTOR_HANDLE;
struct D3D12_GRAPHICS_PIPELINE_STATE_DESC;

// The shared device, command list and window record (RenderContext.h), and the manager's fence
// and back-buffer counters, are reached through references of the same names, so each call reads
// (and reports) as the plain call it is.
struct DeviceRecord
{
    DeviceRecord(uint64_t& currentFence, int32_t& currentBackBuffer)
        : m_CurrentFence(currentFence), m_CurrentBackBuffer(currentBackBuffer)
    {
    }

    static constexpr int SwapChainBufferCount = RenderContext::SwapChainBufferCount;

    ID3D12Device*& m_Device = RenderContext::m_Device;
    ID3D12GraphicsCommandList*& m_CommandList = RenderContext::m_CommandList;
    WindowInformation*& m_WindowInformationPtr = RenderContext::m_WindowInformationPtr;
    uint64_t& m_CurrentFence;
    int32_t& m_CurrentBackBuffer;

    IDXGIFactory4* m_Factory = nullptr;
    ID3D12Fence* m_Fence = nullptr;
    IDXGISwapChain* m_SwapChain = nullptr;
    ID3D12Resource* m_SwapChainBuffer[SwapChainBufferCount] = {};
    ID3D12Resource* m_DepthStencilBuffer = nullptr;
    ID3D12CommandQueue* m_CommandQueue = nullptr;
    ID3D12CommandAllocator* m_DirectCmdListAlloc = nullptr;
    uint32_t m_RtvDescriptorSize = 0;
    ID3D12DescriptorHeap* m_RtvHeap = nullptr;
    ID3D12DescriptorHeap* m_DsvHeap = nullptr;
    ID3D10Blob* m_VsByteCode = nullptr; // ID3DBlob
    ID3D10Blob* m_PsByteCode = nullptr;
    ID3D12PipelineState* m_PSO = nullptr;
    ID3D12RootSignature* m_RootSignature = nullptr;
    ID3D12DescriptorHeap* m_CbvHeap = nullptr;
    // Live reload: the recompiled shaders and their pipeline until swapped in or discarded.
    ID3D10Blob* m_NewVsByteCode = nullptr;
    ID3D10Blob* m_NewPsByteCode = nullptr;
    ID3D12PipelineState* m_NewPSO = nullptr;
    // The overlay: Dear ImGui's context and what draws its frames (pipeline, font atlas, buffers).
    ImGuiContext* m_OverlayContext = nullptr;
    OverlayRenderer* m_OverlayRenderer = nullptr;

    // What the steps share (DeviceObjects.win32.cpp).
    ID3D12Resource* GetCurrentBackBuffer() const { return m_SwapChainBuffer[m_CurrentBackBuffer]; }
    D3D12_CPU_DESCRIPTOR_HANDLE GetCurrentBackBufferView() const;
    D3D12_CPU_DESCRIPTOR_HANDLE GetDepthStencilView() const;
    // Start-up, in the order Create runs them.
    void EnableDebugLayer();
    void CreateFactoryAndDevice();
    void CreateCommandObjects();
    void CreateSwapChain();
    void CreateRtvAndDsvDescriptorHeaps();
    void CloseAndExecuteCommandList();
    // The one pipeline description, over the given shaders.
    D3D12_GRAPHICS_PIPELINE_STATE_DESC PipelineDesc(ID3D10Blob* vertexShader, ID3D10Blob* pixelShader) const;
    void DiscardReplacement();
    void ReleaseOverlay();
    void Release();
};
