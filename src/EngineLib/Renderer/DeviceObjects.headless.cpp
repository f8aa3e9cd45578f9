/*
 * Runs the renderer's steps without a GPU: they set flags, counters and pipeline numbers in the
 * DeviceRecord base, and those that act on the device or frame mostly append their name to steps.
 * Create puts non-null placeholder pointers into RenderContext. BeginFrame empties steps and
 * draws, so the trace covers one frame while the counters run on. The live reload steps succeed or
 * fail as compileFails and pipelineFails say. No step checks that an earlier one has run; the
 * record shows the order as called.
 */
#include "Renderer/DeviceObjects.h"

#include "DirectXFiles/d3dUtil.h"
#include "Launch/WindowInformation.h"
#include "Renderer/RenderItem.h"

// Headless backend: each step keeps the bookkeeping of what the Direct3D 12 backend would have
// made or recorded (DeviceObjects.headless.h), and no GPU call.

namespace
{
// Stand-ins for the device and the command list: non-null, unique, never dereferenced.
char FakeDevice;
char FakeCommandList;
} // namespace

DeviceObjects::DeviceObjects(uint64_t& currentFence, int32_t&) : DeviceRecord(currentFence)
{
}

// The RenderContext pointers are static and outlive this object, so without this they would still
// look like a live device.
DeviceObjects::~DeviceObjects()
{
    RenderContext::m_CommandList = nullptr;
    RenderContext::m_Device = nullptr;
}

void DeviceObjects::Create()
{
    RenderContext::m_Device = reinterpret_cast<ID3D12Device*>(&FakeDevice);
    RenderContext::m_CommandList = reinterpret_cast<ID3D12GraphicsCommandList*>(&FakeCommandList);
    commandAllocatorCreated = true;
    swapChainCreated = true;
    steps.push_back("CreateDeviceObjects");
}

bool DeviceObjects::HasSwapChain() const
{
    return swapChainCreated;
}

bool DeviceObjects::HasCommandAllocator() const
{
    return commandAllocatorCreated;
}

bool DeviceObjects::HasBackBuffers() const
{
    // Both sizes are written together, so the width alone answers; a window of width 0 leaves this
    // false.
    return bufferWidth != 0;
}

bool DeviceObjects::HasCbvHeap() const
{
    return cbvHeapDescriptors != 0;
}

void DeviceObjects::OpenCommandList()
{
    commandListOpen = true;
    steps.push_back("OpenCommandList");
}

void DeviceObjects::SubmitCommandList()
{
    commandListOpen = false;
    ++submissions;
    steps.push_back("SubmitCommandList");
}

void DeviceObjects::RecreateSizeDependentBuffers()
{
    bufferWidth = RenderContext::m_WindowInformationPtr->width;
    bufferHeight = RenderContext::m_WindowInformationPtr->height;
    steps.push_back("RecreateSizeDependentBuffers");
}

void DeviceObjects::SignalAndWait()
{
    // No work is pending here, so the fence counts as reached at once: with m_CurrentFence at 3,
    // completedFence becomes 3.
    completedFence = m_CurrentFence;
    steps.push_back("SignalAndWait");
}

void DeviceObjects::CreateCbvHeap(uint32_t descriptorCount)
{
    cbvHeapDescriptors = descriptorCount;
    steps.push_back("CreateCbvHeap");
}

void DeviceObjects::BuildRootSig()
{
    rootSignatureCreated = true;
    steps.push_back("BuildRootSig");
}

void DeviceObjects::CompileShadersAndLayout()
{
    shadersCompiled = true;
    steps.push_back("CompileShadersAndLayout");
}

void DeviceObjects::BuildPipelineState()
{
    pipelineStateCreated = true;
    // Incremented first, so the start-up pipeline gets 1 and 0 stays free to mean none.
    pipeline = ++pipelinesBuilt;
    steps.push_back("BuildPipelineState");
}

void DeviceObjects::BeginFrame(const RenderContext::ViewportRect&, const RenderContext::ScissorRect&)
{
    // Cleared before the step is logged, so BeginFrame is the first entry of its own frame.
    steps.clear();
    draws.clear();
    commandListOpen = true;
    steps.push_back("BeginFrame");
}

void DeviceObjects::BindPipeline()
{
    boundPipeline = pipeline;
    steps.push_back("BindPipeline");
}

void DeviceObjects::DrawItem(const RenderItem& item, uint64_t constantsAddress)
{
    // The draw keeps the number from the last BindPipeline, not the current pipeline, so a swap
    // without a new bind shows up in the trace.
    draws.push_back(DrawCall{constantsAddress, item.Geometry, item.IndexCount, item.StartIndexLocation,
                             item.BaseVertexLocation, item.PrimitiveTopology, boundPipeline});
    steps.push_back("DrawItem");
}

void DeviceObjects::EndFrame(uint32_t syncInterval)
{
    lastSyncInterval = syncInterval;
    commandListOpen = false;
    ++submissions;
    ++presents;
    steps.push_back("EndFrame");
}

void DeviceObjects::CreateOverlay()
{
    overlayCreated = true;
}

void DeviceObjects::DrawOverlay(const Overlay&)
{
    steps.push_back("DrawOverlay");
}

bool DeviceObjects::CompileReplacementShaders(std::string& reason)
{
    steps.push_back("CompileReplacementShaders");
    if (!compileFails)
        return true;
    // E_FAIL, what the compiler returns for an error in the source.
    reason = compilerOutput.empty() ? d3dUtil::FailedCallLines("D3DCompileFromFile", static_cast<int32_t>(0x80004005))
                                    : d3dUtil::MessageLines(compilerOutput);
    return false;
}

bool DeviceObjects::BuildReplacementPipeline(std::string& reason)
{
    steps.push_back("BuildReplacementPipeline");
    if (pipelineFails)
    {
        // E_INVALIDARG, what a shader that does not match the root signature or layout gives.
        reason = d3dUtil::FailedCallLines("CreateGraphicsPipelineState", static_cast<int32_t>(0x80070057));
        return false;
    }
    // A failed build returns above and uses up no number.
    replacementPipeline = ++pipelinesBuilt;
    return true;
}

void DeviceObjects::SwapInReplacementPipeline()
{
    // With pipeline 1 in use and replacement 2 built, this leaves pipeline at 2 and
    // replacementPipeline at 0; boundPipeline stays 1 until the next BindPipeline.
    pipeline = replacementPipeline;
    replacementPipeline = 0;
    ++pipelinesReleased;
    steps.push_back("SwapInReplacementPipeline");
}

void DeviceObjects::DiscardReplacementPipeline()
{
    replacementPipeline = 0;
    steps.push_back("DiscardReplacementPipeline");
}
