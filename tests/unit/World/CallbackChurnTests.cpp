/*
 * Runs a world on random operations until a target count is reached, with one random generator
 * deciding each step. The test body makes some operations itself, sets the keys and advances a
 * frame; scripts, key callbacks and FuzzSystem then call Act, which calls Operate, whose changes
 * can set off further callbacks. Check runs between frames and compares the engine's tables with
 * the handles and scripts the fixture has kept. A fatal assertion inside a callback only leaves
 * that callback, so Act and the main loop ask HasFatalFailure before going on.
 */
#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/InputsManager.h"
#include "World/EntityRegistry.h"
#include "common/GameFixture.h"
#include "common/RecordingScripts.h"

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

// Random operations made from inside every callback the engine makes (Start, Update, OnDestroy,
// OnCollision, key callbacks, a game system's Update and its component notifications), checked
// after every frame against what must always hold: every script's calls come in order and never
// after its end, every key callback's owner still lives, the array, the component lists, the pools
// and the masks agree, and nothing outlives its entity.
namespace
{
struct Shard : Component
{
    int pieces = 1;
};

// Declared ahead because the script and the system hold references to the fixture; their bodies
// that use it come after its definition.
class CallbackChurnTest;

struct FuzzScript : EntityScript
{
    // Moves forward only. Made may go straight to Ended, since an entity can be destroyed before
    // its script has started.
    enum class State
    {
        Made,
        Started,
        Ended
    };
    FuzzScript(Entity* entity, CallbackChurnTest& t);
    ~FuzzScript() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnCollision(CollisionResult) override;

    CallbackChurnTest& test;
    State state = State::Made;
};

// A game system that acts from its Update and from its notifications.
struct FuzzSystem : ECSystem
{
    explicit FuzzSystem(CallbackChurnTest& t) : test(t) {}
    void Update() override;
    void OnComponentAdded(Entity* entity) override;
    void OnComponentRemoved(Entity* entity, Component* component) override;
    CallbackChurnTest& test;
};

constexpr Key kKeys[] = {Key::Z, Key::Q, Key::S, Key::D};

class CallbackChurnTest : public GameFixture
{
public:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Has to be set before Start creates the scene, because the scene script reports through
        // this static pointer.
        RecordingSceneScript::log = &sceneLog;
        systems->AddSystem<FuzzSystem>(1, *this);
        Start<EmptyScene, RecordingSceneScript>();
    }

    // Gives 0 to n - 1, and n must be at least 1. Adding, removing or reordering a call shifts
    // every later draw, so a seed then stands for a different run.
    int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // A few random operations, as `self` (null: no script) would make them from `site`.
    void Act(FuzzScript* self, int budget)
    {
        // Notifications call back into the same operations: a bounded depth keeps it finite.
        if (depth >= 2 || HasFatalFailure())
            return;
        ++depth;
        // Makes 0 to budget operations: a budget of 2 gives none, one or two with equal chance.
        for (int n = Roll(budget + 1); n > 0; --n)
            Operate(self);
        --depth;
    }

    // Tries up to four random handles and skips those whose entity is gone. It can return null
    // even while entities live, so callers must check.
    Entity* PickLive()
    {
        for (int tries = 0; tries < 4 && !handles.empty(); ++tries)
        {
            if (Entity* e = game->Resolve(handles[static_cast<size_t>(Roll(static_cast<int>(handles.size())))]))
                return e;
        }
        return nullptr;
    }

