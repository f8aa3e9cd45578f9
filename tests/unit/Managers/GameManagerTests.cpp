/*
 * Runs the game manager frame by frame and checks its entity array, the component lists that
 * follow the entities, and the script callbacks. Adding and destroying only queue a request;
 * Update commits additions first and removals after them. A removal fills the hole with the last
 * entity, so slots change while ids do not. Tests that shut the manager down in a loop have to
 * call Init and StartSystems again before the next round.
 */
#include "Components/HealthComponent.h"
#include "Core/Transform.h"
#include "common/EngineFixture.h"
#include "common/RecordingScripts.h"

#include <algorithm>
#include <memory>
#include <vector>

// CreateScene builds the scene script from its type alone, so the log reaches it through this
// static pointer, which a test must set beforehand.
CallLog* RecordingSceneScript::log = nullptr;

namespace
{
class GameManagerTest : public EngineFixture
{
protected:
    // A fixture's members are destroyed after its TearDown, so scripts that are destroyed during
    // TearDown can still write here.
    CallLog log;
};

TEST_F(GameManagerTest, SecondInitIsRefused)
{
    EXPECT_FALSE(game->Init());
}

TEST_F(GameManagerTest, QueuedEntitiesGetConsecutiveSlotsWhenCommitted)
{
    Entity* a = Spawn();
    Entity* b = Spawn();
    // The slot number is handed out when the entity is queued, although the array has not taken it
    // yet. Queued entities must therefore be counted, or a and b would both get slot 0.
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(GameManager::lastEntityIndex, -1) << "additions only queue";
    game->Update();
    EXPECT_EQ(GameManager::lastEntityIndex, 1);
    EXPECT_EQ(At(0), a);
    EXPECT_EQ(At(1), b);
    Entity* c = Spawn();
    EXPECT_EQ(c->index, 2);
}

TEST_F(GameManagerTest, IdsAreSerialAndNeverReused)
{
    Entity* a = Spawn();
    // The id is taken in the constructor and not in AddEntity, so this entity leaves a gap between
    // a and b.
    Entity* unused = new Entity(); // never handed over, still consumes an id
    Entity* b = Spawn();
    EXPECT_EQ(unused->id, a->id + 1);
    EXPECT_EQ(b->id, a->id + 2);
    game->Update();
    const int32_t lastId = b->id;
    game->DestroyEntity(a);
    game->Update();
    Entity* c = Spawn();
    EXPECT_GT(c->id, lastId);
    // It was never queued, so the manager does not own it and the test has to delete it.
    delete unused;
}

// Removal keeps the array dense: the last entity moves into the hole with its component list.
TEST_F(GameManagerTest, SwapRemoveKeepsArrayDense)
{
    struct Case
    {
        int removed;
        std::vector<int> expectedOrder; // original positions of the survivors, by slot
    };
    // With slot 1 removed from four entities, the one in slot 3 moves there and the order becomes
    // 0, 3, 2.
    const Case cases[] = {
        {0, {3, 1, 2}}, {1, {0, 3, 2}}, {3, {0, 1, 2}}, // the last slot is only cleared
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.removed);
        std::vector<Entity*> spawned;
        std::vector<HealthComponent*> health;
        for (int i = 0; i < 4; ++i)
        {
            spawned.push_back(Spawn());
            health.push_back(systems->AddComponent<HealthComponent>(spawned.back()));
            // The value records the original position, so a component list that failed to move
            // with its entity would show the wrong number.
            health.back()->health = static_cast<float>(i);
        }
        game->Update();
        game->DestroyEntity(spawned[static_cast<size_t>(c.removed)]);
        game->Update();
        ASSERT_EQ(GameManager::lastEntityIndex, 2);
        for (int slot = 0; slot < 3; ++slot)
        {
            Entity* e = At(slot);
            EXPECT_EQ(e, spawned[static_cast<size_t>(c.expectedOrder[static_cast<size_t>(slot)])]);
            EXPECT_EQ(e->index, slot);
            ASSERT_NE(systems->GetComponent<HealthComponent>(e), nullptr);
            EXPECT_EQ(systems->GetComponent<HealthComponent>(e)->health,
                      static_cast<float>(c.expectedOrder[static_cast<size_t>(slot)]));
        }
        EXPECT_EQ(game->GetEntities()[3], nullptr);
        // A restart gives the next case an empty array, with slots counted from 0 again.
        game->Shutdown();
        ASSERT_TRUE(game->Init());
        systems->StartSystems(game->GetEntities());
    }
}

TEST_F(GameManagerTest, AdditionsAreCommittedBeforeRemovalsInOneUpdate)
{
    Entity* a = Spawn();
    Own(new RecordingEntityScript(a, log, "a"));
    // The request comes while the entity is still queued for addition. One Update must then add
    // it, start its script and remove it again, leaving the array empty at -1.
    game->DestroyEntity(a);
    game->Update();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a.Start", "a.OnDestroy"}));
    EXPECT_EQ(GameManager::lastEntityIndex, -1);
}

