#pragma once

#include "DXEncaps/GeometryType.h"

#include <unordered_map>

struct MeshBuffers;
struct MeshTable;

// How one built-in mesh is built: its name, its table, the name of its one draw range, and the
// call texts its two checked blob copies report.
struct MeshRecipe
{
    const char* name;
    const MeshTable& table;
    const char* drawArgumentName;
    const wchar_t* vertexCopyCall;
    const wchar_t* indexCopyCall;
};

// Hands out one shared mesh per geometry type, built and uploaded on first request, and names
// the draw range of each type. Everything the engine uses is class-wide.
class DXGeometry
{
public:
    DXGeometry();
    ~DXGeometry();
    DXGeometry(const DXGeometry&) = delete;
    DXGeometry& operator=(const DXGeometry&) = delete;

    bool Init();
    // Deletes every cached mesh.
    void Uninit();

    // The first request of a buildable type records its upload on the window manager's command
    // list, which must then be recording.
    static MeshBuffers* GetGeometry(GeometryType geometryType);
    static MeshBuffers* CreateGeometry(GeometryType geometryType);
    // Name of the type's draw range; types 0 and 1 are "box" and "pyramid_square".
    static const char* GetGeoDrawArgs(GeometryType geometryType);
    static void BuildBoxGeo(MeshBuffers& geometry);
    // The one builder of the built-in meshes: name, CPU copies, upload and draw range, in that order.
    static void BuildMesh(MeshBuffers& mesh, const MeshRecipe& recipe);

    // Creates the mesh's GPU-local vertex and index buffers from the table and records their
    // upload on the window manager's command list (nothing to do in headless builds).
    static void UploadMesh(MeshBuffers& geometry, const MeshTable& table);

    // Deletes the cached meshes (and releases their GPU buffers): used at shutdown.
    static void ReleaseCache();
    static bool IsCached(GeometryType geometryType);

private:
    static std::unordered_map<GeometryType, MeshBuffers*>& Cache();

    bool m_IsInitialized = false;
};
