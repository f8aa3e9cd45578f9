/*
 * Collects one draw-list entry per mesh part of each entity's mesh renderer, then records the
 * grouped entries as instanced draws. File changes are handled apart from drawing: WatchFiles
 * calls the reload functions, which for textures swap only the CPU copy and set uploadPending, and
 * the next Draw that gets past its early return sends it to the GPU. The shader is the exception,
 * as its pipelines are rebuilt directly during the check. The lists and tables name records by id,
 * and GPU ids are looked up only while recording.
 */
#include "MeshRendering/MeshRenderer.h"

#include "Assets/ImageLoader.h"
#include "Assets/MeshLoader.h"
#include "Components/ComponentStore.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/Transform.h"
#include "MeshRendering/MeshDevice.h"
#include "MeshRendering/MeshRendererComponent.h"
#include "Platform/Platform.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <utility>

// The frame: drawing, uploading, watching the files and reloading them, releasing the device.

namespace
{
constexpr char ShaderReloaded[] = "[SHADER] lit.hlsl reloaded.\n";
// Both headings end in a line break because the compiler's reason, or ShaderFileMissing in its
// place, is appended as the next line.
constexpr char ShaderNotReloaded[] = "[SHADER] lit.hlsl not reloaded; still drawing with the last good shader:\n";
constexpr char ShaderNotBuilt[] = "[SHADER] lit.hlsl does not compile; meshes are not drawn until it does:\n";
constexpr char ShaderFileMissing[] = "lit.hlsl cannot be found in the working directory.\n";
} // namespace

size_t MeshRenderer::Draw(const glm::mat4& viewProjection, int backBuffer)
{
    // Cleared before any early return, so a frame that draws nothing doesn't keep the last frame's
    // counts and batches.
    m_DrawnInstances = 0;
    m_DrawList.Clear();
    // Keys name the records, not their GPU objects: collecting needs no device.
    ComponentStore::GetInstance().ForEach<MeshRendererComponent>(
        [this](Entity& entity, MeshRendererComponent& renderer) {
            const Mesh* mesh = FindMesh(renderer.mesh);
            if (mesh == nullptr)
                return;
            const Material* own = FindMaterial(renderer.material);
            const glm::mat4& world = entity.transform->m_TransformMatrix;
            for (const Part& part : mesh->parts)
            {
                // The entity's material, when found, replaces those of all parts. If neither is
                // found the part is drawn white and untextured.
                const Material* material = own != nullptr ? own : FindMaterial(part.material);
                const glm::vec4 base = material != nullptr ? material->baseColor : glm::vec4(1.0f);
                const uint32_t texture = material != nullptr ? material->texture : 0;
                // Colour travels with the instance and isn't in the key, so tints don't split a
                // batch: three entities sharing a two-part mesh add six instances but make two
                // batches, if each part has one texture.
                m_DrawList.Add(DrawList::Key{renderer.mesh.value, part.firstIndex, part.indexCount, texture}, world,
                               base * renderer.color);
            }
        });
    // The count is tested first, so an empty scene never creates the device. With a failed shader
    // the pending uploads also wait, since UploadPending is not reached.
    if (m_DrawList.InstanceCount() == 0 || !EnsurePipelines())
        return 0;

    FrameConstants constants;
    constants.viewProjection = glm::transpose(viewProjection);
    const float length = glm::length(m_Light.direction);
    // Dividing by a zero length would give NaNs, so a zero direction stays zero. A direction of
    // (0, -2, 0) has length 2 and becomes (0, -1, 0).
    constants.lightDirection = glm::vec4(length > 0.0f ? m_Light.direction / length : glm::vec3(0.0f), 0.0f);
    constants.lightColor = glm::vec4(m_Light.color * m_Light.intensity, 0.0f);
    constants.ambient = glm::vec4(m_Light.ambient, 0.0f);
    InstanceData* instances = m_Device->BeginFrame(constants, m_DrawList.InstanceCount(), backBuffer);
    // After BeginFrame, which releases the last frame's staging buffers: this frame's copies read theirs.
    UploadPending();
    size_t draws = 0;
    for (const DrawBatch& batch : m_DrawList.Build(instances))
    {
        // A copy, because the list's own batches keep record ids in gpuMesh and gpuTexture; only
        // the copy gets the device's ids.
        DrawBatch gpu = batch;
        const Mesh* mesh = FindMesh(MeshId{batch.gpuMesh});
        const Texture* texture = m_Textures.Find(batch.gpuTexture);
        gpu.gpuMesh = mesh != nullptr ? mesh->gpuMesh : 0;
        gpu.gpuTexture = texture != nullptr ? texture->gpuTexture : 0;
        // Zero means the mesh has no indices or got no GPU mesh. Its instances were already
        // written to the buffer but are not counted as drawn. A zero texture doesn't stop the
        // draw.
        if (gpu.gpuMesh == 0)
            continue;
        m_Device->Draw(gpu);
        m_DrawnInstances += gpu.instanceCount;
        ++draws;
    }
    return draws;
}