// Every entity is deleted exactly once, however often and in whatever order a frame asked for
// it (a second delete is a use after free that the sanitizers stop).
TEST_F(GameManagerTest, EachEntityIsDestroyedOnceWhateverTheCalls)
{
    enum Step
    {
        Commit,  // queue the entity and run an update before the steps below
        Destroy, // DestroyEntity
        Update,
        Shutdown,
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // Rows without Commit ask for the removal while the entity is still waiting to be added, the
    // other path to a double delete.
    const Case cases[] = {
        {"destroyed twice in one frame", {Commit, Destroy, Destroy, Update}},
        {"destroyed, then shut down", {Commit, Destroy, Shutdown}},
        {"destroyed twice, then shut down", {Commit, Destroy, Destroy, Shutdown}},
        {"queued for addition, destroyed twice", {Destroy, Destroy, Update}},
        {"queued for addition, destroyed, then shut down", {Destroy, Shutdown}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        // The bystander is spawned first and takes slot 0, e takes slot 1. Once e is gone, the
        // last index must be 0 with the bystander unmoved.
        Entity* bystander = Spawn();
        Own(new RecordingEntityScript(bystander, log, "bystander"));
        Entity* e = Spawn();
        Own(new RecordingEntityScript(e, log, "e"));
        systems->AddComponent<HealthComponent>(e);
        // Commit has its effect here; the loop below has no branch for it and passes over it.
        if (c.steps.front() == Commit)
            game->Update();
        bool shutDown = false;
        for (Step step : c.steps)
        {
            if (step == Destroy)
                game->DestroyEntity(e);
            else if (step == Update)
                game->Update();
            else if (step == Shutdown)
            {
                game->Shutdown();
                shutDown = true;
            }
        }
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "e.OnDestroy"), 1);
        if (!shutDown)
        {
            EXPECT_EQ(GameManager::lastEntityIndex, 0);
            EXPECT_EQ(At(0), bystander);
            EXPECT_EQ(bystander->index, 0);
            // Cases that ended with an Update are shut down here, so the bystander's single
            // OnDestroy can be checked for either ending.
            game->Shutdown();
        }
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "bystander.OnDestroy"), 1);
        ASSERT_TRUE(game->Init());
        systems->StartSystems(game->GetEntities());
    }
}

TEST_F(GameManagerTest, GrowthAt511KeepsEntitiesAndComponents)
{
    std::vector<Entity*> spawned;
    // 511 entities fill slots 0 to 510 and leave one of the 512 free. The next entity would still
    // fit in slot 511, yet it triggers the growth, so the array grows before it is completely
    // full.
    for (int i = 0; i < 511; ++i)
    {
        spawned.push_back(Spawn());
        systems->AddComponent<HealthComponent>(spawned.back())->health = static_cast<float>(i);
    }
    game->Update();
    ASSERT_EQ(GameManager::lastEntityIndex, 510);
    ASSERT_EQ(GameManager::entityArraySize, 512);

    Entity* next = Spawn();
    // The component-list array grows at once, the entity array with the next update.
    EXPECT_EQ(GameManager::entityArraySize, 512);
    // The component is added while the two arrays differ in size; the later growth of the entity
    // array must not lose it.
    systems->AddComponent<HealthComponent>(next)->health = 511.0f;
    game->Update();
    EXPECT_EQ(GameManager::entityArraySize, 1024);
    EXPECT_EQ(At(511), next);
    for (int i = 0; i <= 511; ++i)
    {
        HealthComponent* health = systems->GetComponent<HealthComponent>(At(i));
        ASSERT_NE(health, nullptr);
        EXPECT_EQ(health->health, static_cast<float>(i));
    }
    // The systems see the grown arrays, too: a full frame touches every slot.
    for (int i = 0; i < 400; ++i)
        Spawn();
    game->Update();
    game->Update();
    // 512 entities and 400 more make 912, so the last index is 911.
    EXPECT_EQ(GameManager::lastEntityIndex, 911);
}

// More entities queued in one frame than there are free slots: the arrays grow as often as needed.
TEST_F(GameManagerTest, QueueBeyondFreeSlotsInOneFrame)
{
    std::vector<Entity*> spawned;
    for (int i = 0; i < 2000; ++i)
    {
        spawned.push_back(Spawn());
        // Only every third entity gets a component, so that growth is checked for empty lists as
        // well as filled ones.
        if (i % 3 == 0)
            systems->AddComponent<HealthComponent>(spawned.back())->health = static_cast<float>(i);
    }
    game->Update();
    // One commit has to double twice, 512 to 1024 to 2048, before 2000 entities fit.
    EXPECT_EQ(GameManager::entityArraySize, 2048);
    ASSERT_EQ(GameManager::lastEntityIndex, 1999);
    for (int i = 0; i < 2000; ++i)
    {
        EXPECT_EQ(At(i), spawned[static_cast<size_t>(i)]);
        HealthComponent* health = systems->GetComponent<HealthComponent>(At(i));
        EXPECT_EQ(health != nullptr, i % 3 == 0);
        if (health != nullptr)
        {
            EXPECT_EQ(health->health, static_cast<float>(i));
        }
    }
    // Slots that came with growth hold no list: removing component-less entities there is clean.
    for (int i = 1990; i < 2000; ++i)
        game->DestroyEntity(spawned[static_cast<size_t>(i)]);
    game->Update();
    EXPECT_EQ(GameManager::lastEntityIndex, 1989);
}

