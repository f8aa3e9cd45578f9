/*
 * Checks that a child's transform is read relative to its parent, and that drawing, collisions and
 * the camera all use the resulting world place. Parents are set through the game, a frame runs,
 * and the tests compare the matrix used for drawing with the position worked out by walking the
 * hierarchy. They also cover changing parents with or without keeping the world position, refusing
 * cycles, and destroying a whole subtree with its root.
 */
#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/DirectXWindowManager.h"
#include "Systems/CameraSystem.h"
#include "World/Hierarchy.h"
#include "common/GameFixture.h"
#include "common/RecordingScripts.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

namespace
{
// Compares each axis within 1e-4, since rotations and matrix products do not give exact floats.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class HierarchyTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Scene script and entity scripts share this log. That does no harm, as the tests only
        // count entries by full name.
        RecordingSceneScript::log = &log;
        Start<EmptyScene, RecordingSceneScript>();
    }

    Entity* Spawn(const std::string& name, glm::vec3 position)
    {
        Entity* entity = new Entity();
        entity->AttachScript<RecordingEntityScript>(log, name);
        entity->transform->SetPosition(position);
        game->AddEntity(entity);
        return entity;
    }

    size_t Destroyed(const std::string& name) const
    {
        return static_cast<size_t>(std::count(log.calls.begin(), log.calls.end(), name + ".OnDestroy"));
    }

    CallLog log;
};

TEST_F(HierarchyTest, AChildIsPlacedByItsParentAndDrawnThereInTheSameFrame)
{
    Entity* parent = Spawn("parent", {10.0f, 0.0f, 0.0f});
    parent->transform->SetLocalRotation(0.0f, 90.0f, 0.0f);
    parent->transform->SetScale(2.0f, 2.0f, 2.0f);
    Entity* child = Spawn("child", {0.0f, 0.0f, 1.0f});
    Entity* grandchild = Spawn("grandchild", {0.0f, 1.0f, 0.0f});
    game->SetParent(child, parent);
    game->SetParent(grandchild, child);
    // This product is the rule under test: the parent's matrix stands on the left, so a child's
    // point goes through its own transform first and the parent's after.
    Frames(1);
    // Yawed 90 degrees, the parent's forward is +X; scaled twice.
    const glm::mat4 expected = parent->transform->LocalMatrix() * child->transform->LocalMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(child->transform->m_TransformMatrix[c][r], expected[c][r], 1e-5f);
    // Column 3 holds the translation. The child's local +Z of 1 is doubled and turned to +X: 10 +
    // 2 = 12. The grandchild's local height of 1 is doubled too, giving y = 2.
    ExpectNear(glm::vec3(child->transform->m_TransformMatrix[3]), {12.0f, 0.0f, 0.0f}, "child");
    ExpectNear(glm::vec3(grandchild->transform->m_TransformMatrix[3]), {12.0f, 2.0f, 0.0f}, "grandchild");
    ExpectNear(Hierarchy::WorldPosition(*grandchild), {12.0f, 2.0f, 0.0f}, "grandchild, computed");

    // The parent moves during a frame: its children are drawn with it in that frame.
    parent->transform->SetPosition(20.0f, 0.0f, 0.0f);
    // Only the parent's transform was touched, so the grandchild's matrix has to be rebuilt from
    // above: 12 + 10 = 22.
    Frames(1);
    ExpectNear(glm::vec3(grandchild->transform->m_TransformMatrix[3]), {22.0f, 2.0f, 0.0f}, "after the move");
}

// After the first frame no other one runs, so changes of parent and world positions must take
// effect at once.
TEST_F(HierarchyTest, ReparentingMovesWithTheNewParentOrKeepsTheWorldPosition)
{
    Entity* a = Spawn("a", {5.0f, 0.0f, 0.0f});
    Entity* b = Spawn("b", {0.0f, 0.0f, -3.0f});
    Entity* child = Spawn("child", {1.0f, 0.0f, 0.0f});
    game->SetParent(child, a);
    Frames(1);
    ExpectNear(Hierarchy::WorldPosition(*child), {6.0f, 0.0f, 0.0f}, "under a");

    game->SetParent(child, b, /*keepWorldPosition=*/true);
    ExpectNear(Hierarchy::WorldPosition(*child), {6.0f, 0.0f, 0.0f}, "kept under b");
    // b stands at z = -3, so staying at world (6, 0, 0) takes a local z of 0 - (-3) = 3.
    ExpectNear(child->transform->GetPosition(), {6.0f, 0.0f, 3.0f}, "re-expressed in b's space");
    game->SetParent(child, a);
    // Without the flag the local (6, 0, 3) is kept and a's x of 5 is added: 11.
    ExpectNear(Hierarchy::WorldPosition(*child), {11.0f, 0.0f, 3.0f}, "its values kept: moved with a");
    game->SetParent(child, nullptr, true);
    ExpectNear(child->transform->GetPosition(), {11.0f, 0.0f, 3.0f}, "back to the world, where it was");
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_TRUE(a->GetChildren().empty());

    // Cycles are refused.
    game->SetParent(a, b);
    // Putting a under b is allowed. Emptying the captured error text here leaves only the two
    // refusals below to compare.
    Console::TakeErr();
    game->SetParent(b, a);
    game->SetParent(a, a);
    EXPECT_EQ(Console::TakeErr(), "SetParent(): an entity cannot be its own ancestor; ignored.\n"
                                  "SetParent(): an entity cannot be its own ancestor; ignored.\n");
    // A refused request changes nothing: b is still at the top.
    EXPECT_EQ(b->GetParent(), nullptr);
}