// Only the first call after start or ReleaseDevice creates the device and compiles. Later calls
// just return the state, so a broken shader isn't recompiled each frame; ReloadShader is what
// leaves Failed.
bool MeshRenderer::EnsurePipelines()
{
    if (m_ShaderState == ShaderState::NotTried)
    {
        m_Device = std::make_unique<MeshDevice>();
        StartChecks();
        // Stamped before compiling, so a save made meanwhile is still picked up.
        m_ShaderFile.Start(Platform::GetFileStamp(ShaderFileName));
        std::string reason;
        if (m_ShaderFile.Stamp().exists && m_Device->BuildPipelines(reason))
        {
            m_ShaderState = ShaderState::Ready;
        }
        else
        {
            m_ShaderState = ShaderState::Failed;
            Report(std::string(ShaderNotBuilt) + (m_ShaderFile.Stamp().exists ? reason : ShaderFileMissing));
        }
    }
    return m_ShaderState == ShaderState::Ready;
}

// Runs before Draw looks up GPU ids, so a mesh or texture loaded since the last frame can be drawn
// in this one.
void MeshRenderer::UploadPending()
{
    m_Textures.ForEach([this](uint32_t, Texture& texture) {
        if (!texture.uploadPending)
            return;
        if (texture.gpuTexture != 0)
            m_Device->ReplaceTexture(texture.gpuTexture, texture.image);
        else
            texture.gpuTexture = m_Device->CreateTexture(texture.image);
        if (texture.gpuTexture == 0)
        {
            // Kept, and tried again each frame: a slot may come free.
            if (!texture.slotReported)
                Report("[ASSET] " + texture.name + ": no texture slot left (" +
                       std::to_string(m_Device->TextureCapacity()) +
                       " textures at once); it draws without its texture until one comes free.\n");
            texture.slotReported = true;
            return;
        }
        // The pixels are dropped only after the upload succeeded; a texture without a slot needs
        // them for its next try.
        texture.image = ImageData();
        texture.uploadPending = false;
    });
    m_Meshes.ForEach([this](uint32_t, Mesh& mesh) {
        if (!mesh.uploadPending)
            return;
        // Unlike a texture, a mesh is not replaced in place: it gets a new GPU id. Draw reads the
        // id from the record each frame, so nothing else has to be updated.
        if (mesh.gpuMesh != 0)
            m_Device->ReleaseMesh(mesh.gpuMesh);
        mesh.gpuMesh = mesh.data.indices.empty() ? 0 : m_Device->CreateMesh(mesh.data);
        mesh.data = MeshData();
        mesh.uploadPending = false;
    });
}

void MeshRenderer::StartChecks()
{
    // A schedule already running is left alone, so a repeated call doesn't put off the next check.
    if (!m_Checks.IsRunning())
        m_Checks.Start(Platform::QueryPerformanceCounter(), Platform::QueryPerformanceFrequency());
}

void MeshRenderer::WatchFiles()
{
    // The frame was waited for: what was let go before it can be released.
    if (m_Device != nullptr)
        m_Device->ReleaseRetired();
    if (!m_Checks.Due(Platform::QueryPerformanceCounter()))
        return;
    // Before the first attempt to draw there is no device, which ReloadShader uses without a test,
    // and no starting stamp to compare with.
    if (m_ShaderState != ShaderState::NotTried)
        m_ShaderFile.Check(Platform::GetFileStamp(ShaderFileName),
                           [this](bool exists) { return ReloadShader(exists); });
    // A reload may add textures and materials, never meshes.
    m_Meshes.ForEach([this](uint32_t id, Mesh& mesh) {
        if (mesh.path.empty())
            return;
        mesh.file.Check(Platform::GetFileStamp(mesh.path),
                        [this, id](bool exists) { return ReloadModel(MeshId{id}, exists); });
    });
    m_Textures.ForEach([this](uint32_t, Texture& texture) {
        if (texture.path.empty())
            return;
        // Holding the reference is fine here because ReloadTexture changes only this record and
        // adds none to the table.
        texture.file.Check(Platform::GetFileStamp(texture.path),
                           [this, &texture](bool exists) { return ReloadTexture(texture, exists); });
    });
}

