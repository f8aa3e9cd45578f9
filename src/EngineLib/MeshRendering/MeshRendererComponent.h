#pragma once

#include "Components/Component.h"
#include "MeshRendering/MeshRenderTypes.h"

#include <glm/vec4.hpp>

// Draws its entity's mesh at the entity's world place, lit (MeshRenderer). Add it like any
// component; removing it, or destroying the entity, takes the object out of the next frame.
struct MeshRendererComponent : Component
{
    // MeshRenderer::BuiltInMesh or MeshRenderer::LoadModel.
    MeshId mesh;
    // Unset: each part of the mesh with its own material (a model's, white for the built-in meshes).
    MaterialId material;
    // This object's own tint, multiplied with the material's base colour.
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};
