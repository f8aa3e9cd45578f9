// The collision pass over the broad phase's candidate pairs. It meets exactly the pairs the
// all-pairs pass meets, in the same order, and answers each the same way: for a body it reads the
// candidates above it, ascending; after every contact, which may have moved anything (pushes, and
// whatever a script did), it brings the moved bodies' bounds up to date and asks again for the
// candidates above the pair just met.
#include "Components/CollisionComponents.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Systems/CollisionsSystem.h"
#include "World/EntityArray.h"
#include "World/Hierarchy.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace
{
float LargestMagnitude(const glm::vec3& v)
{
    return std::max(std::abs(v.x), std::max(std::abs(v.y), std::abs(v.z)));
}
} // namespace

glm::vec3 CollisionsSystem::BodyPosition(Entity* entity) const
{
    if (entity->GetParent() == nullptr)
        return entity->transform->GetPosition();
    // What the narrow phase would read: the world view it already made this pass, or the one it
    // would make now.
    const auto found = m_WorldViews.find(entity);
    return found != m_WorldViews.end() ? found->second.GetPosition()
                                       : Hierarchy::WorldTransform(*entity).GetPosition();
}

BroadBounds CollisionsSystem::BoundsOf(Entity* entity, const CollisionComponent& collider) const
{
    glm::vec3 half(0.0f);
    switch (collider.shapeType)
    {
    case CollisionShapeType::AABB:
        half = glm::abs(static_cast<const AABBCollisionComponent&>(collider).size) * 0.5f;
        break;
    case CollisionShapeType::Sphere:
        half = glm::vec3(std::abs(static_cast<const SphereCollisionComponent&>(collider).radius));
        break;
    case CollisionShapeType::OBB:
        // Any turn of the box stays within its half-diagonal.
        half = glm::vec3(glm::length(static_cast<const OBBCollisionComponent&>(collider).size * 0.5f));
        break;
    default:
        break;
    }
    const glm::vec3 position = BodyPosition(entity);
    // Well beyond the narrow tests' rounding and their contact tolerance (1e-4).
    const float margin = 1e-3f + 1e-4f * (LargestMagnitude(position) + LargestMagnitude(half));
    BroadBounds bounds;
    bounds.min = position - half - glm::vec3(margin);
    bounds.max = position + half + glm::vec3(margin);
    bounds.finite = std::isfinite(margin) && std::isfinite(bounds.min.x + bounds.min.y + bounds.min.z) &&
                    std::isfinite(bounds.max.x + bounds.max.y + bounds.max.z);
    if (collider.shapeType != CollisionShapeType::AABB && collider.shapeType != CollisionShapeType::Sphere &&
        collider.shapeType != CollisionShapeType::OBB)
        bounds.finite = false; // the narrow phase decides what an unknown shape means
    return bounds;
}

void CollisionsSystem::RefreshBody(int32_t i)
{
    const CollisionComponent* collider = ColliderAt(i);
    if (collider == nullptr || collider->bodyType == CollisionBodyType::None)
        m_Broad.Clear(i);
    else
        m_Broad.Set(i, BoundsOf(m_Entities[i], *collider));
}

void CollisionsSystem::RefreshCarried(Entity* entity)
{
    // Only entities in the array have a record (a child may still wait for its slot).
    if (!entity->IsInWorld() || entity->index > EntityArray::lastIndex)
        return;
    RefreshBody(entity->index);
    // A pushed parent moves its children with it.
    for (Entity* child : entity->GetChildren())
        RefreshCarried(child);
}

void CollisionsSystem::UpdateWithBroadPhase(int32_t last)
{
    m_Broad.Resize(last + 1);
    for (int32_t i = 0; i <= last; ++i)
        RefreshBody(i);
    m_Broad.Prepare();

    for (int32_t i = 0; i <= last; ++i)
    {
        CollisionComponent* colA = ColliderAt(i);
        if (colA == nullptr || colA->bodyType == CollisionBodyType::None)
            continue;
        m_Broad.QueryBody(i, i, m_Candidates);
        for (size_t c = 0; c < m_Candidates.size();)
        {
            const int32_t j = m_Candidates[c++];
            CollisionComponent* colB = ColliderAt(j);
            if (colB == nullptr || colB->bodyType == CollisionBodyType::None)
                continue;
            bool scriptRan = false;
            if (!Collide(i, *colA, j, *colB, scriptRan))
                continue;
            if (scriptRan)
            {
                for (int32_t k = 0; k <= last; ++k)
                    RefreshBody(k);
            }
            else
            {
                RefreshCarried(m_Entities[i]);
                RefreshCarried(m_Entities[j]);
            }
            colA = ColliderAt(i);
            if (colA == nullptr || colA->bodyType == CollisionBodyType::None)
                break;
            m_Broad.QueryBody(i, j, m_Candidates);
            c = 0;
        }
    }
}
