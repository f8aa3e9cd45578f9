#include "Systems/CollisionsSystem.h"

#include "Components/CollisionComponents.h"
#include "Components/ComponentStore.h"
#include "Core/Entity.h"
#include "Core/Report.h"
#include "Core/Script.h"
#include "Core/Transform.h"
#include "Systems/CallbackOwners.h"
#include "Systems/ScriptsSystem.h"
#include "World/EntityArray.h"
#include "World/Hierarchy.h"
#include "Systems/CollisionTests.inl"

#include <cstdint>

CollisionsSystem* CollisionsSystem::GetInstance()
{
    static CollisionsSystem instance;
    return &instance;
}

CollisionsSystem::CollisionsSystem()
{
    CollisionsSystem::Uninit();
}

CollisionsSystem::~CollisionsSystem()
{
    CollisionsSystem::Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~CollisionsSystem");
}

bool CollisionsSystem::Init()
{
    if (m_IsInitialized)
        return false;
    if (!ECSystem::Init())
        return false;
    m_Store = &ComponentStore::GetInstance();
    m_ComponentType = 16;
    m_Order = 4;
    m_IsInitialized = true;
    return true;
}

void CollisionsSystem::Uninit()
{
    ECSystem::Uninit();
    m_IsSwapped = false;
    std::vector<CollisionComponent*>().swap(m_Colliders);
    m_Broad = BroadPhase();
    m_IsInitialized = false;
}

namespace
{
constexpr int PairKey(CollisionShapeType a, CollisionShapeType b)
{
    return static_cast<int>(static_cast<uint8_t>(a)) * 4 + static_cast<int>(static_cast<uint8_t>(b));
}

// Only once the collider's shape is known: a cast to another shape is undefined even unused.
template <typename TShape>
const TShape& As(const CollisionComponent& collider)
{
    return static_cast<const TShape&>(collider);
}
} // namespace

CollisionResult CollisionsSystem::IsColliding(const CollisionComponent& a, const CollisionComponent& b,
                                              Entity* eA, Entity* eB)
{
    using Shape = CollisionShapeType;
    // Each mixed pair has one test; given the other way round, the swap flag tells the test to
    // answer in the caller's order.
    CollisionResult result;
    switch (PairKey(a.shapeType, b.shapeType))
    {
    case PairKey(Shape::AABB, Shape::AABB):
        result = AABBvsAABB(As<AABBCollisionComponent>(a), As<AABBCollisionComponent>(b), eA, eB);
        break;
    case PairKey(Shape::Sphere, Shape::AABB):
        result = SphereVsAABB(As<SphereCollisionComponent>(a), As<AABBCollisionComponent>(b), eA, eB);
        break;
    case PairKey(Shape::AABB, Shape::Sphere):
        m_IsSwapped = true;
        result = SphereVsAABB(As<SphereCollisionComponent>(b), As<AABBCollisionComponent>(a), eB, eA);
        break;
    case PairKey(Shape::Sphere, Shape::Sphere):
        result = SphereVsSphere(As<SphereCollisionComponent>(a), As<SphereCollisionComponent>(b), eA, eB);
        break;
    case PairKey(Shape::OBB, Shape::OBB):
        result = OBBvsOBB(As<OBBCollisionComponent>(a), As<OBBCollisionComponent>(b), eA, eB);
        break;
    case PairKey(Shape::Sphere, Shape::OBB):
        result = SphereVsOBB(As<SphereCollisionComponent>(a), As<OBBCollisionComponent>(b), eA, eB);
        break;
    case PairKey(Shape::OBB, Shape::Sphere):
        m_IsSwapped = true;
        result = SphereVsOBB(As<SphereCollisionComponent>(b), As<OBBCollisionComponent>(a), eB, eA);
        break;
    case PairKey(Shape::AABB, Shape::OBB):
        result = AABBvsOBB(As<AABBCollisionComponent>(a), As<OBBCollisionComponent>(b), eA, eB);
        break;
    case PairKey(Shape::OBB, Shape::AABB):
        m_IsSwapped = true;
        result = AABBvsOBB(As<AABBCollisionComponent>(b), As<OBBCollisionComponent>(a), eB, eA);
        break;
    default:
        ENGINE_ASSERT(false, "IsColliding", "CollisionComponent invalid, Fix is required!");
        break;
    }
    // A test that finds the bodies apart returns before reading the flag.
    m_IsSwapped = false;
    return result;
}

CollisionComponent* CollisionsSystem::ColliderAt(int32_t i)
{
    CollisionComponent* collider = m_Colliders[static_cast<size_t>(i)];
    // The pass caches each slot's collider once, but a script's OnCollision may give an entity
    // its first collider mid-pass; the flag in the entity's mask catches that, so later pairs
    // see the new collider exactly as a fresh lookup would. Colliders are never removed or
    // replaced mid-pass (entities are destroyed between updates).
    if (collider == nullptr && (m_Entities[i]->componentMask & CollisionComponent::typeFlag) != 0)
    {
        collider = m_Store->Find<CollisionComponent>(m_Entities[i]);
        m_Colliders[static_cast<size_t>(i)] = collider;
    }
    return collider;
}

