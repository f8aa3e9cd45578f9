#include "MeshRendering/MeshRenderer.h"

#include "Assets/ImageLoader.h"
#include "Assets/MeshLoader.h"
#include "Components/ComponentStore.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "Core/Transform.h"
#include "MeshRendering/BuiltInMeshes.h"
#include "MeshRendering/MeshDevice.h"
#include "MeshRendering/MeshRendererComponent.h"
#include "Platform/Platform.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <utility>

namespace
{
constexpr char ShaderReloaded[] = "[SHADER] lit.hlsl reloaded.\n";
constexpr char ShaderNotReloaded[] = "[SHADER] lit.hlsl not reloaded; still drawing with the last good shader:\n";
constexpr char ShaderNotBuilt[] = "[SHADER] lit.hlsl does not compile; meshes are not drawn until it does:\n";
constexpr char ShaderFileMissing[] = "lit.hlsl cannot be found in the working directory.\n";

// The engine's own built-in meshes come first in every table: type order.
int BuiltInIndex(GeometryType type)
{
    const int index = static_cast<int>(type);
    return index >= 0 && index < 3 ? index : 0;
}
} // namespace

MeshRenderer& MeshRenderer::Get()
{
    static MeshRenderer instance;
    return instance;
}

MeshRenderer::MeshRenderer() = default;

MeshRenderer::~MeshRenderer()
{
    ReleaseDevice();
}

MeshRenderer::Mesh* MeshRenderer::FindMesh(MeshId id)
{
    return id.value != 0 && id.value <= m_Meshes.size() ? &m_Meshes[id.value - 1] : nullptr;
}

MeshRenderer::Material* MeshRenderer::FindMaterial(MaterialId id)
{
    return id.value != 0 && id.value <= m_Materials.size() ? &m_Materials[id.value - 1] : nullptr;
}

void MeshRenderer::Report(const std::string& line) const
{
    ENGINE_LOG_ERR(LogLevel::Error, line);
}

MeshId MeshRenderer::BuiltInMesh(GeometryType type)
{
    MeshId& id = m_BuiltIn[BuiltInIndex(type)];
    if (!id)
    {
        m_Meshes.emplace_back();
        id = MeshId{static_cast<uint32_t>(m_Meshes.size())};
        TakeModel(m_Meshes.back(), BuiltInMeshData(type));
    }
    return id;
}

MeshId MeshRenderer::LoadModel(const std::string& path)
{
    for (size_t i = 0; i < m_Meshes.size(); ++i)
    {
        if (m_Meshes[i].path == path)
            return MeshId{static_cast<uint32_t>(i + 1)};
    }
    m_Meshes.emplace_back();
    const MeshId id{static_cast<uint32_t>(m_Meshes.size())};
    Mesh& mesh = m_Meshes.back();
    mesh.path = path;
    StartChecks();
    // Stamped before reading, so a save made meanwhile is still picked up.
    mesh.file.Start(Platform::GetFileStamp(path));
    MeshData data;
    std::string error;
    if (Assets::LoadMesh(path, data, error))
        TakeModel(*FindMesh(id), std::move(data));
    else
        Report("[ASSET] " + error + "\n");
    return id;
}

MaterialId MeshRenderer::CreateMaterial(const MaterialDesc& desc)
{
    Material material;
    material.baseColor = desc.baseColor;
    if (!desc.baseColorTexture.empty())
        material.texture = TextureFromFile(std::string(desc.baseColorTexture));
    m_Materials.push_back(material);
    return MaterialId{static_cast<uint32_t>(m_Materials.size())};
}

void MeshRenderer::SetMaterialColor(MaterialId id, const glm::vec4& baseColor)
{
    if (Material* material = FindMaterial(id))
        material->baseColor = baseColor;
}

uint32_t MeshRenderer::TextureFromFile(const std::string& path)
{
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        if (!m_Textures[i].path.empty() && m_Textures[i].path == path)
            return static_cast<uint32_t>(i + 1);
    }
    m_Textures.emplace_back();
    Texture& texture = m_Textures.back();
    texture.path = path;
    StartChecks();
    texture.file.Start(Platform::GetFileStamp(path));
    std::string error;
    if (Assets::LoadImageFile(path, texture.image, error))
        texture.uploadPending = true;
    else
        Report("[ASSET] " + error + "\n");
    return static_cast<uint32_t>(m_Textures.size());
}

uint32_t MeshRenderer::TextureFromImage(ImageData&& image)
{
    m_Textures.emplace_back();
    m_Textures.back().image = std::move(image);
    m_Textures.back().uploadPending = true;
    return static_cast<uint32_t>(m_Textures.size());
}

void MeshRenderer::TakeModel(Mesh& mesh, MeshData&& data)
{
    // Materials first: a texture file may add to m_Textures, never to m_Meshes, so `mesh` stays put.
    for (size_t i = 0; i < data.materials.size(); ++i)
    {
        const MaterialData& source = data.materials[i];
        Material material;
        material.baseColor = source.baseColor;
        if (!source.baseColorImage.empty())
        {
            ImageData image;
            std::string error;
            if (Assets::DecodeImage(source.baseColorImage.data(), source.baseColorImage.size(),
                                    mesh.path + " (image of material " + std::to_string(i) + ")", image, error))
                material.texture = TextureFromImage(std::move(image));
            else
                Report("[ASSET] " + error + "\n");
        }
        else if (!source.baseColorTexture.empty())
        {
            material.texture = TextureFromFile(source.baseColorTexture);
        }
        if (i < mesh.materials.size())
        {
            *FindMaterial(mesh.materials[i]) = material;
        }
        else
        {
            m_Materials.push_back(material);
            mesh.materials.push_back(MaterialId{static_cast<uint32_t>(m_Materials.size())});
        }
    }
    mesh.parts.clear();
    for (const MeshPart& part : data.parts)
    {
        const MaterialId material = part.material < mesh.materials.size() ? mesh.materials[part.material] : MaterialId{};
        mesh.parts.push_back(Part{part.firstIndex, part.indexCount, material});
    }
    mesh.data = std::move(data);
    mesh.uploadPending = true;
}

