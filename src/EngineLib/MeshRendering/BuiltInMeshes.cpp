#include "MeshRendering/BuiltInMeshes.h"

#include "DXEncaps/MeshTables.h"

#include <glm/geometric.hpp>

MeshData BuiltInMeshData(GeometryType type)
{
    const MeshTable& table = type == GeometryType::PyramidSquare     ? MeshTables::PyramidSquare
                             : type == GeometryType::PyramidTriangle ? MeshTables::PyramidTriangle
                                                                     : MeshTables::Box;
    MeshData mesh;
    mesh.indices.reserve(table.indexCount);
    for (uint32_t i = 0; i + 2 < table.indexCount; i += 3)
    {
        const glm::vec3 a = table.vertices[table.indices[i]].Position;
        const glm::vec3 b = table.vertices[table.indices[i + 1]].Position;
        const glm::vec3 c = table.vertices[table.indices[i + 2]].Position;
        // Clockwise front faces in a left-handed space: (b - a) x (c - a) points out.
        const glm::vec3 normal = glm::normalize(glm::cross(b - a, c - a));
        for (const glm::vec3& corner : {a, b, c})
        {
            // A corner shared by two triangles of one face is one vertex: fewer vertices to shade
            // per instance (24 for the box rather than 36).
            uint32_t index = 0;
            while (index < mesh.vertices.size() &&
                   (mesh.vertices[index].Position != corner || mesh.vertices[index].Normal != normal))
                ++index;
            if (index == mesh.vertices.size())
            {
                MeshVertex vertex;
                vertex.Position = corner;
                vertex.Normal = normal;
                mesh.vertices.push_back(vertex);
            }
            mesh.indices.push_back(index);
        }
    }
    mesh.parts.push_back(MeshPart{0, static_cast<uint32_t>(mesh.indices.size()), 0});
    mesh.materials.push_back(MaterialData{});
    return mesh;
}