TEST_F(HierarchyTest, DestroyingAParentDestroysItsDescendantsInTheSameFrame)
{
    Entity* root = Spawn("root", {});
    Entity* child = Spawn("child", {});
    Entity* grandchild = Spawn("grandchild", {});
    Entity* bystander = Spawn("bystander", {});
    game->SetParent(child, root);
    game->SetParent(grandchild, child);
    Frames(1);
    // Taken while the grandchild exists; afterwards its pointer may no longer be used, but the
    // handle can still be asked about.
    const EntityHandle handle = grandchild->GetHandle();
    game->DestroyEntity(root);
    Frames(1);
    for (const char* name : {"root", "child", "grandchild"})
        EXPECT_EQ(Destroyed(name), 1u) << name;
    EXPECT_EQ(game->Resolve(handle), nullptr);
    // Three of four entities went, so the bystander, added last, has moved down to slot 0.
    EXPECT_EQ(GameManager::lastEntityIndex, 0);
    EXPECT_EQ(game->GetEntities()[0], bystander);

    // A child that goes alone leaves its parent without it.
    Entity* parent = Spawn("parent", {});
    Entity* leaf = Spawn("leaf", {});
    game->SetParent(leaf, parent);
    Frames(1);
    game->DestroyEntity(leaf);
    Frames(1);
    // The parent's list must drop the leaf, or it would keep a pointer to an entity that is gone.
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(Destroyed("parent"), 0u);
}

TEST_F(HierarchyTest, CollisionsAndTheCameraUseWorldPositions)
{
    Entity* carrier = Spawn("carrier", {10.0f, 0.0f, 0.0f});
    Entity* rider = Spawn("rider", {});
    game->SetParent(rider, carrier);
    systems->AddComponent<SphereCollisionComponent>(rider)->bodyType = CollisionBodyType::Dynamic;
    // A static sphere half a unit from the rider's world place, one far from its local place.
    Entity* wall = Spawn("wall", {10.5f, 0.0f, 0.0f});
    // In world space the spheres are 0.5 apart. By its local position the rider would stand at 0,
    // 10.5 from the wall, and no collision would be found.
    systems->AddComponent<SphereCollisionComponent>(wall)->bodyType = CollisionBodyType::Static;
    Entity* decoy = Spawn("decoy", {0.5f, 30.0f, 0.0f});
    systems->AddComponent<SphereCollisionComponent>(decoy)->bodyType = CollisionBodyType::Static;
    // The camera component belongs to the carrier but follows the rider, whose local position is
    // zero; following that would put the camera at x = 0.
    CameraComponent* camera = systems->AddComponent<CameraComponent>(carrier);
    camera->isFollowing = true;
    camera->targetEntity = rider;
    CameraSystem::GetInstance()->SetActiveCamera(camera);
    Frames(1);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "rider.OnCollision"), 1);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "decoy.OnCollision"), 0);
    // Pushed away from the wall along -X, in the world: its local position moved the same way.
    EXPECT_LT(Hierarchy::WorldPosition(*rider).x, 10.0f);
    // The carrier neither turns nor scales, so a push along world -X changes the local x by the
    // same amount, from 0 to below 0.
    EXPECT_LT(rider->transform->GetPosition().x, 0.0f);
    // The camera runs before the collisions: behind the rider's world place before the push.
    ExpectNear(camera->transform.GetPosition(), glm::vec3(10.0f, 0.0f, -camera->followDistance),
               "camera behind the rider's world place");
    // The camera system is reached as a shared instance, so it must not keep pointing to this
    // test's component.
    CameraSystem::GetInstance()->SetActiveCamera(nullptr);
}
} // namespace
