/*
 * Checks when a destroyed entity really goes and how stray requests are met. Scripts hooked with
 * lambdas ask for destructions from Start, Update, OnDestroy, OnCollision and a key event; the
 * requests wait for the frame boundary, and the tests then count the OnDestroy entries in the log.
 * One entity holds slot 0 of the dense array throughout, so a request that lands on the wrong slot
 * shows there. Other tests cover handles whose registry slot was reused, and render items, which
 * point into an entity's transform and so must go with it and show its position of the same frame.
 */
#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/InputsManager.h"
#include "Systems/CameraSystem.h"
#include "common/HookWorldFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
class EntityLifetimeTest : public HookWorldFixture
{
protected:
    void SetUp() override
    {
        HookWorldFixture::SetUp();
        // The demo's player: the first slot, which a stray destruction used to take.
        player = Make("player");
    }

public:
    // Public because the case lambdas reach these through an EntityLifetimeTest&, and a TEST_F
    // body, being a derived class, may not use protected members through a base reference. The
    // index is not checked: it must lie in 0..lastEntityIndex.
    Entity* At(int32_t i) const { return game->GetEntities()[i]; }
    size_t Destroyed(const std::string& name) const { return Count(name + ".OnDestroy"); }

    // Not owned here. No test destroys this entity, so the pointer stays good from SetUp to the
    // end.
    HookScript* player = nullptr;
};

