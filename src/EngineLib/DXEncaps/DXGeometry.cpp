/*
 * Builds the engine's built-in meshes and shares them through one class-wide cache. On a miss,
 * GetGeometry goes through CreateGeometry, which picks the recipe for the type, to BuildMesh,
 * which fills the CPU copies, uploads the data and describes the draw range. The cache owns its
 * meshes, so pointers from GetGeometry dangle once ReleaseCache or Uninit has run. A new type
 * needs a recipe, a table slot at its enum value, and the same range name in GetGeoDrawArgs.
 */
#include "DXEncaps/DXGeometry.h"

#include "Core/Console.h"
#include "Core/Log.h"
#include "Core/Report.h"
#include "DXEncaps/MeshBuffers.h"
#include "DXEncaps/MeshTables.h"
#include "DirectXFiles/d3dUtil.h"

#include <memory>

namespace
{
const MeshRecipe BoxRecipe = {"boxGeo", MeshTables::Box, "box",
                              L"D3DCreateBlob(vbByteSize, &geometry.VertexBufferCPU)",
                              L"D3DCreateBlob(ibByteSize, &geometry.IndexBufferCPU)"};
// The pyramids' ranges carry the names GetGeoDrawArgs gives their types, so a render item finds them.
const MeshRecipe PyramidSquareRecipe = {"PyramidSquareGeo", MeshTables::PyramidSquare, "pyramid_square",
                                        L"D3DCreateBlob(vbByteSize, &geometry.VertexBufferCPU)",
                                        L"D3DCreateBlob(ibByteSize, &geometry.IndexBufferCPU)"};
const MeshRecipe PyramidTriangleRecipe = {"PyramidTriangleGeo", MeshTables::PyramidTriangle, "pyramid_triangle",
                                          L"D3DCreateBlob(vbByteSize, &geometry.VertexBufferCPU)",
                                          L"D3DCreateBlob(ibByteSize, &geometry.IndexBufferCPU)"};

// Indexed by geometry type.
const MeshRecipe* const RecipeTable[3] = {&BoxRecipe, &PyramidSquareRecipe, &PyramidTriangleRecipe};

const MeshRecipe* RecipeFor(GeometryType geometryType)
{
    const int index = static_cast<int>(geometryType);
    // The range test turns a value outside the table into null, which CreateGeometry's assertion
    // then catches.
    return index >= 0 && index < 3 ? RecipeTable[index] : nullptr;
}
} // namespace

DXGeometry::DXGeometry()
{
    Uninit();
}

DXGeometry::~DXGeometry()
{
    Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~DXGeometry");
}

bool DXGeometry::Init()
{
    // A second Init without an Uninit in between changes nothing and reports false.
    if (m_IsInitialized)
        return false;
    m_IsInitialized = true;
    return true;
}

void DXGeometry::Uninit()
{
    ReleaseCache();
    m_IsInitialized = false;
}

std::unordered_map<GeometryType, MeshBuffers*>& DXGeometry::Cache()
{
    // A function-local static is constructed on first use, so the map exists even if it is needed
    // during static initialisation.
    static std::unordered_map<GeometryType, MeshBuffers*> cache;
    return cache;
}

MeshBuffers* DXGeometry::GetGeometry(GeometryType geometryType)
{
    auto found = Cache().find(geometryType);
    if (found != Cache().end())
        return found->second;
    MeshBuffers* geometry = CreateGeometry(geometryType);
    // The entry is added only after the build has returned, so the cache holds no half-built mesh.
    Cache()[geometryType] = geometry;
    return geometry;
}

MeshBuffers* DXGeometry::CreateGeometry(GeometryType geometryType)
{
    auto geometry = std::make_unique<MeshBuffers>();
    const MeshRecipe* recipe = RecipeFor(geometryType);
    ENGINE_ASSERT(recipe != nullptr, "CreateGeometry", "DXGeometry::CreateGeometry()");
    BuildMesh(*geometry, *recipe);
    // Ownership passes to the caller. GetGeometry hands it to the cache; anyone calling this
    // method directly gets an uncached mesh and has to delete it.
    return geometry.release();
}

void DXGeometry::BuildBoxGeo(MeshBuffers& geometry)
{
    BuildMesh(geometry, BoxRecipe);
}

void DXGeometry::BuildMesh(MeshBuffers& mesh, const MeshRecipe& recipe)
{
    const MeshTable& table = recipe.table;
    mesh.Name = recipe.name;
    d3dUtil::CheckCall(d3dUtil::CreateBlobCopy(table.vertices, table.VertexBytes(), &mesh.VertexBufferCPU),
                       recipe.vertexCopyCall, __FILE__, __LINE__);
    d3dUtil::CheckCall(d3dUtil::CreateBlobCopy(table.indices, table.IndexBytes(), &mesh.IndexBufferCPU),
                       recipe.indexCopyCall, __FILE__, __LINE__);
    UploadMesh(mesh, table);
    MeshTables::DescribeMesh(mesh, table, recipe.drawArgumentName);
}

const char* DXGeometry::GetGeoDrawArgs(GeometryType geometryType)
{
    switch (geometryType)
    {
    case GeometryType::Box:
        return "box";
    case GeometryType::PyramidSquare:
        return "pyramid_square";
    case GeometryType::PyramidTriangle:
        return "pyramid_triangle";
    }
    // An unknown type is only logged here, whereas CreateGeometry ends the process for one.
    ENGINE_LOG_ERR(LogLevel::Error, "[ERROR] DXGeometry::GetGeoDrawArgs() : Unknown geometryType!\n");
    return "";
}

void DXGeometry::ReleaseCache()
{
    // Deleting a mesh releases its GPU buffers, so the GPU must have finished all work that uses
    // them.
    for (auto& [type, geometry] : Cache())
        delete geometry;
    Cache().clear();
}

bool DXGeometry::IsCached(GeometryType geometryType)
{
    // A lookup with count neither builds a mesh nor adds an entry.
    return Cache().count(geometryType) != 0;
}
