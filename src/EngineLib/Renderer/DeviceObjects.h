#pragma once

#include "Renderer/RenderContext.h"

#include <cstdint>
#include <string>

// The backend's own record, which DeviceObjects extends: the Direct3D 12 objects
// (DeviceObjects.win32.h) or the trace the headless steps leave for tests
// (DeviceObjects.headless.h). Neither names a Direct3D header, so the shared sequences compile
// the same on both sides.
#if defined(ZELK_ENGINE_HEADLESS)
#include "Renderer/DeviceObjects.headless.h"
#else
#include "Renderer/DeviceObjects.win32.h"
#endif

class Overlay;
struct RenderItem;

// The renderer's steps, declared once and written once per backend: DeviceObjects.win32.cpp
// (Direct3D 12 calls) or DeviceObjects.headless.cpp (bookkeeping, no GPU). The start-up, resize
// and frame sequences that call them are DirectXWindowManager's, written once.
class DeviceObjects : public DeviceRecord
{
public:
    // The manager's fence value and back-buffer index, which the steps read and the manager moves on.
    DeviceObjects(uint64_t& currentFence, int32_t& currentBackBuffer);
    // Users of an object go before it; the device goes last but the factory that made it.
    ~DeviceObjects();
    DeviceObjects(const DeviceObjects&) = delete;
    DeviceObjects& operator=(const DeviceObjects&) = delete;

    // Debug layer, factory, device, fence, command objects, swap chain, RTV and DSV heaps.
    void Create();
    bool HasSwapChain() const;
    bool HasCommandAllocator() const;
    bool HasBackBuffers() const;
    bool HasCbvHeap() const;

    void OpenCommandList();
    // Closes the list and hands it to the queue.
    void SubmitCommandList();
    // Back buffers, their views and the depth-stencil buffer at the window's size, recorded on the
    // open list.
    void RecreateSizeDependentBuffers();
    // Signals the current fence value and waits for the GPU to reach it (nothing to wait on
    // before the queue exists).
    void SignalAndWait();

    // The pipeline.
    void CreateCbvHeap(uint32_t descriptorCount);
    void BuildRootSig();
    void CompileShadersAndLayout();
    void BuildPipelineState();

    // The frame: opens the list on the current back buffer (targets, viewport, clears, descriptor
    // heap); per item, pipeline then draw; back buffer to presentable, submit, present.
    void BeginFrame(const RenderContext::ViewportRect& viewport,
                    const RenderContext::ScissorRect& scissorRect);
    void BindPipeline();
    void DrawItem(const RenderItem& item, uint64_t constantsAddress);
    // Presents after `syncInterval` vertical blanks (0: at once).
    void EndFrame(uint32_t syncInterval);

    // The on-screen overlay (Overlay.h): its context, pipeline and font atlas, made once at
    // start-up and released with the other objects; drawn over the frame's picture, before EndFrame.
    void CreateOverlay();
    void DrawOverlay(const Overlay& overlay);

    // Live reload, without throwing. Both stages compiled again as at start-up, kept aside; false
    // with the compiler's messages (or the failed call) in `reason`.
    bool CompileReplacementShaders(std::string& reason);
    // A pipeline state over the replacement shaders with the start-up root signature, input layout
    // and state; false with the failed call in `reason`.
    bool BuildReplacementPipeline(std::string& reason);
    // The replacement becomes the pipeline; the old one and its shaders are released.
    void SwapInReplacementPipeline();
    void DiscardReplacementPipeline();
};
