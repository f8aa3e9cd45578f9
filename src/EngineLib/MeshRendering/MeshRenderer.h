#pragma once

#include "Assets/FileWatch.h"
#include "Assets/ImageData.h"
#include "Assets/MeshData.h"
#include "DXEncaps/GeometryType.h"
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
        FileWatch::Watched file;
        MeshData data; // kept until uploaded
        bool uploadPending = false;
        uint32_t gpuMesh = 0;
        std::vector<Part> parts;
        std::vector<MaterialId> materials; // the model's own, reused by its reloads
    };
    struct Material
    {
        glm::vec4 baseColor{1.0f};
        uint32_t texture = 0; // index into m_Textures + 1; 0: none
    };
    struct Texture
    {
        std::string path; // empty: embedded in a model
        FileWatch::Watched file;
        ImageData image; // kept until uploaded
        bool uploadPending = false;
        uint32_t gpuTexture = 0;
    };

    Mesh* FindMesh(MeshId id);
    Material* FindMaterial(MaterialId id);
    uint32_t TextureFromFile(const std::string& path);
    uint32_t TextureFromImage(ImageData&& image);
    // The model's parts and materials from freshly loaded data.
    void TakeModel(Mesh& mesh, MeshData&& data);
    FileWatch::Outcome ReloadModel(Mesh& mesh, bool exists);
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
    std::vector<Mesh> m_Meshes;        // MeshId - 1
    std::vector<Material> m_Materials; // MaterialId - 1
    std::vector<Texture> m_Textures;
    MeshId m_BuiltIn[3];
    MaterialId m_DefaultMaterial;
    DirectionalLight m_Light;
    DrawList m_DrawList;
    size_t m_DrawnInstances = 0;
};
