#pragma once

// Headless backend only, through DeviceObjects.h: the record that stands where the Direct3D 12
// backend keeps its device objects (DeviceObjects.win32.h). No GPU call is made; each step
// (DeviceObjects.headless.cpp) leaves a trace here, so tests can follow the sequences the manager
// runs (DirectXWindowManager.cpp) step by step.

#include <cstdint>
#include <string>
#include <vector>

struct MeshBuffers;

struct DeviceRecord
{
    explicit DeviceRecord(uint64_t& currentFence) : m_CurrentFence(currentFence) {}

    // One draw of the current frame, as the Direct3D backend would record it.
    struct DrawCall
    {
        uint64_t constantsAddress;
        const MeshBuffers* geometry;
        uint32_t indexCount;
        uint32_t startIndexLocation;
        int32_t baseVertexLocation;
        int32_t primitiveTopology;
        uint32_t pipeline; // the pipeline bound for it (see below)
    };

    bool swapChainCreated = false;
    bool commandAllocatorCreated = false;
    uint32_t cbvHeapDescriptors = 0; // 0: no heap
    bool rootSignatureCreated = false;
    bool shadersCompiled = false;
    bool pipelineStateCreated = false;
    // Size of the back buffers and the depth buffer; 0 until the first non-empty resize.
    uint16_t bufferWidth = 0;
    uint16_t bufferHeight = 0;
    bool commandListOpen = false;
    uint64_t completedFence = 0;
    uint32_t submissions = 0;
    uint32_t presents = 0;
    uint32_t lastSyncInterval = 0;

    // Pipelines are numbered: 1 is the start-up one, each replacement built takes the next number.
    uint32_t pipeline = 0;
    uint32_t boundPipeline = 0;
    uint32_t replacementPipeline = 0; // built, not swapped in yet; 0 if none
    uint32_t pipelinesBuilt = 0;
    uint32_t pipelinesReleased = 0;
    // What the next live recompile and pipeline creation give; tests set them. A failed compile
    // reports compilerOutput, the raw text of the compiler's message blob.
    bool compileFails = false;
    std::string compilerOutput;
    bool pipelineFails = false;
    bool overlayCreated = false;

    // The backend steps since the current frame began (since start-up before the first frame),
    // by name, and the draws of the current frame. Cleared at each frame's start, so they stay
    // small however long the program runs.
    std::vector<const char*> steps;
    std::vector<DrawCall> draws;

    uint64_t& m_CurrentFence;
};
