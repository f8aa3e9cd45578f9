#pragma once

#include "Core/CollisionResult.h"
#include "Core/Transform.h"
#include "Physics/BroadPhase.h"
#include "Systems/ECSystem.h"

#include <unordered_map>
#include <vector>

class ComponentStore;
struct CollisionComponent;
struct AABBCollisionComponent;
struct SphereCollisionComponent;
struct OBBCollisionComponent;
struct Entity;

// Tests every pair of active colliders each frame, pushes dynamic bodies out of contact and
// tells both entities' scripts.
class CollisionsSystem : public ECSystem
{
public:
    static CollisionsSystem* GetInstance();

    CollisionsSystem();
    ~CollisionsSystem() override;

    bool Init() override;
    void Uninit() override;
    // Every pair of active colliders once, in ascending index order; pushes apply at once. With
    // many colliders only the pairs the broad phase finds near are tested: the same pairs touch,
    // in the same order, with the same pushes and calls.
    void Update() override;
    void OnComponentAdded(Entity* entity) override;
    void OnComponentRemoved(Entity* entity, Component* component) override;

    // The contact of a's body (entity eA) with b's body (entity eB) as seen by a: the result's
    // normal points from b toward a, other is eB. Ends the process for a collider left Unset.
    CollisionResult IsColliding(const CollisionComponent& a, const CollisionComponent& b, Entity* eA,
                                Entity* eB);

    // How the pass finds its pairs: the broad phase from BroadPhaseFrom colliders on, or always one
    // way (tests and benchmarks compare them).
    enum class PairFinding
    {
        Automatic,
        AllPairs,
        BroadPhase,
    };
    static constexpr int32_t BroadPhaseFrom = 64;
    void SetPairFinding(PairFinding finding) { m_PairFinding = finding; }

private:
    void UpdateAllPairs(int32_t last);
    void UpdateWithBroadPhase(int32_t last);
    // Tests the pair (entity slots i < j) and answers a contact: pushes and both scripts' calls.
    // True if they touched; scriptRan tells whether a script was called.
    bool Collide(int32_t i, CollisionComponent& colA, int32_t j, CollisionComponent& colB, bool& scriptRan);
    // The body's world position as the narrow phase would read it now, and the bounds around it.
    glm::vec3 BodyPosition(Entity* entity) const;
    BroadBounds BoundsOf(Entity* entity, const CollisionComponent& collider) const;
    // Brings the broad phase's record of slot i up to date; of an entity and all it carries.
    void RefreshBody(int32_t i);
    void RefreshCarried(Entity* entity);

    // The narrow-phase tests (CollisionTests.inl). Mixed pairs reach them in the order of the
    // names; m_IsSwapped tells them the caller gave the pair the other way round.
    CollisionResult AABBvsAABB(const AABBCollisionComponent& a, const AABBCollisionComponent& b, Entity* eA,
                               Entity* eB);
    CollisionResult SphereVsSphere(const SphereCollisionComponent& a, const SphereCollisionComponent& b,
                                   Entity* eA, Entity* eB);
    CollisionResult SphereVsAABB(const SphereCollisionComponent& a, const AABBCollisionComponent& b,
                                 Entity* eA, Entity* eB);
    CollisionResult SphereVsOBB(const SphereCollisionComponent& a, const OBBCollisionComponent& b, Entity* eA,
                                Entity* eB);
    CollisionResult AABBvsOBB(const AABBCollisionComponent& a, const OBBCollisionComponent& b, Entity* eA,
                              Entity* eB);
    CollisionResult OBBvsOBB(const OBBCollisionComponent& a, const OBBCollisionComponent& b, Entity* eA,
                             Entity* eB);

    // The collider of entity slot i, or null when it has none.
    CollisionComponent* ColliderAt(int32_t i);
    // The body's transform in the world: its own, or for a child its world view, made once a pass.
    const Transform& Body(Entity* entity);
    // Moves a dynamic body by a world-space push.
    void Push(Entity* entity, const glm::vec3& worldDelta);

    bool m_IsInitialized = false;
    ComponentStore* m_Store = nullptr; // where colliders are looked up
    // World views of the children met this pass, dropped when a push or a script may have moved
    // what they hang from (node-based: references stay valid as it grows).
    std::unordered_map<const Entity*, Transform> m_WorldViews;
    bool m_IsSwapped = false;
    // Each slot's collider, looked up once per pass; reused so a pass allocates nothing once the
    // world has stopped growing.
    std::vector<CollisionComponent*> m_Colliders;
    // Live colliders: with fewer than two there is no pair, and the pass skips its lookups.
    int32_t m_ColliderCount = 0;
    PairFinding m_PairFinding = PairFinding::Automatic;
    BroadPhase m_Broad;
    std::vector<int32_t> m_Candidates;
};