    void Operate(FuzzScript* self)
    {
        // Counts calls from callbacks as well as from the main loop, and this total is what ends
        // the run.
        ++operations;
        Entity* target = PickLive();
        switch (Roll(16))
        {
        case 0:
        case 1:
        case 2: {
            Entity* made = new Entity();
            // Whole-number places on an 8 by 8 grid make spheres meet often, which OnCollision
            // needs in order to be exercised.
            made->transform->SetPosition(static_cast<float>(Roll(8)), 0.0f, static_cast<float>(Roll(8)));
            // Script and components go on before AddEntity, so entities that are not yet in the
            // world are covered too.
            if (Roll(4) != 0)
                made->AttachScript<FuzzScript>(*this);
            if (Roll(2) == 0)
                systems->AddComponent<Shard>(made);
            if (Roll(3) == 0)
                systems->AddComponent<SphereCollisionComponent>(made)->bodyType = CollisionBodyType::Dynamic;
            if (Roll(12) == 0)
            {
                // A prototype, deleted by its maker without ever being added.
                delete made;
                break;
            }
            game->AddEntity(made);
            handles.push_back(made->GetHandle());
            if (target != nullptr && Roll(3) == 0)
                game->SetParent(made, target);
            break;
        }
        case 3:
        case 4:
            if (target != nullptr)
            {
                gone.push_back(target);
                game->DestroyEntity(target);
                // Reads the handle after the first DestroyEntity, so it relies on the entity not
                // being freed within that call.
                if (Roll(3) == 0)
                    game->DestroyEntity(target->GetHandle()); // twice
            }
            break;
        case 5:
            // A script removes its entity while one of that script's own callbacks is still
            // running. Without a script, one of the latest 512 removed pointers is handed in
            // again.
            if (self != nullptr)
                game->DestroyEntity(self->m_Entity); // its own
            else if (!gone.empty())
                game->DestroyEntity(gone[gone.size() - 1 - static_cast<size_t>(Roll(static_cast<int>(std::min<size_t>(gone.size(), 512))))]); // stale
            break;
        case 6:
        case 7:
            Toggle<Shard>(target);
            break;
        case 8:
            Toggle<HealthComponent>(target);
            break;
        case 9:
            if (self != nullptr)
                systems->AddComponent<Shard>(self->m_Entity); // also from its OnDestroy
            break;
        case 10:
        case 11:
            if (self != nullptr)
            {
                FuzzScript* owner = self;
                const Key key = kKeys[Roll(4)];
                InputsManager::GetInstance()->RegisterEventToKey(key, static_cast<KeyState>(1 + Roll(3)),
                                                                 [this, owner](Key)
                                                                 {
                                                                     // Looks the pointer up by value first; the state may
                                                                     // only be read once the script is known to exist.
                                                                     ASSERT_TRUE(scripts.count(owner) != 0) << "a callback outlived its script";
                                                                     ASSERT_EQ(owner->state, FuzzScript::State::Started);
                                                                     Act(owner, 2);
                                                                 });
            }
            break;
        case 12:
            // Key and state are drawn without regard to what is registered, so there may be
            // nothing to remove.
            InputsManager::GetInstance()->UnregisterEventFromKey(kKeys[Roll(4)], static_cast<KeyState>(1 + Roll(3)));
            break;
        case 13:
            if (target != nullptr)
            {
                // One time in three the parent is null, which detaches the target. PickLive may
                // also return the target itself or one of its descendants, so SetParent is asked
                // for loops as well.
                Entity* parent = Roll(3) == 0 ? nullptr : PickLive();
                game->SetParent(target, parent, Roll(2) == 0);
            }
            break;
        case 14:
            if (target != nullptr && Roll(2) == 0)
                target->AttachScript<FuzzScript>(*this); // a state script switched
            break;
        case 15:
            // About one operation in 6400 (16 times 400) changes the scene, possibly from inside a
            // callback.
            if (Roll(400) == 0)
                game->ChangeScene<EmptyScene, RecordingSceneScript>();
            break;
        }
    }

    // Adds the component if the entity has none, removes it otherwise.
    template <typename T>
    void Toggle(Entity* entity)
    {
        if (entity == nullptr)
            return;
        if (systems->HasComponent<T>(entity))
            systems->RemoveComponent<T>(entity);
        else
            systems->AddComponent<T>(entity);
    }

