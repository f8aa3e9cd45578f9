#pragma once

#include "MeshRendering/MeshRenderTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The backend's own record, which MeshDevice extends: the Direct3D 12 objects
// (MeshDevice.win32.h) or what the headless steps record for tests (MeshDevice.headless.h).
#if defined(ZELK_ENGINE_HEADLESS)
#include "MeshRendering/MeshDevice.headless.h"
#else
#include "MeshRendering/MeshDevice.win32.h"
#endif

struct MeshData;
struct ImageData;

// The mesh renderer's GPU steps, declared once and written once per backend:
// MeshDevice.win32.cpp (Direct3D 12) or MeshDevice.headless.cpp (bookkeeping, no GPU). Everything
// they are asked to do was decided by the portable MeshRenderer. Meshes and textures are named by
// numbers the device hands out (never 0).
class MeshDevice : public MeshDeviceRecord
{
public:
    MeshDevice();
    ~MeshDevice();
    MeshDevice(const MeshDevice&) = delete;
    MeshDevice& operator=(const MeshDevice&) = delete;

    // Compiles the lit shader (MeshRenderer::ShaderFileName) untextured and textured and builds
    // their pipelines. On success they replace the current ones, which the GPU must be done with; on
    // failure nothing changes and `reason` holds the compiler's message or the failed call.
    bool BuildPipelines(std::string& reason);
    bool HasPipelines() const;

    // Vertex and index buffers of the whole mesh, written once.
    uint32_t CreateMesh(const MeshData& mesh);
    // A texture with its whole mip chain; its upload is recorded on the window manager's open
    // command list. 0 when no descriptor is left for it.
    uint32_t CreateTexture(const ImageData& image);
    // Another image for that texture, in its descriptor slot; the old image is let go as a release.
    void ReplaceTexture(uint32_t texture, const ImageData& image);
    uint32_t TextureCapacity() const;
    // Let go at once, released at the next ReleaseRetired: the frames that used them may still run.
    void ReleaseMesh(uint32_t mesh);
    void ReleaseTexture(uint32_t texture);
    // The last frame was waited for: what was let go before it is released, its slots free.
    void ReleaseRetired();

    // Opens the frame's draws on the window manager's open command list: the constants, and room
    // for `instanceCount` instances in this back buffer's instance buffer, returned to be written
    // before any Draw.
    InstanceData* BeginFrame(const FrameConstants& constants, size_t instanceCount, int backBuffer);
    void Draw(const DrawBatch& batch);
};
