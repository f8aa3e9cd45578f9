/*
 * Answers world-space questions by walking the parent links up to the root on each call and
 * combining the local transforms met on the way. Nothing is stored between calls, so the cost
 * grows with depth. The chain of parents must end in a null parent, or the walk does not stop.
 */
#include "World/Hierarchy.h"

#include "Core/Entity.h"

namespace Hierarchy
{
glm::mat4 WorldMatrix(const Entity& entity)
{
    const glm::mat4 local = entity.transform->LocalMatrix();
    // The local transform first, then the parent's (row vectors): parent * local in GLM's order.
    return entity.GetParent() != nullptr ? WorldMatrix(*entity.GetParent()) * local : local;
}

glm::vec3 WorldPosition(const Entity& entity)
{
    if (entity.GetParent() == nullptr)
        return entity.transform->GetPosition();
    // Column 3 of the local matrix is its translation, with w = 1, so the parent's matrix moves it
    // as a point.
    return glm::vec3(WorldMatrix(*entity.GetParent()) * glm::vec4(entity.transform->LocalMatrix()[3]));
}

glm::quat WorldRotation(const Entity& entity)
{
    const glm::quat& local = entity.transform->m_RotationQuaternion;
    // The local turn first, then the parent's: parent * local for GLM's quaternions.
    return entity.GetParent() != nullptr ? WorldRotation(*entity.GetParent()) * local : local;
}

Transform WorldTransform(const Entity& entity)
{
    Transform world = *entity.transform;
    if (entity.GetParent() == nullptr)
        return world;
    glm::vec3 scale = entity.transform->m_Scale;
    // Scales multiply axis by axis and ignore the turns between levels: 2 under a parent of 3
    // gives 6.
    for (const Entity* up = entity.GetParent(); up != nullptr; up = up->GetParent())
        scale *= up->transform->m_Scale;
    world.m_RotationOrigin = glm::vec3(0.0f);
    world.SetRotation(WorldRotation(entity));
    world.SetScale(scale);
    world.SetPosition(WorldPosition(entity));
    world.UpdateTransformMatrix();
    return world;
}

glm::vec3 ToParentSpace(const Entity& entity, const glm::vec3& worldDelta)
{
    if (entity.GetParent() == nullptr)
        return worldDelta;
    // With w = 0 the parent's translation drops out. Under an unrotated parent scaled by 2, a
    // world move of 4 becomes 2.
    return glm::vec3(glm::inverse(WorldMatrix(*entity.GetParent())) * glm::vec4(worldDelta, 0.0f));
}
} // namespace Hierarchy
