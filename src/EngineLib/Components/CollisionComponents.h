#pragma once

#include "Components/Component.h"

#include <cstdint>
#include <glm/vec3.hpp>

enum class CollisionShapeType : int8_t
{
    Sphere = 0,
    AABB = 1,
    OBB = 2,
    Unset = 3,
};

enum class CollisionBodyType : int8_t
{
    // Never tested.
    None = 0,
    // Tested and notified, never moved by the collision system.
    Static = 1,
    // Tested, notified and moved out of every contact.
    Dynamic = 2,
};

// A collision volume. Only dimensions live here: the centre and the orientation always come
// from the owning entity's transform, and its scale is ignored (sizes are world sizes).
// Every shape shares one type flag, so an entity carries at most one collider; typed lookups
// of a concrete shape check shapeType.
struct CollisionComponent : Component
{
    static constexpr uint32_t typeFlag = 16;

    CollisionBodyType bodyType = CollisionBodyType::None;
    CollisionShapeType shapeType = CollisionShapeType::Unset;

protected:
    // c is a component found under the collision flag.
    static bool IsShape(const Component& c, CollisionShapeType shape)
    {
        return static_cast<const CollisionComponent&>(c).shapeType == shape;
    }
};

// A box aligned with the world axes; size holds the full edge lengths.
struct AABBCollisionComponent : CollisionComponent
{
    glm::vec3 size{1.0f, 1.0f, 1.0f};

    AABBCollisionComponent() { shapeType = CollisionShapeType::AABB; }
    uint32_t GetType() const override { return typeFlag; }
    static bool IsOwnType(const Component& c) { return IsShape(c, CollisionShapeType::AABB); }
};

struct SphereCollisionComponent : CollisionComponent
{
    float radius = 1.0f;

    SphereCollisionComponent() { shapeType = CollisionShapeType::Sphere; }
    uint32_t GetType() const override { return typeFlag; }
    static bool IsOwnType(const Component& c) { return IsShape(c, CollisionShapeType::Sphere); }
};

// A box along the entity's right, up and forward vectors; size holds the full edge lengths
// along them. Tested as an axis-aligned box while its transform is not rotated.
struct OBBCollisionComponent : CollisionComponent
{
    glm::vec3 size{1.0f, 1.0f, 1.0f};

    OBBCollisionComponent() { shapeType = CollisionShapeType::OBB; }
    uint32_t GetType() const override { return typeFlag; }
    static bool IsOwnType(const Component& c) { return IsShape(c, CollisionShapeType::OBB); }

    // A fresh axis-aligned box of the same size (its body type stays None).
    operator AABBCollisionComponent() const;
    // A box has no sphere equivalent: this ends the process through the engine assertion.
    operator SphereCollisionComponent&();
};
