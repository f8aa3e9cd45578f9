/*
 * Keeps the tables of meshes, materials and textures that games refer to by id, and shares a file
 * that is asked for twice. Loading adds a record first, then reads the file and hands the data to
 * TakeModel, which fills in materials and parts and marks the mesh for upload. Textures are
 * counted: a material holds one reference to its texture, and a mesh one more to each of its
 * embedded images. Materials that came with a model belong to it and go when it is unloaded.
 */
#include "MeshRendering/MeshRenderer.h"

#include "Assets/ImageLoader.h"
#include "Assets/MeshLoader.h"
#include "Components/ComponentStore.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Log.h"
#include "MeshRendering/BuiltInMeshes.h"
#include "MeshRendering/MeshDevice.h"
#include "MeshRendering/MeshRendererComponent.h"
#include "Platform/Platform.h"

#include <utility>

// The records: loading, sharing and unloading meshes, materials and textures. Drawing and watching
// files are in MeshRendererFrame.cpp.

namespace
{
// The engine's own built-in meshes come first in every table: type order.
int BuiltInIndex(GeometryType type)
{
    // A type outside the table falls back to the box, so the index fits the arrays of three.
    const int index = static_cast<int>(type);
    return index >= 0 && index < 3 ? index : 0;
}

const char* const BuiltInNames[3] = {"the built-in box", "the built-in square pyramid",
                                     "the built-in triangular pyramid"};

// Tells an embedded image from another without keeping its bytes (FNV-1a, with the length beside).
uint64_t ContentHash(const std::vector<uint8_t>& bytes)
{
    // Two images with equal hashes are taken as the same one; their bytes are not compared.
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    // The length lands in the top 24 bits: 3 bytes flip bits 40 and 41.
    return hash ^ (static_cast<uint64_t>(bytes.size()) << 40);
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

void MeshRenderer::Report(const std::string& line) const
{
    ENGINE_LOG_ERR(LogLevel::Error, line);
}

// Builds the mesh on the first request and returns the same id from then on, until Unload clears
// the entry.
MeshId MeshRenderer::BuiltInMesh(GeometryType type)
{
    MeshId& id = m_BuiltIn[BuiltInIndex(type)];
    if (!id)
    {
        Mesh mesh;
        mesh.builtIn = BuiltInIndex(type);
        id = MeshId{m_Meshes.Add(std::move(mesh))};
        TakeModel(id, BuiltInMeshData(type));
    }
    return id;
}

// Returns the id this exact path already has, or a new one. A file that fails to load is reported
// but keeps its id with an empty mesh, so asking again returns that id without another read.
MeshId MeshRenderer::LoadModel(const std::string& path)
{
    MeshId existing;
    m_Meshes.ForEach([&](uint32_t id, const Mesh& mesh) {
        if (mesh.builtIn < 0 && mesh.path == path)
            existing = MeshId{id};
    });
    if (existing)
        return existing;
    Mesh record;
    record.path = path;
    const MeshId id{m_Meshes.Add(std::move(record))};
    StartChecks();
    // Stamped before reading, so a save made meanwhile is still picked up.
    FindMesh(id)->file.Start(Platform::GetFileStamp(path));
    MeshData data;
    std::string error;
    if (Assets::LoadMesh(path, data, error))
        TakeModel(id, std::move(data));
    else
        Report("[ASSET] " + error + "\n");
    return id;
}

// The material holds its texture reference until it is unloaded. An image that fails to load is
// reported, and the material is still made.
MaterialId MeshRenderer::CreateMaterial(const MaterialDesc& desc)
{
    Material material;
    material.baseColor = desc.baseColor;
    if (!desc.baseColorTexture.empty())
        material.texture = AcquireFileTexture(std::string(desc.baseColorTexture));
    return MaterialId{m_Materials.Add(std::move(material))};
}

// An unknown id is ignored. On a model's own material the colour lasts until TakeModel runs for
// that model again and overwrites it.
void MeshRenderer::SetMaterialColor(MaterialId id, const glm::vec4& baseColor)
{
    if (Material* material = FindMaterial(id))
        material->baseColor = baseColor;
}

MaterialId MeshRenderer::ModelMaterial(MeshId model, size_t index)
{
    const Mesh* mesh = FindMesh(model);
    return mesh != nullptr && index < mesh->materials.size() ? mesh->materials[index] : MaterialId{};
}

// Finds or loads the texture for a path and takes one reference for the caller, who gives it back
// through ReleaseTexture.
uint32_t MeshRenderer::AcquireFileTexture(const std::string& path)
{
    uint32_t found = 0;
    m_Textures.ForEach([&](uint32_t id, const Texture& texture) {
        // Embedded images have no path and are not matched here.
        if (!texture.path.empty() && texture.path == path)
            found = id;
    });
    if (found == 0)
    {
        Texture record;
        record.path = path;
        record.name = path;
        StartChecks();
        record.file.Start(Platform::GetFileStamp(path));
        std::string error;
        if (Assets::LoadImageFile(path, record.image, error))
            record.uploadPending = true;
        else
            Report("[ASSET] " + error + "\n");
        // Added even when loading failed, so later requests share the record and the error is
        // reported once.
        found = m_Textures.Add(std::move(record));
    }
    ++m_Textures.Find(found)->references;
    return found;
}

// Gives back one reference; the last one removes the record and its GPU texture. Callers pass 0
// for a material without a texture, which ends at the first test.
void MeshRenderer::ReleaseTexture(uint32_t id)
{
    Texture* texture = m_Textures.Find(id);
    if (texture == nullptr || --texture->references > 0)
        return;
    if (texture->gpuTexture != 0)
        m_Device->ReleaseTexture(texture->gpuTexture);
    m_Textures.Remove(id);
}

// Sets one texture id per material, 0 for none. Images A, B, A give the list [t1, t2] and the
// materials [t1, t2, t1]. If the next load has only B, t1 takes over B's image and the list gives
// t2 back. The materials' own references are taken by TakeModel.
void MeshRenderer::TakeEmbeddedImages(Mesh& mesh, const MeshData& data, std::vector<uint32_t>& byMaterial)
{
    // Materials that share an image share its texture; the k-th distinct image replaces the
    // texture the last load gave the k-th, in place.
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> embedded;
    byMaterial.assign(data.materials.size(), 0);
    for (size_t i = 0; i < data.materials.size(); ++i)
    {
        const std::vector<uint8_t>& bytes = data.materials[i].baseColorImage;
        if (bytes.empty())
            continue;
        const uint64_t hash = ContentHash(bytes);
        size_t k = 0;
        while (k < hashes.size() && hashes[k] != hash)
            ++k;
        if (k == hashes.size())
        {
            const std::string name = mesh.path + " (image of material " + std::to_string(i) + ")";
            const uint32_t reused = k < mesh.embedded.size() ? mesh.embedded[k] : 0;
            uint32_t id = m_Textures.Find(reused) != nullptr ? reused : 0;
            // An image that has not changed since the last load is neither decoded nor uploaded
            // again.
            if (id == 0 || m_Textures.Find(id)->contentHash != hash)
            {
                ImageData image;
                std::string error;
                // After a failed decode a new image leaves id at 0, and a reused texture keeps its
                // old hash, so the next load tries again.
                if (!Assets::DecodeImage(bytes.data(), bytes.size(), name, image, error))
                {
                    Report("[ASSET] " + error + "\n"); // a reused one keeps its last good image
                }
                else if (id != 0)
                {
                    Texture& texture = *m_Textures.Find(id);
                    texture.image = std::move(image);
                    texture.uploadPending = true;
                    texture.name = name;
                    texture.contentHash = hash;
                }
                else
                {
                    Texture record;
                    record.name = name;
                    record.image = std::move(image);
                    record.uploadPending = true;
                    record.contentHash = hash;
                    record.references = 1; // the list's own
                    id = m_Textures.Add(std::move(record));
                }
            }
            hashes.push_back(hash);
            // Pushed even when it is 0, to stay in step with `hashes`: a broken image that several
            // materials share is then decoded and reported once.
            embedded.push_back(id);
            k = embedded.size() - 1;
        }
        byMaterial[i] = embedded[k];
    }
    // The list's references: kept by what was reused, given back by what is gone.
    for (size_t k = embedded.size(); k < mesh.embedded.size(); ++k)
        ReleaseTexture(mesh.embedded[k]);
    for (size_t k = 0; k < embedded.size() && k < mesh.embedded.size(); ++k)
    {
        if (embedded[k] != mesh.embedded[k])
            ReleaseTexture(mesh.embedded[k]);
    }
    mesh.embedded = std::move(embedded);
}

// Puts loaded data into the mesh, for a first load as well as a later one. Existing materials are
// overwritten in place, so ids handed out earlier stay valid.
void MeshRenderer::TakeModel(MeshId id, MeshData&& data)
{
    std::vector<uint32_t> embedded;
    TakeEmbeddedImages(*FindMesh(id), data, embedded);
    for (size_t i = 0; i < data.materials.size(); ++i)
    {
        const MaterialData& source = data.materials[i];
        Material material;
        material.baseColor = source.baseColor;
        material.owner = id;
        // An embedded image goes before a texture file. If it failed to decode, the material stays
        // untextured and the file is not tried instead.
        if (embedded[i] != 0)
        {
            material.texture = embedded[i];
            ++m_Textures.Find(embedded[i])->references;
        }
        else if (source.baseColorImage.empty() && !source.baseColorTexture.empty())
        {
            material.texture = AcquireFileTexture(source.baseColorTexture);
        }
        // Materials may be added: no reference to the mesh is held across it.
        Mesh& mesh = *FindMesh(id);
        if (i < mesh.materials.size())
        {
            // Taken before the old one is given back, so a texture both use stays.
            Material& old = *FindMaterial(mesh.materials[i]);
            const uint32_t oldTexture = old.texture;
            old = material;
            // For a texture kept across loads with one list and one material reference, the count
            // goes from 2 to 3 when taken above and back to 2 here. In the other order, a texture
            // held only by this material would be removed and loaded again.
            ReleaseTexture(oldTexture);
        }
        else
        {
            const MaterialId added{m_Materials.Add(std::move(material))};
            FindMesh(id)->materials.push_back(added);
        }
    }
    Mesh& mesh = *FindMesh(id);
    // Materials a shorter save no longer has keep nothing alive.
    for (size_t i = data.materials.size(); i < mesh.materials.size(); ++i)
    {
        Material& extra = *FindMaterial(mesh.materials[i]);
        ReleaseTexture(extra.texture);
        extra.texture = 0;
    }
    mesh.parts.clear();
    for (const MeshPart& part : data.parts)
    {
        // A material index past the end gives the part the empty id.
        const MaterialId material = part.material < mesh.materials.size() ? mesh.materials[part.material] : MaterialId{};
        mesh.parts.push_back(Part{part.firstIndex, part.indexCount, material});
    }
    // Moved last, since the loops above still read from it.
    mesh.data = std::move(data);
    mesh.uploadPending = true;
}

std::string MeshRenderer::MeshName(const Mesh& mesh) const
{
    return mesh.builtIn >= 0 ? BuiltInNames[mesh.builtIn] : mesh.path;
}

// Counts the entities that draw the mesh or use the material; callers pass an empty id for the one
// they don't ask about. The tests for an empty id matter: a renderer without a material holds the
// same empty id and would be counted.
size_t MeshRenderer::CountUsers(MeshId mesh, MaterialId material) const
{
    size_t users = 0;
    ComponentStore::GetInstance().ForEach<MeshRendererComponent>([&](Entity&, MeshRendererComponent& renderer) {
        if ((mesh && renderer.mesh == mesh) || (material && renderer.material == material))
            ++users;
    });
    return users;
}

// Removes the mesh with its materials and embedded images, even while entities draw it, which only
// brings a warning. Returns false for an unknown id.
bool MeshRenderer::Unload(MeshId id)
{
    Mesh* mesh = FindMesh(id);
    if (mesh == nullptr)
        return false;
    if (const size_t users = CountUsers(id, MaterialId{}))
        ENGINE_LOG_ERR(LogLevel::Warning, "[ASSET] " + MeshName(*mesh) + " unloaded while " + std::to_string(users) +
                                              " entities draw it; they draw nothing until given another mesh.\n");
    if (mesh->gpuMesh != 0)
        m_Device->ReleaseMesh(mesh->gpuMesh);
    for (MaterialId material : mesh->materials)
    {
        ReleaseTexture(FindMaterial(material)->texture);
        m_Materials.Remove(material.value);
    }
    // The list's references go after the materials': an image used by two materials counts 3,
    // falls to 1 in the loop above and reaches 0 here.
    for (uint32_t texture : mesh->embedded)
        ReleaseTexture(texture);
    // Without this, BuiltInMesh would go on returning the removed id.
    if (mesh->builtIn >= 0)
        m_BuiltIn[mesh->builtIn] = MeshId{};
    // Comes last, since the lines above read from the record.
    m_Meshes.Remove(id.value);
    return true;
}

bool MeshRenderer::Unload(MaterialId id)
{
    Material* material = FindMaterial(id);
    if (material == nullptr)
        return false;
    // A mesh and its materials live and go together: TakeModel and the mesh's Unload look these
    // ids up without a null test, so removing one alone is refused.
    if (const Mesh* owner = FindMesh(material->owner))
    {
        ENGINE_LOG_ERR(LogLevel::Warning, "[ASSET] material " + std::to_string(id.value) + " is " + MeshName(*owner) +
                                              "'s own and goes with it: unload the model instead.\n");
        return false;
    }
    if (const size_t users = CountUsers(MeshId{}, id))
        ENGINE_LOG_ERR(LogLevel::Warning, "[ASSET] material " + std::to_string(id.value) + " unloaded while " +
                                              std::to_string(users) +
                                              " entities use it; they draw with their mesh's own materials.\n");
    ReleaseTexture(material->texture);
    m_Materials.Remove(id.value);
    return true;
}

// Drops the file's texture whatever its reference count. The next request for the path reads the
// file again.
bool MeshRenderer::UnloadTexture(const std::string& path)
{
    uint32_t found = 0;
    m_Textures.ForEach([&](uint32_t id, const Texture& texture) {
        if (!texture.path.empty() && texture.path == path)
            found = id;
    });
    if (found == 0)
        return false;
    size_t users = 0;
    // Each material lets go of the id first, so none later releases or draws a texture that is
    // gone. Only materials hold references to file textures, so no other holder is left.
    m_Materials.ForEach([&](uint32_t, Material& material) {
        if (material.texture == found)
        {
            material.texture = 0;
            ++users;
        }
    });
    if (users != 0)
        ENGINE_LOG_ERR(LogLevel::Warning, "[ASSET] " + path + " unloaded while " + std::to_string(users) +
                                              " materials use it; they draw with their base colour.\n");
    Texture& texture = *m_Textures.Find(found);
    if (texture.gpuTexture != 0)
        m_Device->ReleaseTexture(texture.gpuTexture);
    m_Textures.Remove(found);
    return true;
}