// Scripts queue entities from Start and OnDestroy while the game manager commits its queues:
// every entity still gets its own slot, and its components stay its own.
TEST_F(GameManagerTest, EntitiesQueuedWhileQueuesAreCommittedKeepTheirSlots)
{
    // Queues one child from inside a callback, with m_OnStart choosing Start or OnDestroy. The
    // child's health of 7 marks it, so it can be recognised later in whatever slot it gets.
    struct Spawner : EntityScript
    {
        Spawner(Entity* entity, bool onStart) : EntityScript(entity), m_OnStart(onStart) {}
        void Start() override
        {
            if (m_OnStart)
                Spawn();
        }
        void Update() override {}
        void OnDestroy() override
        {
            if (!m_OnStart)
                Spawn();
        }
        void Spawn()
        {
            Entity* child = new Entity();
            GameManager::GetInstance()->AddEntity(child);
            SystemsManager::GetInstance()->AddComponent<HealthComponent>(child)->health = 7.0f;
        }
        bool m_OnStart;
    };
    for (bool onStart : {true, false})
    {
        SCOPED_TRACE(onStart ? "queued from Start" : "queued from OnDestroy");
        // The entities a, spawner and b are queued for slots 0, 1 and 2. In the OnDestroy round
        // two of them leave and b has to move down while a child is being queued, so a slot number
        // fixed too early would clash.
        Entity* a = Spawn();
        Entity* spawner = new Entity();
        Own(new Spawner(spawner, onStart));
        game->AddEntity(spawner);
        Entity* b = Spawn();
        systems->AddComponent<HealthComponent>(b)->health = 3.0f;
        game->Update();
        if (!onStart)
        {
            game->DestroyEntity(spawner);
            game->DestroyEntity(a);
            game->Update();
        }
        game->Update(); // commits what was queued meanwhile
        // The Start round ends with four entities and a last index of 3, the OnDestroy round with
        // b and the child and a last index of 1. The check uses the lower of the two.
        ASSERT_GE(GameManager::lastEntityIndex, 1);
        int children = 0;
        for (int32_t i = 0; i <= GameManager::lastEntityIndex; ++i)
        {
            Entity* entity = At(i);
            EXPECT_EQ(entity->index, i);
            if (HealthComponent* health = systems->GetComponent<HealthComponent>(entity))
                children += health->health == 7.0f ? 1 : 0;
        }
        EXPECT_EQ(children, 1);
        // A child that landed in b's slot or list would show up here as 7 instead of 3.
        EXPECT_EQ(systems->GetComponent<HealthComponent>(b)->health, 3.0f);
        game->Shutdown();
        ASSERT_TRUE(game->Init());
        systems->StartSystems(game->GetEntities());
    }
}

TEST_F(GameManagerTest, CreateSceneBindsSceneAndScript)
{
    RecordingSceneScript::log = &log;
    EmptyScene* scene = game->CreateScene<EmptyScene, RecordingSceneScript>();
    EXPECT_EQ(game->GetScene(), scene);
    auto* script = static_cast<RecordingSceneScript*>(scene->GetScript());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->m_Scene, scene);
    EXPECT_EQ(scene->GetGameManager(), game);
    // A second Init keeps the first game manager and the script.
    scene->Init(nullptr);
    EXPECT_EQ(scene->GetGameManager(), game);
    EXPECT_EQ(scene->GetScript(), script);
    EXPECT_TRUE(log.calls.empty()) << "the scene script starts with the loop, not here";
}

TEST_F(GameManagerTest, ChurnStaysCleanUnderSanitizers)
{
    std::vector<Entity*> live;
    for (int cycle = 0; cycle < 20000; ++cycle)
    {
        Entity* e = Spawn();
        systems->AddComponent<HealthComponent>(e);
        e->transform->SetPosition(static_cast<float>(cycle), 0.0f, 0.0f);
        live.push_back(e);
        if (live.size() > 16)
        {
            // Remove one from the middle: exercises the swap path.
            size_t victim = static_cast<size_t>(cycle) % live.size();
            // The pointer stays valid until Update carries out the removal, and it has to leave
            // the list before that.
            game->DestroyEntity(live[victim]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
        }
        game->Update();
    }
    // The list is cut back to 16 in each later cycle, so the last index ends at 15.
    EXPECT_EQ(GameManager::lastEntityIndex, static_cast<int32_t>(live.size()) - 1);
    for (int32_t i = 0; i <= GameManager::lastEntityIndex; ++i)
        EXPECT_EQ(At(i)->index, i);
}
} // namespace
