/*
 * Exercises how the world removes entities, scripts and components when callbacks change it
 * partway through. The tests build a small scene through the fixture, hang behaviour on script
 * hooks such as onDestroy or onUpdate, then step it with Frames and inspect the result. Spawns,
 * key callbacks and components created inside those hooks must end up owned by a live entity or
 * disappear with the old one. Many checks look at a new entity that may take over a freed slot,
 * because leftovers would show up there.
 */
#include "Components/AudioSourceComponent.h"
#include "Components/HealthComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Managers/InputsManager.h"
#include "Systems/AudioSystem.h"
#include "common/HookWorldFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The faults of the world's removal path, one case each: what a callback does while entities go
// must leave the world consistent (or be refused with one line), never orphan anything.
namespace
{
// A game's own component, without a type flag.
struct Debris : Component
{
    int pieces = 3;
};
// Game components with flags of their own: one past the engine's, one past the systems table, one
// that collides with an engine flag.
struct Flagged32 : Component
{
    static constexpr uint32_t typeFlag = 32;
    uint32_t GetType() const override { return typeFlag; }
};
struct Flagged64 : Component
{
    static constexpr uint32_t typeFlag = 64;
    uint32_t GetType() const override { return typeFlag; }
};
struct FlaggedLikeHealth : Component
{
    // Must stay in step with the collision test, which looks for "type flag 4" in the error text.
    static constexpr uint32_t typeFlag = 4;
    uint32_t GetType() const override { return typeFlag; }
};

// Adds a whole-world check to the shared fixture. Tests call it after Frames, once pending
// removals have been carried out.
class RemovalPathTest : public HookWorldFixture
{
public:
    // Every live entity has its own component list, and the pools agree with it.
    void ExpectConsistent() const
    {
        // lastEntityIndex is inclusive and is -1 for an empty world, so the loop then runs zero
        // times.
        for (int32_t i = 0; i <= GameManager::lastEntityIndex; ++i)
        {
            Entity* entity = game->GetEntities()[i];
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_EQ(entity->index, i);
            const ComponentList* list = systems->GetComponentsArray()[i];
            // Compares with earlier slots only, which covers each pair once. Null lists are
            // skipped, so two entities without components do not count as sharing.
            for (int32_t j = 0; j < i && list != nullptr; ++j)
                EXPECT_NE(systems->GetComponentsArray()[j], list) << "two entities share one list";
            const size_t listed = list != nullptr ? list->size() : 0;
            // Counts just Debris and HealthComponent. An entity holding both gives 2 on each side,
            // but a live entity with a listed component of another type would fail here, so extend
            // this sum before using one.
            const size_t pooled = (systems->GetComponent<Debris>(entity) != nullptr ? 1u : 0u) +
                                  (systems->GetComponent<HealthComponent>(entity) != nullptr ? 1u : 0u);
            EXPECT_EQ(listed, pooled) << "entity " << entity->id;
        }
    }
};

// Each fault shown failing before the removal path was made one.
TEST_F(RemovalPathTest, TwoDeathsThatEachLeaveDebrisInOneFrame)
{
    // Holds handles, not pointers, so each piece can be resolved again after later frames. It is
    // declared outside the loop because the hooks write to it by reference while frames run.
    std::vector<EntityHandle> debris;
    for (const char* name : {"a", "b"})
    {
        HookScript* dying = Make(name);
        dying->onDestroy = [this, &debris](HookScript&)
        {
            Entity* piece = new Entity();
            game->AddEntity(piece);
            systems->AddComponent<Debris>(piece);
            systems->AddComponent<HealthComponent>(piece);
            debris.push_back(piece->GetHandle());
        };
    }
    Make("bystander");
    Frames(1);
    // Both deaths are requested before the next frame, so their onDestroy hooks spawn entities
    // during the same round of removals. A frame in between would separate them and lose the case.
    game->DestroyEntity(game->GetEntities()[0]);
    game->DestroyEntity(game->GetEntities()[1]);
    Frames(2);
    ASSERT_EQ(debris.size(), 2u);
    ExpectConsistent();
    for (EntityHandle h : debris)
    {
        ASSERT_NE(game->Resolve(h), nullptr);
        EXPECT_NE(systems->GetComponent<Debris>(h), nullptr);
        // Debris is removed by hand while HealthComponent is left for DestroyEntity, so both ways
        // of losing a component are covered.
        EXPECT_TRUE(systems->RemoveComponent<Debris>(game->Resolve(h)));
        game->DestroyEntity(h);
    }
    Frames(1);
    // Whoever takes the debris' registry slots has none of their components.
    for (int i = 0; i < 2; ++i)
    {
        Entity* next = new Entity();
        game->AddEntity(next);
        EXPECT_EQ(systems->GetComponent<HealthComponent>(next), nullptr);
        EXPECT_EQ(systems->GetComponent<Debris>(next), nullptr);
    }
    Frames(1);
    ExpectConsistent();
}

TEST_F(RemovalPathTest, AStalePointerDoesNotDestroyTheEntityMadeAfterIt)
{
    // From the removal below onwards the test passes this pointer by value only and never
    // dereferences it.
    Entity* target = Make("target")->m_Entity;
    Frames(1);
    game->DestroyEntity(target);
    Frames(1);
    // A script kept `target`; an enemy spawns; the script destroys its target.
    Entity* enemy = Make("enemy")->m_Entity;
    Frames(1);
    game->DestroyEntity(target);
    game->SetParent(target, enemy);
    Frames(1);
    EXPECT_TRUE(game->IsAlive(enemy->GetHandle()));
    EXPECT_EQ(Count("enemy.OnDestroy"), 0u);
}

// Covers an entity the game never took over: plain delete has to clear its component from the
// pool, with no frame or DestroyEntity involved.
TEST_F(RemovalPathTest, AnEntityDeletedWithoutBeingAddedTakesAGameComponentAlong)
{
    Entity* prototype = new Entity();
    systems->AddComponent<Debris>(prototype)->pieces = 9;
    delete prototype;
    Entity* next = new Entity();
    EXPECT_EQ(systems->GetComponent<Debris>(next), nullptr) << "the prototype's component stayed";
    game->AddEntity(next);
    Frames(1);
    ExpectConsistent();
}

TEST_F(RemovalPathTest, AKeyCallbackRegisteredInsideAnotherGoesWithItsScript)
{
    InputsManager* inputs = InputsManager::GetInstance();
    int fired = 0;
    HookScript* charger = Make("charger");
    // Charge on press, fire on release.
    charger->onStart = [inputs, &fired](HookScript&)
    {
        // The outer callback is registered from onStart, but the inner one only while the key
        // event is being handled. It must still be tied to the same script.
        inputs->RegisterEventToKey(Key::Z, KeyState::Pressed,
                                   [inputs, &fired](Key)
                                   {
                                       inputs->RegisterEventToKey(Key::Z, KeyState::Released,
                                                                  [&fired](Key) { ++fired; });
                                   });
    };
    Frames(1);
    Hold(Key::Z);
    Frames(1);
    // Proves the nested registration happened; otherwise the matching EXPECT_FALSE after the
    // removal would pass without testing anything.
    EXPECT_TRUE(inputs->GetKeyEventStructure(Key::Z).hasReleasedEvent);
    game->DestroyEntity(charger->m_Entity);
    Frames(1);
    EXPECT_FALSE(inputs->GetKeyEventStructure(Key::Z).hasReleasedEvent) << "it outlived its script";
    EXPECT_FALSE(inputs->GetKeyEventStructure(Key::Z).hasPressedEvent);
    // Letting the key go is what would trigger the Released callback, so fired staying 0 shows
    // that it is gone in effect and not just in the flag.
    Hold(Key::Z, false);
    Frames(1);
    EXPECT_EQ(fired, 0);
}

TEST_F(RemovalPathTest, AttachScriptOverALiveScriptEndsTheOldOneAndStartsTheNew)
{
    InputsManager* inputs = InputsManager::GetInstance();
    HookScript* walking = Make("walking");
    walking->onStart = [inputs](HookScript&)
    { inputs->RegisterEventToKey(Key::Q, KeyState::Held, [](Key) {}); };
    Frames(1);
    ASSERT_TRUE(inputs->GetKeyEventStructure(Key::Q).hasHeldEvent);
    HookScript* stunned = nullptr;
    int stunnedUpdates = 0;
    // Switched from the old script's own Update: it must be safe to finish that call.
    walking->onUpdate = [&stunned, &stunnedUpdates](HookScript& self)
    {
        Entity* entity = self.m_Entity;
        self.onUpdate = nullptr;
        stunned = entity->AttachScript<HookScript>("stunned");
        stunned->onUpdate = [&stunnedUpdates](HookScript&) { ++stunnedUpdates; };
    };
    Frames(1);
    EXPECT_EQ(Count("walking.OnDestroy"), 1u);
    EXPECT_FALSE(inputs->GetKeyEventStructure(Key::Q).hasHeldEvent) << "the old script's callback stayed";
    Frames(2);
    EXPECT_EQ(Count("stunned.Start"), 1u);
    // The attaching frame is expected to add no update and the two frames after it one each: 0 + 2
    // = 2.
    EXPECT_EQ(stunnedUpdates, 2);
    ASSERT_NE(stunned, nullptr);
    EXPECT_EQ(stunned->m_Entity->script, stunned);
    game->DestroyEntity(stunned->m_Entity);
    Frames(1);
    EXPECT_EQ(Count("stunned.OnDestroy"), 1u);
    // Still 1: destroying the entity ends its current script and must not end the replaced one a
    // second time.
    EXPECT_EQ(Count("walking.OnDestroy"), 1u);
}

TEST_F(RemovalPathTest, AComponentAddedInOnDestroyGoesWithItsEntity)
{
    HookScript* dying = Make("dying");
    // A death sound, as a game would give it.
    dying->onDestroy = [this](HookScript& self)
    {
        // A null result is accepted: the engine may refuse a component for a dying entity. What
        // matters is that nothing stays behind afterwards.
        AudioSourceComponent* sound = systems->AddComponent<AudioSourceComponent>(self.m_Entity);
        if (sound != nullptr)
            sound->clip = "missing-death.wav";
        systems->AddComponent<Debris>(self.m_Entity);
        systems->AddComponent<HealthComponent>(self.m_Entity);
    };
    Frames(1);
    const EntityHandle h = dying->m_Entity->GetHandle();
    game->DestroyEntity(h);
    Frames(2);
    Entity* next = new Entity();
    // The null checks below mean something only if the new entity takes the same slot, hence
    // ASSERT.
    ASSERT_EQ(next->GetHandle().index, h.index);
    EXPECT_EQ(systems->GetComponent<Debris>(next), nullptr);
    EXPECT_EQ(systems->GetComponent<HealthComponent>(next), nullptr);
    EXPECT_EQ(systems->GetComponent<AudioSourceComponent>(next), nullptr);
    game->AddEntity(next);
    Frames(1);
    ExpectConsistent();
    Console::TakeErr();
}

TEST_F(RemovalPathTest, AGameComponentWithItsOwnFlagReachesNoOtherSystem)
{
    Entity* e = Make("flagged")->m_Entity;
    Frames(1);
    EXPECT_NE(systems->AddComponent<Flagged32>(e), nullptr);
    EXPECT_NO_THROW(systems->AddComponent<Flagged64>(e));
    // Lets the systems run with both components present before they are looked up.
    Frames(2);
    EXPECT_NE(systems->GetComponent<Flagged32>(e), nullptr);
    EXPECT_NE(systems->GetComponent<Flagged64>(e), nullptr);
    // A game flag that collides with an engine flag is refused with one line; the component is
    // still the game's, found by its type, and never taken for the engine's.
    Console::TakeErr();
    FlaggedLikeHealth* mine = systems->AddComponent<FlaggedLikeHealth>(e);
    EXPECT_NE(mine, nullptr);
    EXPECT_EQ(systems->GetComponent<FlaggedLikeHealth>(e), mine);
    EXPECT_EQ(systems->GetComponent<HealthComponent>(e), nullptr);
    // Stored once because two checks read it. The earlier TakeErr dropped older output, so the
    // newline count covers this AddComponent alone.
    const std::string err = Console::TakeErr();
    EXPECT_NE(err.find("type flag 4"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    Frames(1);
    game->DestroyEntity(e);
    Frames(1);
}

TEST_F(RemovalPathTest, AChildsOnDestroySeesItsParentWhole)
{
    HookScript* parent = Make("parent");
    HookScript* child = Make("child");
    game->SetParent(child->m_Entity, parent->m_Entity);
    systems->AddComponent<HealthComponent>(parent->m_Entity)->health = 5.0f;
    // Tells three outcomes apart: -1 means the hook did not run or found no parent, 0 means the
    // parent had already lost its health component, and 5 means it was whole.
    float parentHealthSeen = -1.0f;
    child->onDestroy = [this, &parentHealthSeen](HookScript& self)
    {
        Entity* up = self.m_Entity->GetParent();
        if (up != nullptr)
            parentHealthSeen = systems->GetComponent<HealthComponent>(up) != nullptr
                                   ? systems->GetComponent<HealthComponent>(up)->health
                                   : 0.0f;
    };
    Frames(1);
    game->DestroyEntity(parent->m_Entity);
    Frames(1);
    EXPECT_EQ(parentHealthSeen, 5.0f);
    // The parent's OnDestroy comes first, then its children's.
    const auto first = std::find(log.calls.begin(), log.calls.end(), "parent.OnDestroy");
    const auto second = std::find(log.calls.begin(), log.calls.end(), "child.OnDestroy");
    // A missing parent entry makes first equal end() and fails the check. That the child's hook
    // ran is already shown by the 5.0 above.
    EXPECT_LT(first, second);
}

TEST_F(RemovalPathTest, AddingAnEntityTwiceIsRefusedWithOneLine)
{
    Entity* e = Make("twice")->m_Entity;
    Console::TakeErr();
    game->AddEntity(e);
    EXPECT_NE(Console::TakeErr().find("AddEntity"), std::string::npos);
    Frames(1);
    // One entity sits in slot 0. A second accepted add would have made this 1.
    EXPECT_EQ(GameManager::lastEntityIndex, 0);
    EXPECT_EQ(Count("twice.Start"), 1u);
    game->DestroyEntity(e);
    Frames(1);
    // Back to -1, the empty world, so a single destroy is enough and no duplicate entry remains.
    EXPECT_EQ(GameManager::lastEntityIndex, -1);
}
} // namespace
