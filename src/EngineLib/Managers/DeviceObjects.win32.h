#pragma once

// Direct3D 12 backend only (headless builds use DeviceObjects.headless.h).

#include "DirectXFiles/d3dUtil.win32.h"
#include "Managers/DirectXWindowManager.h"

#include <cstdint>
#include <string>
#include <vector>

struct RenderItem;
struct WindowInformation;

// The Direct3D 12 objects of the window manager and the steps that make checked calls on them.
// The manager's class-wide device, command list and window record, and its fence and back-buffer
// counters, are reached through references of the same names, so each call reads (and reports)
// as the plain call it is.
struct DeviceObjects
{
    DeviceObjects(uint64_t& currentFence, int32_t& currentBackBuffer)
        : m_CurrentFence(currentFence), m_CurrentBackBuffer(currentBackBuffer)
    {
    }
    ~DeviceObjects() { Release(); }
    DeviceObjects(const DeviceObjects&) = delete;
    DeviceObjects& operator=(const DeviceObjects&) = delete;

    static constexpr int SwapChainBufferCount = DirectXWindowManager::SwapChainBufferCount;

    ID3D12Device*& m_Device = DirectXWindowManager::m_Device;
    ID3D12GraphicsCommandList*& m_CommandList = DirectXWindowManager::m_CommandList;
    WindowInformation*& m_WindowInformationPtr = DirectXWindowManager::m_WindowInformationPtr;
    uint64_t& m_CurrentFence;
    int32_t& m_CurrentBackBuffer;

    IDXGIFactory4* m_Factory = nullptr;
    ID3D12Fence* m_Fence = nullptr;
    IDXGISwapChain* m_SwapChain = nullptr;
    ID3D12Resource* m_SwapChainBuffer[SwapChainBufferCount] = {};
    ID3D12Resource* m_DepthStencilBuffer = nullptr;
    ID3D12CommandQueue* m_CommandQueue = nullptr;
    ID3D12CommandAllocator* m_DirectCmdListAlloc = nullptr;
    UINT m_RtvDescriptorSize = 0;
    ID3D12DescriptorHeap* m_RtvHeap = nullptr;
    ID3D12DescriptorHeap* m_DsvHeap = nullptr;
    DXGI_FORMAT m_BackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
    DXGI_FORMAT m_DepthStencilFormat = DXGI_FORMAT_D24_UNORM_S8_UINT;
    ID3DBlob* m_VsByteCode = nullptr;
    ID3DBlob* m_PsByteCode = nullptr;
    std::vector<D3D12_INPUT_ELEMENT_DESC> m_InputLayout;
    ID3D12PipelineState* m_PSO = nullptr;
    ID3D12RootSignature* m_RootSignature = nullptr;
    ID3D12DescriptorHeap* m_CbvHeap = nullptr;
    // Live reload: the recompiled shaders and their pipeline until swapped in or discarded.
    ID3DBlob* m_NewVsByteCode = nullptr;
    ID3DBlob* m_NewPsByteCode = nullptr;
    ID3D12PipelineState* m_NewPSO = nullptr;

    ID3D12Resource* GetCurrentBackBuffer() const { return m_SwapChainBuffer[m_CurrentBackBuffer]; }
    D3D12_CPU_DESCRIPTOR_HANDLE GetCurrentBackBufferView() const;
    D3D12_CPU_DESCRIPTOR_HANDLE GetDepthStencilView() const;

    // Start-up, in the order the manager runs them.
    void EnableDebugLayer();
    void CreateFactoryAndDevice();
    void CreateCommandObjects();
    void CreateSwapChain();
    void CreateRtvAndDsvDescriptorHeaps();

    void ResetCommandList() { CHECK_D3D(m_CommandList->Reset(m_DirectCmdListAlloc, nullptr)); }
    void CloseAndExecuteCommandList();
    // Back buffers, their views and the depth-stencil buffer at the window's client size; records
    // the depth buffer's first transition on the open list.
    void RecreateSizeDependentBuffers();
    void SignalAndWait();

    // The pipeline.
    void BuildCbvHeap(UINT descriptorCount);
    void BuildRootSig();
    void CompileShadersAndLayout();
    void BuildPipelineState();

    // Live reload, without throwing: false with the reason as lines.
    bool CompileReplacementShaders(std::string& reason);
    bool BuildReplacementPipeline(std::string& reason);
    void SwapInReplacementPipeline();
    void DiscardReplacement();

    // The frame: reset, targets, clears and the descriptor heap; per item, pipeline then draw;
    // back to presentable, submit, present.
    void BeginFrame(const D3D12_VIEWPORT& viewport, const D3D12_RECT& scissorRect);
    void BindPipeline();
    void DrawItem(const RenderItem& item, D3D12_GPU_VIRTUAL_ADDRESS constants);
    void EndFrame();

    // Users of an object go before it; the device goes last but the factory that made it.
    void Release();

private:
    // The one pipeline description, over the given shaders.
    D3D12_GRAPHICS_PIPELINE_STATE_DESC PipelineDesc(ID3DBlob* vertexShader, ID3DBlob* pixelShader) const;
};
