#pragma once

#include "Assets/FileWatch.h"
#include "Assets/ImageData.h"
#include "Assets/MeshData.h"
#include "DXEncaps/GeometryType.h"
#include "MeshRendering/AssetTable.h"
#include "MeshRendering/DrawList.h"
#include "MeshRendering/MeshRenderTypes.h"

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <vector>

class MeshDevice;

// Games' meshes, materials, textures and light, drawn lit through MeshRendererComponent: every
// entity that has one is drawn each frame at its world place, read just before drawing. Objects
// that share a mesh range and a texture go in one instanced draw, their world matrices and colours
// in one buffer written once a frame. Nothing here runs, no file is read and no GPU object is made
// until a game draws its first mesh renderer.
//
// Models and textures are loaded once per path and reload live: a save is picked up within a
// quarter of a second; a broken one keeps the last good one and says why in one line; one that
// cannot be read yet is looked at again. The lit shader (lit.hlsl, beside the program) reloads the
// same way as color.hlsl. A file that cannot be loaded gives one line naming it and the reason,
// and the game goes on without it (its mesh draws nothing, its texture is left out) until a good
// save.
//
// Unloading is explicit: what a game loads or creates stays until it unloads it (or the device
// goes). Each image, a file or one embedded in a model, is one texture, shared by every material
// that uses it, and goes with the last of them. A reload replaces a texture in place (same
// descriptor slot); GPU objects let go are released once the frames that used them were waited for.
class MeshRenderer
{
public:
    static constexpr const wchar_t* ShaderFileName = L"lit.hlsl";

    // The running program's (the window manager draws it).
    static MeshRenderer& Get();

    MeshRenderer();
    ~MeshRenderer();
    MeshRenderer(const MeshRenderer&) = delete;
    MeshRenderer& operator=(const MeshRenderer&) = delete;

    // The box, the square pyramid or the triangular pyramid of the demo, with a normal per face.
    MeshId BuiltInMesh(GeometryType type);
    // A glTF 2.0 model (.gltf with its .bin, or .glb), each part with its own material and base-colour
    // texture. The same path gives the same mesh. Paths are UTF-8, as texture paths are.
    MeshId LoadModel(const std::string& path);
    MaterialId CreateMaterial(const MaterialDesc& desc);
    void SetMaterialColor(MaterialId material, const glm::vec4& baseColor);
    // A model's own material, by its index in the file (none past the end): to recolour a part.
    MaterialId ModelMaterial(MeshId model, size_t index);

    // Unloads a model (with its own materials and the textures only they use) or a built-in mesh
    // (the next BuiltInMesh makes it anew). Entities still naming it draw nothing, said in one line.
    // False, silently, for an id that names nothing (never loaded, or already unloaded): an
    // unloaded id is not handed out again (for 4,096 reuses of its slot), so a stale one is harmless.
    bool Unload(MeshId mesh);
    // Unloads a material made by CreateMaterial (a model's own go with the model: refused with one
    // line). Entities still naming it draw with their mesh's own materials, said in one line.
    bool Unload(MaterialId material);
    // Unloads the texture of an image file at once. Materials still using it draw with their base
    // colour, said in one line; a material created with that file afterwards loads it again.
    bool UnloadTexture(const std::string& path);

    void SetLight(const DirectionalLight& light) { m_Light = light; }
    const DirectionalLight& GetLight() const { return m_Light; }

    // The instanced draws of the last frame drawn, and how many objects they drew.
    const std::vector<DrawBatch>& GetBatches() const { return m_DrawList.Batches(); }
    size_t GetDrawnInstanceCount() const { return m_DrawnInstances; }
    // The backend's record (MeshDevice.h); null until the first mesh renderer is drawn.
    const MeshDevice* GetDevice() const { return m_Device.get(); }

    // The window manager's calls. Draw records this frame's draws on the open command list and
    // returns how many it made; WatchFiles runs once the frame was waited for.
    size_t Draw(const glm::mat4& viewProjection, int backBuffer);
    void WatchFiles();
    // Releases every GPU object and forgets every mesh, material and texture (the device is going).
    void ReleaseDevice();

private:
    struct Part
    {
        uint32_t firstIndex;
        uint32_t indexCount;
        MaterialId material;
    };
    struct Mesh
    {
        std::string path; // empty: built-in
        int builtIn = -1; // its GeometryType, for a built-in
        FileWatch::Watched file;
        MeshData data; // kept until uploaded
        bool uploadPending = false;
        uint32_t gpuMesh = 0;
        std::vector<Part> parts;
        std::vector<MaterialId> materials; // the model's own, reused by its reloads
        // Its embedded images, one texture each, in order of first use: a reload replaces them in
        // that order. Each holds one reference.
        std::vector<uint32_t> embedded;
    };
    struct Material
    {
        glm::vec4 baseColor{1.0f};
        uint32_t texture = 0; // in m_Textures; 0: none. Holds one reference.
        MeshId owner;         // the model it belongs to; none: the game's
    };
    struct Texture
    {
        std::string path; // empty: embedded in a model
        std::string name; // for lines: the path, or the model and material
        FileWatch::Watched file;
        ImageData image; // kept until uploaded
        bool uploadPending = false;
        bool slotReported = false;
        uint32_t gpuTexture = 0;
        uint32_t references = 0;
        uint64_t contentHash = 0; // an embedded image's bytes, to tell a changed one
    };

    Mesh* FindMesh(MeshId id) { return m_Meshes.Find(id.value); }
    Material* FindMaterial(MaterialId id) { return m_Materials.Find(id.value); }
    // A reference to the texture of that file, loaded on first use.
    uint32_t AcquireFileTexture(const std::string& path);
    void ReleaseTexture(uint32_t texture);
    // The model's parts, materials and embedded textures from freshly loaded data.
    void TakeModel(MeshId id, MeshData&& data);
    void TakeEmbeddedImages(Mesh& mesh, const MeshData& data, std::vector<uint32_t>& byMaterial);
    std::string MeshName(const Mesh& mesh) const;
    // Entities whose mesh renderer names this mesh or material.
    size_t CountUsers(MeshId mesh, MaterialId material) const;
    FileWatch::Outcome ReloadModel(MeshId id, bool exists);
    FileWatch::Outcome ReloadTexture(Texture& texture, bool exists);
    bool EnsurePipelines();
    // Files are looked at from the first one a game names on.
    void StartChecks();
    FileWatch::Outcome ReloadShader(bool exists);
    void UploadPending();
    void Report(const std::string& line) const;

    std::unique_ptr<MeshDevice> m_Device;
    // The shader's state: not tried, drawing, or failed since start (nothing drawn until a good save).
    enum class ShaderState
    {
        NotTried,
        Ready,
        Failed,
    } m_ShaderState = ShaderState::NotTried;
    FileWatch::Watched m_ShaderFile;
    FileWatch::Schedule m_Checks;
    AssetTable<Mesh> m_Meshes;
    AssetTable<Material> m_Materials;
    AssetTable<Texture> m_Textures;
    MeshId m_BuiltIn[3];
    MaterialId m_DefaultMaterial;
    DirectionalLight m_Light;
    DrawList m_DrawList;
    size_t m_DrawnInstances = 0;
};
