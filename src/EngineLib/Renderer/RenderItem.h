#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

struct Entity;
struct MeshBuffers;
template <typename T>
class UploadBuffer;

// Per-object shader constants: the transposed world * view * projection matrix.
struct PerObjectConstants
{
    glm::mat4 WorldViewProjection{1.0f};
};

// One mesh range drawn at the place of one entity's transform.
struct RenderItem
{
    const glm::mat4* WorldMatrix = nullptr;
    uint32_t ObjCBIndex = 0xFFFFFFFF;
    uint32_t IndexCount = 0;
    MeshBuffers* Geometry = nullptr;
    int32_t PrimitiveTopology = 4; // D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST
    uint32_t StartIndexLocation = 0;
    int32_t BaseVertexLocation = 0;
    UploadBuffer<PerObjectConstants>* ObjectCB = nullptr;
    // The entity whose transform WorldMatrix points into: the item is dropped with it.
    Entity* Owner = nullptr;
};
