#include "Managers/DirectXWindowManager.h"

#include "DirectXFiles/d3dUtil.h"
#include "Managers/DeviceObjects.headless.h"
#include "Managers/WindowInformation.h"
#include "Platform/Platform.h"

// Headless backend: no window and no GPU. Each step keeps the bookkeeping of what the Direct3D 12
// backend would have made or recorded (DeviceObjects.headless.h).

namespace
{
// Stand-ins for the handles and the device: non-null, unique, never dereferenced.
char FakeWindow;
char FakeDevice;
char FakeCommandList;
} // namespace

bool DirectXWindowManager::OpenMainWindow()
{
    WindowInformation& window = *m_WindowInformationPtr;
    window.hwnd = &FakeWindow;
    Platform::ShowWindow(window.hwnd, true);
    // What the first size message of a shown window does.
    window.SetSize(window.width, window.height);
    return true;
}

void DirectXWindowManager::CreateDeviceObjects()
{
    if (m_Gpu == nullptr)
        m_Gpu = new DeviceObjects();
    m_Device = reinterpret_cast<ID3D12Device*>(&FakeDevice);
    m_CommandList = reinterpret_cast<ID3D12GraphicsCommandList*>(&FakeCommandList);
    m_Gpu->commandAllocatorCreated = true;
    m_Gpu->swapChainCreated = true;
    m_Gpu->steps.push_back("CreateDeviceObjects");
}

bool DirectXWindowManager::HasSwapChain() const
{
    return m_Gpu != nullptr && m_Gpu->swapChainCreated;
}

bool DirectXWindowManager::HasCommandAllocator() const
{
    return m_Gpu != nullptr && m_Gpu->commandAllocatorCreated;
}

bool DirectXWindowManager::HasBackBuffers() const
{
    return m_Gpu != nullptr && m_Gpu->bufferWidth != 0;
}

bool DirectXWindowManager::HasCbvHeap() const
{
    return m_Gpu != nullptr && m_Gpu->cbvHeapDescriptors != 0;
}

void DirectXWindowManager::OpenCommandList()
{
    m_Gpu->commandListOpen = true;
    m_Gpu->steps.push_back("OpenCommandList");
}

void DirectXWindowManager::SubmitCommandList()
{
    m_Gpu->commandListOpen = false;
    ++m_Gpu->submissions;
    m_Gpu->steps.push_back("SubmitCommandList");
}

void DirectXWindowManager::RecreateSizeDependentBuffers()
{
    m_Gpu->bufferWidth = m_WindowInformationPtr->width;
    m_Gpu->bufferHeight = m_WindowInformationPtr->height;
    m_Gpu->steps.push_back("RecreateSizeDependentBuffers");
}

void DirectXWindowManager::SignalAndWait()
{
    if (m_Gpu == nullptr)
        return;
    m_Gpu->completedFence = m_CurrentFence;
    m_Gpu->steps.push_back("SignalAndWait");
}

void DirectXWindowManager::CreateCbvHeap(uint32_t descriptorCount)
{
    m_Gpu->cbvHeapDescriptors = descriptorCount;
    m_Gpu->steps.push_back("CreateCbvHeap");
}

void DirectXWindowManager::BuildRootSig()
{
    m_Gpu->rootSignatureCreated = true;
    m_Gpu->steps.push_back("BuildRootSig");
}

void DirectXWindowManager::CompileShadersAndLayout()
{
    m_Gpu->shadersCompiled = true;
    m_Gpu->steps.push_back("CompileShadersAndLayout");
}

void DirectXWindowManager::BuildPipelineState()
{
    m_Gpu->pipelineStateCreated = true;
    m_Gpu->pipeline = ++m_Gpu->pipelinesBuilt;
    m_Gpu->steps.push_back("BuildPipelineState");
}

void DirectXWindowManager::BeginFrame()
{
    m_Gpu->steps.clear();
    m_Gpu->draws.clear();
    m_Gpu->commandListOpen = true;
    m_Gpu->steps.push_back("BeginFrame");
}

void DirectXWindowManager::BindPipeline()
{
    m_Gpu->boundPipeline = m_Gpu->pipeline;
    m_Gpu->steps.push_back("BindPipeline");
}

void DirectXWindowManager::DrawItem(const RenderItem& item, uint64_t constantsAddress)
{
    m_Gpu->draws.push_back(DeviceObjects::DrawCall{constantsAddress, item.Geometry, item.IndexCount,
                                                   item.StartIndexLocation, item.BaseVertexLocation,
                                                   item.PrimitiveTopology, m_Gpu->boundPipeline});
    m_Gpu->steps.push_back("DrawItem");
}

void DirectXWindowManager::EndFrame()
{
    m_Gpu->commandListOpen = false;
    ++m_Gpu->submissions;
    ++m_Gpu->presents;
    m_Gpu->steps.push_back("EndFrame");
}

void DirectXWindowManager::ReleaseDeviceObjects()
{
    delete m_Gpu;
    m_Gpu = nullptr;
    m_CommandList = nullptr;
    m_Device = nullptr;
}

bool DirectXWindowManager::CompileReplacementShaders(std::string& reason)
{
    m_Gpu->steps.push_back("CompileReplacementShaders");
    if (!m_Gpu->compileFails)
        return true;
    // E_FAIL, what the compiler returns for an error in the source.
    reason = m_Gpu->compilerOutput.empty() ? d3dUtil::FailedCallLines("D3DCompileFromFile", static_cast<int32_t>(0x80004005))
                                           : d3dUtil::MessageLines(m_Gpu->compilerOutput);
    return false;
}

bool DirectXWindowManager::BuildReplacementPipeline(std::string& reason)
{
    m_Gpu->steps.push_back("BuildReplacementPipeline");
    if (m_Gpu->pipelineFails)
    {
        // E_INVALIDARG, what a shader that does not match the root signature or layout gives.
        reason = d3dUtil::FailedCallLines("CreateGraphicsPipelineState", static_cast<int32_t>(0x80070057));
        return false;
    }
    m_Gpu->replacementPipeline = ++m_Gpu->pipelinesBuilt;
    return true;
}

void DirectXWindowManager::SwapInReplacementPipeline()
{
    m_Gpu->pipeline = m_Gpu->replacementPipeline;
    m_Gpu->replacementPipeline = 0;
    ++m_Gpu->pipelinesReleased;
    m_Gpu->steps.push_back("SwapInReplacementPipeline");
}

void DirectXWindowManager::DiscardReplacementPipeline()
{
    m_Gpu->replacementPipeline = 0;
    m_Gpu->steps.push_back("DiscardReplacementPipeline");
}