// Runs every row of a table on one continuing world instead of a fresh one, so each row must end
// as it began: the player in slot 0 and nothing after it. The exact counts catch a missing
// OnDestroy as well as a second one.
TEST_F(EntityLifetimeTest, DestructionIsDeferredIdempotentAndSafeFromEveryCallback)
{
    struct Case
    {
        const char* name;
        // Sets the pattern up on a world whose player has started; then three frames run.
        std::function<void(EntityLifetimeTest&)> arrange;
        std::vector<std::string> destroyedOnce; // each must have had exactly one OnDestroy
    };
    const Case cases[] = {
        {"a Start makes a helper and destroys it at once",
         [](EntityLifetimeTest& t)
         {
             HookScript* maker = t.Make("maker");
             maker->onStart = [&t](HookScript&)
             {
                 // The helper's addition and its removal are both still pending when this callback
                 // returns: it is asked to go before it has a place in the dense array, and must
                 // get its OnDestroy all the same.
                 Entity* helper = t.Make("helper")->m_Entity;
                 t.game->DestroyEntity(helper);
             };
         },
         {"helper"}},
        {"an OnDestroy destroys a child destroyed in the same frame",
         [](EntityLifetimeTest& t)
         {
             HookScript* parent = t.Make("parent");
             HookScript* child = t.Make("child");
             Entity* childEntity = child->m_Entity;
             // By now onUpdate has already asked for the child, so this is a second request for
             // it, made in the middle of the removals.
             parent->onDestroy = [&t, childEntity](HookScript&) { t.game->DestroyEntity(childEntity); };
             parent->onUpdate = [&t, childEntity](HookScript& self)
             {
                 t.game->DestroyEntity(self.m_Entity);
                 t.game->DestroyEntity(childEntity);
                 self.onUpdate = nullptr;
             };
         },
         {"parent", "child"}},
        {"an OnDestroy destroys a live entity: it goes in the same frame",
         [](EntityLifetimeTest& t)
         {
             HookScript* parent = t.Make("parent");
             Entity* childEntity = t.Make("child")->m_Entity;
             // Nothing has asked for the child before this point: the request arrives while
             // removals are already being carried out.
             parent->onDestroy = [&t, childEntity](HookScript&) { t.game->DestroyEntity(childEntity); };
             parent->onUpdate = [&t](HookScript& self)
             {
                 t.game->DestroyEntity(self.m_Entity);
                 self.onUpdate = nullptr;
             };
         },
         {"parent", "child"}},
        {"an entity that was never added",
         [](EntityLifetimeTest& t)
         {
             // Never handed to the game, so it stays this case's own to delete. With no name to
             // count, the row rests on the shared checks: the player must still be in slot 0
             // without an OnDestroy.
             Entity* stray = new Entity();
             t.game->DestroyEntity(stray);
             delete stray;
         },
         {}},
        {"an entity destroyed in an earlier frame",
         [](EntityLifetimeTest& t)
         {
             HookScript* once = t.Make("once");
             once->onUpdate = [&t](HookScript& self)
             {
                 // Kept past the entity's removal, so the later call passes an address that no
                 // longer belongs to it. The log must still hold a single OnDestroy.
                 Entity* gone = self.m_Entity;
                 t.game->DestroyEntity(gone);
                 self.onUpdate = nullptr;
                 // The frame after, through the pointer kept from this one.
                 t.player->onUpdate = [&t, gone](HookScript& p)
                 {
                     t.game->DestroyEntity(gone);
                     p.onUpdate = nullptr;
                 };
             };
         },
         {"once"}},
        {"a key callback destroys its own entity, twice",
         [](EntityLifetimeTest& t)
         {
             HookScript* keyed = t.Make("keyed");
             keyed->onStart = [&t](HookScript& self)
             {
                 InputsManager::GetInstance()->RegisterEventToKey(Key::Z, KeyState::Held,
                                                                  [&t, &self](Key)
                                                                  {
                                                                      t.game->DestroyEntity(self.m_Entity);
                                                                      t.game->DestroyEntity(self.m_Entity);
                                                                  });
             };
             // Stays down for the three frames the loop runs; the loop releases it, so later rows
             // start with the key up.
             HeadlessPlatform::Get().keyDown[static_cast<int>(Key::Z)] = true;
         },
         {"keyed"}},
        {"OnCollision destroys both bodies",
         [](EntityLifetimeTest& t)
         {
             // With the player in slot 0, a and b take slots 1 and 2, which is what At(1) and
             // At(2) rely on. Each callback makes three requests, so if both run, six requests
             // must end in two OnDestroy calls. The slots hold still between the calls because
             // removal is deferred.
             for (const char* name : {"a", "b"})
             {
                 HookScript* body = t.Make(name);
                 SystemsManager::GetInstance()
                     ->AddComponent<SphereCollisionComponent>(body->m_Entity)
                     ->bodyType = CollisionBodyType::Dynamic;
                 body->onCollision = [&t](HookScript& self)
                 {
                     t.game->DestroyEntity(self.m_Entity);
                     t.game->DestroyEntity(t.At(1));
                     t.game->DestroyEntity(t.At(2));
                 };
             }
         },
         {"a", "b"}},
        {"a camera follows an entity that goes",
         [](EntityLifetimeTest& t)
         {
             HookScript* target = t.Make("target");
             CameraComponent* camera =
                 SystemsManager::GetInstance()->AddComponent<CameraComponent>(t.player->m_Entity);
             camera->isFollowing = true;
             // The component refers to its target by raw pointer. It sits on the player, so it
             // stays the active camera in the frames after the target has gone.
             camera->targetEntity = target->m_Entity;
             CameraSystem::GetInstance()->SetActiveCamera(camera);
             target->onUpdate = [&t](HookScript& self)
             {
                 t.game->DestroyEntity(self.m_Entity);
                 self.onUpdate = nullptr;
             };
         },
         {"target"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        c.arrange(*this);
        // One frame is not enough for every row: the kept pointer, for example, is used one frame
        // after the destruction was asked for.
        Frames(3);
        HeadlessPlatform::Get().keyDown[static_cast<int>(Key::Z)] = false;
        Frames(1);
        for (const std::string& name : c.destroyedOnce)
            EXPECT_EQ(Destroyed(name), 1u) << name;
        EXPECT_EQ(Destroyed("player"), 0u);
        // An ASSERT, because At(0) and the walk below mean nothing in an empty world.
        ASSERT_GE(GameManager::lastEntityIndex, 0);
        EXPECT_EQ(At(0), player->m_Entity) << "the first slot keeps its entity";
        // The array has no gaps, and an entity's index must name the slot that holds it, also
        // after others have left.
        for (int32_t i = 0; i <= GameManager::lastEntityIndex; ++i)
            EXPECT_EQ(At(i)->index, i);
        // Only the player and the entities the pattern keeps are left: clear them for the next.
        for (int32_t i = 1; i <= GameManager::lastEntityIndex; ++i)
            game->DestroyEntity(At(i));
        // The requests above move nothing while the loop walks the array; this frame carries them
        // out together.
        Frames(1);
        EXPECT_EQ(GameManager::lastEntityIndex, 0);
        CameraSystem::GetInstance()->SetActiveCamera(nullptr);
        // The key callback refers to a script of its own row, so it must not stay registered for
        // the next one.
        InputsManager::GetInstance()->ClearAllKeyEvents();
    }
}

// Follows one handle through its states: alive, pending (resolves but is not alive), gone, and
// stale while another entity uses the same registry slot.
TEST_F(EntityLifetimeTest, HandlesResolveUntilTheEntityGoesAndNeverToItsSuccessor)
{
    Entity* e = Make("e")->m_Entity;
    const EntityHandle handle = e->GetHandle();
    Frames(1);
    EXPECT_EQ(game->Resolve(handle), e);
    EXPECT_TRUE(game->IsAlive(handle));

    SystemsManager::GetInstance()->AddComponent<HealthComponent>(e)->health = 7.0f;
    EXPECT_EQ(SystemsManager::GetInstance()->GetComponent<HealthComponent>(handle)->health, 7.0f);
    game->DestroyEntity(handle);
    EXPECT_FALSE(game->IsAlive(handle)) << "its destruction is pending";
    EXPECT_EQ(game->Resolve(handle), e) << "the entity itself stays until the frame boundary";
    Frames(1);
    EXPECT_EQ(game->Resolve(handle), nullptr);

    // The next entity takes the freed registry slot, under another generation.
    Entity* successor = Make("successor")->m_Entity;
    Frames(1);
    // Same index, different generation: a lookup by index alone would take the old handle for the
    // successor.
    EXPECT_EQ(successor->GetHandle().index, handle.index);
    EXPECT_NE(successor->GetHandle(), handle);
    EXPECT_EQ(game->Resolve(handle), nullptr);
    SystemsManager::GetInstance()->AddComponent<HealthComponent>(successor);
    EXPECT_EQ(SystemsManager::GetInstance()->GetComponent<HealthComponent>(handle), nullptr)
        << "not the successor's, though it has the same registry slot";
    game->DestroyEntity(handle);
    // A default handle names no entity, so this request must be ignored like the stale one before
    // it.
    game->DestroyEntity(EntityHandle{});
    Frames(1);
    EXPECT_TRUE(game->IsAlive(successor->GetHandle())) << "a stale handle destroys nothing";
    EXPECT_EQ(Destroyed("successor"), 0u);
    EXPECT_EQ(game->Resolve(EntityHandle{}), nullptr);
}

// An entity deleted by its maker without ever being added takes its render items along: nothing
// is left pointing into its transform.
TEST_F(EntityLifetimeTest, AnEntityNeverAddedTakesItsRenderItemsAlong)
{
    Entity* stray = new Entity();
    GeometryType box = GeometryType::Box;
    windowManager->BuildRenderItems(box, stray);
    // Taken after the build, so the count includes the stray's item and must drop by exactly one.
    const size_t items = windowManager->GetRenderItems().size();
    delete stray;
    EXPECT_EQ(windowManager->GetRenderItems().size(), items - 1);
    Frames(2);
}
} // namespace

namespace
{
// What a frame draws is where that frame's scripts and collisions left everything.
TEST_F(EntityLifetimeTest, AFrameIsDrawnWithThePositionsItsSystemsLeft)
{
    GeometryType box = GeometryType::Box;
    HookScript* mover = Make("mover");
    mover->onUpdate = [](HookScript& self)
    {
        self.m_Entity->transform->SetPosition(self.m_Entity->transform->GetPosition() +
                                              glm::vec3(1.0f, 0.0f, 0.0f));
    };
    windowManager->BuildRenderItems(box, mover->m_Entity);
    // Two dynamic spheres overlapping by one unit along X: the pass pushes them apart.
    Entity* pushed[2];
    for (int i = 0; i < 2; ++i)
    {
        pushed[i] = Make(i == 0 ? "left" : "right")->m_Entity;
        // Centres at x = 10 and x = 11, well away from the mover, which only gets from 0 to 3 and
        // has no collider.
        pushed[i]->transform->SetPosition(10.0f + static_cast<float>(i), 0.0f, 0.0f);
        systems->AddComponent<SphereCollisionComponent>(pushed[i])->bodyType = CollisionBodyType::Dynamic;
        windowManager->BuildRenderItems(box, pushed[i]);
    }
    for (int frame = 1; frame <= 3; ++frame)
    {
        Frames(1);
        for (const RenderItem* item : windowManager->GetRenderItems())
        {
            if (item->Owner == player->m_Entity)
                continue;
            // Exact equality holds because none of these entities has a parent: the matrix's
            // translation is the local position itself.
            EXPECT_EQ(glm::vec3((*item->WorldMatrix)[3]), item->Owner->transform->GetPosition())
                << "frame " << frame;
        }
        // Item 0 is the mover's, built first. It steps one unit per Update from x = 0, so frame 2
        // must draw it at 2; a matrix taken before the scripts ran would still say 1.
        EXPECT_FLOAT_EQ((*windowManager->GetRenderItems()[0]->WorldMatrix)[3].x, static_cast<float>(frame));
    }
}
} // namespace