void CollisionsSystem::OnComponentAdded(Entity* entity)
{
    ECSystem::OnComponentAdded(entity);
    ++m_ColliderCount;
}

void CollisionsSystem::OnComponentRemoved(Entity* entity, Component* component)
{
    --m_ColliderCount;
    // Removed mid-pass (RemoveComponent from an OnCollision): the pass must not reach it again.
    const size_t slot = entity != nullptr && entity->index >= 0 ? static_cast<size_t>(entity->index) : SIZE_MAX;
    if (slot < m_Colliders.size() && m_Colliders[slot] == component)
        m_Colliders[slot] = nullptr;
}

const Transform& CollisionsSystem::Body(Entity* entity)
{
    if (entity->GetParent() == nullptr)
        return *entity->transform;
    auto found = m_WorldViews.find(entity);
    if (found == m_WorldViews.end())
        found = m_WorldViews.emplace(entity, Hierarchy::WorldTransform(*entity)).first;
    return found->second;
}

void CollisionsSystem::Push(Entity* entity, const glm::vec3& worldDelta)
{
    Transform& transform = *entity->transform;
    transform.SetPosition(transform.GetPosition() + Hierarchy::ToParentSpace(*entity, worldDelta));
    // Later pairs of the pass see the moved body, and the children it carries.
    if (!entity->GetChildren().empty())
        m_WorldViews.clear();
    else if (entity->GetParent() != nullptr)
        m_WorldViews.erase(entity);
}

void CollisionsSystem::Update()
{
    const int32_t last = EntityArray::lastIndex;
    if (last < 0 || m_ColliderCount < 2)
        return;

    // One lookup per entity instead of one per pair: the lookup walks the entity's component
    // list, which would otherwise cost more than most pair tests.
    m_Colliders.resize(static_cast<size_t>(last) + 1);
    m_WorldViews.clear();
    for (int32_t i = 0; i <= last; ++i)
        m_Colliders[static_cast<size_t>(i)] = m_Store->Find<CollisionComponent>(m_Entities[i]);

    const bool broad = m_PairFinding == PairFinding::BroadPhase ||
                       (m_PairFinding == PairFinding::Automatic && m_ColliderCount >= BroadPhaseFrom);
    if (broad)
        UpdateWithBroadPhase(last);
    else
        UpdateAllPairs(last);
}

void CollisionsSystem::UpdateAllPairs(int32_t last)
{
    for (int32_t i = 0; i <= last; ++i)
    {
        CollisionComponent* colA = ColliderAt(i);
        if (colA == nullptr || colA->bodyType == CollisionBodyType::None)
            continue;
        for (int32_t j = i + 1; j <= last; ++j)
        {
            CollisionComponent* colB = ColliderAt(j);
            if (colB == nullptr || colB->bodyType == CollisionBodyType::None)
                continue;
            bool scriptRan = false;
            if (!Collide(i, *colA, j, *colB, scriptRan))
                continue;
            // A script may have removed A's collider (RemoveComponent): the pass stops using it.
            colA = ColliderAt(i);
            if (colA == nullptr || colA->bodyType == CollisionBodyType::None)
                break;
        }
    }
}

bool CollisionsSystem::Collide(int32_t i, CollisionComponent& colA, int32_t j, CollisionComponent& colB,
                               bool& scriptRan)
{
    Entity* eA = m_Entities[i];
    Entity* eB = m_Entities[j];
    // Box pairs, the common case, skip the dispatch call; the result is the same.
    const CollisionResult cResult =
        colA.shapeType == CollisionShapeType::AABB && colB.shapeType == CollisionShapeType::AABB
            ? AABBvsAABB(static_cast<const AABBCollisionComponent&>(colA),
                         static_cast<const AABBCollisionComponent&>(colB), eA, eB)
            : IsColliding(colA, colB, eA, eB);
    if (!cResult.isColliding)
        return false;

    const ScriptsSystem* scripts = ScriptsSystem::GetInstance();
    // Pushes take effect at once, so later pairs of this pass see the moved body.
    if (colA.bodyType == CollisionBodyType::Dynamic)
        Push(eA, cResult.normal * cResult.depth);
    // A's script runs before B moves.
    if (EntityScript* script = scripts->RunningScript(eA))
    {
        CallbackOwners::Scope owner(script);
        script->OnCollision(cResult);
        scriptRan = true;
        // It may have moved anything, a parent too.
        m_WorldViews.clear();
    }

    CollisionResult cResultForB = cResult;
    cResultForB.normal = -cResult.normal;
    cResultForB.other = eA;
    // Looked up again: A's script may have removed B's collider.
    const CollisionComponent* bodyB = scriptRan ? ColliderAt(j) : &colB;
    if (bodyB != nullptr && bodyB->bodyType == CollisionBodyType::Dynamic)
        Push(eB, cResultForB.normal * cResultForB.depth);
    if (EntityScript* script = scripts->RunningScript(eB))
    {
        CallbackOwners::Scope owner(script);
        script->OnCollision(cResultForB);
        scriptRan = true;
        m_WorldViews.clear();
    }
    return true;
}