    void Check()
    {
        Console::TakeErr();
        const int32_t last = GameManager::lastEntityIndex;
        std::set<const ComponentList*> lists;
        for (int32_t i = 0; i <= last; ++i)
        {
            Entity* e = game->GetEntities()[i];
            // Comes first because the following lines read through e, which is only valid if the
            // registry knows it.
            ASSERT_TRUE(EntityRegistry::Contains(e));
            ASSERT_EQ(e->index, i);
            ASSERT_EQ(game->Resolve(e->GetHandle()), e);
            const ComponentList* list = systems->GetComponentsArray()[i];
            // Counts the component types Operate hands out. A type added there must be added here,
            // or the list size below no longer matches.
            const size_t count = (systems->GetComponent<Shard>(e) != nullptr) +
                                 (systems->GetComponent<HealthComponent>(e) != nullptr) +
                                 (systems->GetComponent<SphereCollisionComponent>(e) != nullptr);
            ASSERT_EQ(list != nullptr ? list->size() : 0u, count) << "entity " << e->id;
            // The set refuses a list it already holds, which exposes two entities pointing at the
            // same one.
            ASSERT_TRUE(list == nullptr || lists.insert(list).second) << "two entities share one list";
            ASSERT_EQ(e->componentMask & HealthComponent::typeFlag,
                      systems->GetComponent<HealthComponent>(e) != nullptr ? HealthComponent::typeFlag : 0u);
        }
        // Every component belongs to an entity that exists: none outlived its entity.
        size_t shards = 0;
        std::vector<EntityHandle> kept;
        for (EntityHandle h : handles)
        {
            if (Entity* e = game->Resolve(h))
            {
                kept.push_back(h);
                shards += systems->GetComponent<Shard>(e) != nullptr;
            }
        }
        // Drops the handles that no longer resolve, which also keeps PickLive from wasting its
        // tries on them.
        handles.swap(kept);
        // A Shard left behind by a removed entity would still be counted on the left but not be
        // reached through a live handle.
        ASSERT_EQ(systems->ComponentCount<Shard>(), shards);
        for (FuzzScript* script : scripts)
            ASSERT_TRUE(script->state != FuzzScript::State::Started || script->m_Entity->script == script);
    }

    // ENGINE_CHURN_SEED picks another sequence (to look further than the suite's).
    std::mt19937 random{std::getenv("ENGINE_CHURN_SEED") != nullptr
                            ? static_cast<std::mt19937::result_type>(std::atol(std::getenv("ENGINE_CHURN_SEED")))
                            : 20261218u};
    std::vector<EntityHandle> handles;
    std::vector<Entity*> gone; // only ever handed to DestroyEntity, which tells they are gone
    // Scripts that exist right now: the constructor inserts and the destructor erases, so the set
    // owns nothing.
    std::set<FuzzScript*> scripts;
    long operations = 0;
    int depth = 0;
    CallLog sceneLog;
};

FuzzScript::FuzzScript(Entity* entity, CallbackChurnTest& t) : EntityScript(entity), test(t)
{
    test.scripts.insert(this);
}
FuzzScript::~FuzzScript()
{
    test.scripts.erase(this);
}
void FuzzScript::Start()
{
    ASSERT_EQ(state, State::Made);
    // Set before Act, because an operation in there may lead to a callback that already expects
    // Started.
    state = State::Started;
    test.Act(this, 2);
}
void FuzzScript::Update()
{
    ASSERT_EQ(state, State::Started) << "an Update before Start or after OnDestroy";
    test.Act(this, 1);
}
void FuzzScript::OnDestroy()
{
    ASSERT_NE(state, State::Ended) << "a second OnDestroy";
    // Set before Act as well, so that a second OnDestroy caused by these operations is caught.
    state = State::Ended;
    test.Act(this, 2);
}
void FuzzScript::OnCollision(CollisionResult)
{
    ASSERT_EQ(state, State::Started);
    test.Act(this, 1);
}
void FuzzSystem::Update()
{
    // Without a script, the operations that need one do nothing, apart from case 5, which turns to
    // the removed pointers.
    test.Act(nullptr, 1);
}
void FuzzSystem::OnComponentAdded(Entity*)
{
    if (test.Roll(4) == 0)
        test.Act(nullptr, 1);
}
void FuzzSystem::OnComponentRemoved(Entity*, Component*)
{
    if (test.Roll(4) == 0)
        test.Act(nullptr, 1);
}

TEST_F(CallbackChurnTest, OperationsFromInsideEveryCallbackKeepTheWorldWhole)
{
    // ENGINE_CHURN_OPERATIONS sets the count (the soak label runs more).
    const char* asked = std::getenv("ENGINE_CHURN_OPERATIONS");
    const long target = asked != nullptr ? std::atol(asked) : 1000000;
    int frame = 0;
    while (operations < target && !HasFatalFailure())
    {
        // Made outside any callback, these guarantee at least six operations a frame even when no
        // script is alive.
        for (int i = 0; i < 6; ++i)
            Operate(nullptr);
        for (Key key : kKeys)
            Hold(key, Roll(2) == 0);
        Frames(1);
        ++frame;
        Check();
        // Keep the world small enough that a frame stays cheap.
        if (GameManager::lastEntityIndex > 400)
            game->ChangeScene<EmptyScene, RecordingSceneScript>();
    }
    // Covers only the check below: if a fatal failure ended the loop early, the count falls short
    // and the message names the frame it stopped at.
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_GE(operations, target);
}
} // namespace