FileWatch::Outcome MeshRenderer::ReloadShader(bool exists)
{
    // Chosen from the state before the attempt: a failure leaves that state as it was, so either
    // the last good shader goes on drawing or still nothing is drawn.
    const char* heading = m_ShaderState == ShaderState::Ready ? ShaderNotReloaded : ShaderNotBuilt;
    if (!exists)
    {
        Report(std::string(heading) + ShaderFileMissing);
        return FileWatch::Outcome::Handled;
    }
    if (!Platform::IsFileReadable(ShaderFileName))
        return FileWatch::Outcome::Unreadable;
    // The frame was waited for: the old pipelines can go.
    std::string reason;
    if (!m_Device->BuildPipelines(reason))
    {
        // The compiler opens the file again, and may have met a holder that came after the check.
        if (!Platform::IsFileReadable(ShaderFileName))
            return FileWatch::Outcome::Unreadable;
        Report(std::string(heading) + reason);
        return FileWatch::Outcome::Handled;
    }
    m_ShaderState = ShaderState::Ready;
    ENGINE_LOG_OUT(LogLevel::Info, ShaderReloaded);
    return FileWatch::Outcome::Handled;
}

FileWatch::Outcome MeshRenderer::ReloadModel(MeshId id, bool exists)
{
    // The id must name a live mesh, as WatchFiles ensures by passing ids from its walk over the
    // table.
    const std::string path = FindMesh(id)->path;
    std::string error = path + ": the file is gone";
    if (exists)
    {
        if (!Platform::IsFileReadable(path))
            return FileWatch::Outcome::Unreadable;
        // Loaded into a local first, so a file that fails to parse leaves the mesh as it was.
        MeshData data;
        if (Assets::LoadMesh(path, data, error))
        {
            TakeModel(id, std::move(data));
            ENGINE_LOG_OUT(LogLevel::Info, "[ASSET] " + path + " reloaded.\n");
            return FileWatch::Outcome::Handled;
        }
        // Loading opens the file after the first check, so a failure may come from another program
        // holding it; that is not reported as a broken model.
        if (!Platform::IsFileReadable(path))
            return FileWatch::Outcome::Unreadable;
    }
    Report("[ASSET] " + error + " (kept the last good one)\n");
    return FileWatch::Outcome::Handled;
}

FileWatch::Outcome MeshRenderer::ReloadTexture(Texture& texture, bool exists)
{
    std::string error = texture.path + ": the file is gone";
    if (exists)
    {
        if (!Platform::IsFileReadable(texture.path))
            return FileWatch::Outcome::Unreadable;
        ImageData image;
        if (Assets::LoadImageFile(texture.path, image, error))
        {
            texture.image = std::move(image);
            // The old GPU texture stays in use until UploadPending replaces it. A second save
            // before then simply overwrites the waiting image.
            texture.uploadPending = true;
            ENGINE_LOG_OUT(LogLevel::Info, "[ASSET] " + texture.path + " reloaded.\n");
            return FileWatch::Outcome::Handled;
        }
        if (!Platform::IsFileReadable(texture.path))
            return FileWatch::Outcome::Unreadable;
    }
    Report("[ASSET] " + error + " (kept the last good one)\n");
    return FileWatch::Outcome::Handled;
}

// Returns to the state before the first draw, so a later Draw with something to show builds a new
// device. The light is not touched. The records go with the device because their GPU ids mean
// nothing to another one.
void MeshRenderer::ReleaseDevice()
{
    // The device's destructor releases what it still holds.
    m_Device.reset();
    m_ShaderState = ShaderState::NotTried;
    m_Checks.Stop();
    m_Meshes.Clear();
    m_Materials.Clear();
    m_Textures.Clear();
    for (MeshId& id : m_BuiltIn)
        id = MeshId{};
    m_DrawList.Clear();
    m_DrawnInstances = 0;
}
