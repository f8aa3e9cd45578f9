#pragma once

#include "Core/Transform.h"

#include <glm/glm.hpp>

struct Entity;

// Where an entity is in the world when it has a parent: its transform is relative to the parent,
// whose own may be relative to another. A child's world matrix is its parent's world matrix times
// its own; these compute it from the transforms' current values, whatever was rebuilt.
namespace Hierarchy
{
glm::mat4 WorldMatrix(const Entity& entity);
glm::vec3 WorldPosition(const Entity& entity);
// The orientation with every ancestor's applied (a non-uniform scale's shear is not kept).
glm::quat WorldRotation(const Entity& entity);
// A copy of the entity's transform with its world position, orientation and scale, for code that
// reads a Transform (the collision tests, the camera). An entity without a parent gets its own.
Transform WorldTransform(const Entity& entity);
// A move of `worldDelta` in the world expressed in the space the entity's position is in.
glm::vec3 ToParentSpace(const Entity& entity, const glm::vec3& worldDelta);
} // namespace Hierarchy