size_t MeshRenderer::Draw(const glm::mat4& viewProjection, int backBuffer)
{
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
                const Material* material = own != nullptr ? own : FindMaterial(part.material);
                const glm::vec4 base = material != nullptr ? material->baseColor : glm::vec4(1.0f);
                const uint32_t texture = material != nullptr ? material->texture : 0;
                m_DrawList.Add(DrawList::Key{renderer.mesh.value, part.firstIndex, part.indexCount, texture}, world,
                               base * renderer.color);
            }
        });
    if (m_DrawList.InstanceCount() == 0 || !EnsurePipelines())
        return 0;

    FrameConstants constants;
    constants.viewProjection = glm::transpose(viewProjection);
    const float length = glm::length(m_Light.direction);
    constants.lightDirection = glm::vec4(length > 0.0f ? m_Light.direction / length : glm::vec3(0.0f), 0.0f);
    constants.lightColor = glm::vec4(m_Light.color * m_Light.intensity, 0.0f);
    constants.ambient = glm::vec4(m_Light.ambient, 0.0f);
    InstanceData* instances = m_Device->BeginFrame(constants, m_DrawList.InstanceCount(), backBuffer);
    // After BeginFrame, which releases the last frame's staging buffers: this frame's copies read theirs.
    UploadPending();
    size_t draws = 0;
    for (const DrawBatch& batch : m_DrawList.Build(instances))
    {
        DrawBatch gpu = batch;
        gpu.gpuMesh = m_Meshes[batch.gpuMesh - 1].gpuMesh;
        gpu.gpuTexture = batch.gpuTexture != 0 ? m_Textures[batch.gpuTexture - 1].gpuTexture : 0;
        if (gpu.gpuMesh == 0)
            continue;
        m_Device->Draw(gpu);
        m_DrawnInstances += gpu.instanceCount;
        ++draws;
    }
    return draws;
}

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

void MeshRenderer::UploadPending()
{
    for (Texture& texture : m_Textures)
    {
        if (!texture.uploadPending)
            continue;
        if (texture.gpuTexture != 0)
            m_Device->ReleaseTexture(texture.gpuTexture);
        texture.gpuTexture = m_Device->CreateTexture(texture.image);
        texture.image = ImageData();
        texture.uploadPending = false;
    }
    for (Mesh& mesh : m_Meshes)
    {
        if (!mesh.uploadPending)
            continue;
        if (mesh.gpuMesh != 0)
            m_Device->ReleaseMesh(mesh.gpuMesh);
        mesh.gpuMesh = mesh.data.indices.empty() ? 0 : m_Device->CreateMesh(mesh.data);
        mesh.data = MeshData();
        mesh.uploadPending = false;
    }
}

void MeshRenderer::StartChecks()
{
    if (!m_Checks.IsRunning())
        m_Checks.Start(Platform::QueryPerformanceCounter(), Platform::QueryPerformanceFrequency());
}

void MeshRenderer::WatchFiles()
{
    if (!m_Checks.Due(Platform::QueryPerformanceCounter()))
        return;
    if (m_ShaderState != ShaderState::NotTried)
        m_ShaderFile.Check(Platform::GetFileStamp(ShaderFileName),
                           [this](bool exists) { return ReloadShader(exists); });
    for (size_t i = 0; i < m_Meshes.size(); ++i)
    {
        if (m_Meshes[i].path.empty())
            continue;
        const Platform::FileStamp stamp = Platform::GetFileStamp(m_Meshes[i].path);
        // By index: a reload may add textures, never meshes, but keep no reference across it anyway.
        m_Meshes[i].file.Check(stamp, [this, i](bool exists) { return ReloadModel(m_Meshes[i], exists); });
    }
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        if (m_Textures[i].path.empty())
            continue;
        const Platform::FileStamp stamp = Platform::GetFileStamp(m_Textures[i].path);
        m_Textures[i].file.Check(stamp, [this, i](bool exists) { return ReloadTexture(m_Textures[i], exists); });
    }
}

FileWatch::Outcome MeshRenderer::ReloadShader(bool exists)
{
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

FileWatch::Outcome MeshRenderer::ReloadModel(Mesh& mesh, bool exists)
{
    std::string error = mesh.path + ": the file is gone";
    if (exists)
    {
        if (!Platform::IsFileReadable(mesh.path))
            return FileWatch::Outcome::Unreadable;
        MeshData data;
        if (Assets::LoadMesh(mesh.path, data, error))
        {
            TakeModel(mesh, std::move(data));
            ENGINE_LOG_OUT(LogLevel::Info, "[ASSET] " + mesh.path + " reloaded.\n");
            return FileWatch::Outcome::Handled;
        }
        if (!Platform::IsFileReadable(mesh.path))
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

void MeshRenderer::ReleaseDevice()
{
    // The device's destructor releases what it still holds.
    m_Device.reset();
    m_ShaderState = ShaderState::NotTried;
    m_Checks.Stop();
    m_Meshes.clear();
    m_Materials.clear();
    m_Textures.clear();
    for (MeshId& id : m_BuiltIn)
        id = MeshId{};
    m_DrawList.Clear();
    m_DrawnInstances = 0;
}
