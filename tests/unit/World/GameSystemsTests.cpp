/*
 * Checks how a game extends the engine with its own systems and component types. A logging system
 * and recording scripts write into one shared list, so a test can compare the exact order of
 * Start, entity added, Update and entity removed calls across both. The other tests add, remove
 * and iterate components through the systems manager, and pin down which entities ForEach visits,
 * in what order, and what happens when a component goes during the visit.
 */
#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Core/Entity.h"
#include "Systems/CameraSystem.h"
#include "Systems/ECSystem.h"
#include "common/GameFixture.h"
#include "common/RecordingScripts.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A game's own system that logs what the engine tells it.
class LoggingSystem : public ECSystem
{
public:
    // Keeps a reference to the log, not a copy: instances given the same log build one interleaved
    // list, and the log must outlive their calls.
    LoggingSystem(CallLog& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    void Start(Entity** entities, ComponentList** components) override
    {
        ECSystem::Start(entities, components);
        m_Log.calls.push_back(m_Name + ".Start");
    }
    void OnEntityAdded(Entity* entity) override
    {
        m_Log.calls.push_back(m_Name + ".Added " + std::to_string(entity->id));
    }
    // Reads the entity's id, so this relies on being called while the entity still exists.
    void OnEntityRemoved(Entity* entity) override
    {
        m_Log.calls.push_back(m_Name + ".Removed " + std::to_string(entity->id));
    }
    void Update() override { m_Log.calls.push_back(m_Name + ".Update"); }

private:
    CallLog& m_Log;
    std::string m_Name;
};

class GameSystemsTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Set before a test calls Start, which brings in the scene script. The pointer leads into
        // this fixture object, and gtest makes a new one for each test, so it has to be set every
        // time.
        RecordingSceneScript::log = &sceneLog;
    }

    // Without a name the entity gets no script and adds no script lines to the log. A script is
    // attached before the entity is handed to the game, so its Start is part of the first frame.
    Entity* Spawn(const std::string& scriptName = "")
    {
        Entity* entity = new Entity();
        if (!scriptName.empty())
            entity->AttachScript<RecordingEntityScript>(log, scriptName);
        game->AddEntity(entity);
        return entity;
    }

    CallLog log;
    // Separate from log, so that the scene script's calls do not get into the exact sequences
    // compared below.
    CallLog sceneLog;
};

// Compares whole call sequences, so an extra, missing or moved call fails the test.
TEST_F(GameSystemsTest, AGamesSystemsRunAmongTheEnginesByOrderAndHearOfEntities)
{
    // The one with order 5 is added before the one with order 1, so the expected "early" before
    // "late" can only come from the number.
    systems->AddSystem<LoggingSystem>(5, log, "late");
    systems->AddSystem<LoggingSystem>(1, log, "early");
    Start<EmptyScene, RecordingSceneScript>();
    Entity* a = Spawn("a");
    Frames(1);
    // The script's Start comes before the systems hear of the entity, and its Update before
    // theirs.
    const std::vector<std::string> first = {"early.Start",  "late.Start", "a.Start",      "early.Added 0",
                                            "late.Added 0", "a.Update",   "early.Update", "late.Update"};
    EXPECT_EQ(log.calls, first);

    // One added while the world runs starts at once and meets the entities already there.
    log.calls.clear();
    // Order 3 puts it between 1 and 5 in the next frame. Its Start and the news of entity 0 are
    // logged inside this call, before any frame runs.
    systems->AddSystem<LoggingSystem>(3, log, "middle");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"middle.Start", "middle.Added 0"}));
    log.calls.clear();
    game->DestroyEntity(a);
    // The list has no a.Update: an entity destroyed between frames is removed before that frame's
    // scripts update.
    Frames(1);
    // Its script's OnDestroy runs while it is whole, then systems hear of it as its components go.
    const std::vector<std::string> second = {"a.OnDestroy",    "early.Removed 0", "middle.Removed 0",
                                             "late.Removed 0", "early.Update",    "middle.Update",
                                             "late.Update"};
    EXPECT_EQ(log.calls, second);
}

// Of the five entities, numbers 0, 1, 3 and 4 have health and 0, 2 and 4 a sphere, so asking for
// both must give 0 and 4.
TEST_F(GameSystemsTest, ForEachVisitsTheEntitiesWithEveryTypeInTheFirstTypesOrder)
{
    Start<EmptyScene, RecordingSceneScript>();
    struct Made
    {
        bool health, sphere, box;
    };
    const Made made[] = {{true, true, false},
                         {true, false, false},
                         {false, true, false},
                         {true, false, true},
                         {true, true, false}};
    std::vector<Entity*> entities;
    for (const Made& m : made)
    {
        Entity* e = Spawn();
        if (m.health)
            systems->AddComponent<HealthComponent>(e)->health = 10 + e->id;
        if (m.sphere)
            systems->AddComponent<SphereCollisionComponent>(e);
        if (m.box)
            systems->AddComponent<OBBCollisionComponent>(e);
        entities.push_back(e);
    }
    Frames(1);
    std::vector<int32_t> visited;
    systems->ForEach<HealthComponent, SphereCollisionComponent>(
        [&](Entity& e, HealthComponent& health, SphereCollisionComponent&)
        {
            // Health was set to 10 plus the id, so a component handed over with the wrong entity
            // would be noticed.
            EXPECT_EQ(health.health, 10 + e.id);
            visited.push_back(e.id);
        });
    EXPECT_EQ(visited, (std::vector<int32_t>{entities[0]->id, entities[4]->id})) << "not the box collider";

    // The order is the first type's: the order its components were added, except that the last
    // one takes the place of one that goes.
    game->DestroyEntity(entities[0]);
    // The health components stood in the order 0, 1, 3, 4. When 0 goes, the last one fills its
    // place, which leaves 4, 1, 3.
    Frames(1);
    visited.clear();
    systems->ForEach<HealthComponent>([&](Entity& e, HealthComponent&) { visited.push_back(e.id); });
    EXPECT_EQ(visited, (std::vector<int32_t>{entities[4]->id, entities[1]->id, entities[3]->id}));

    // Removing the visited entity's own component of the first type skips nobody: the last one,
    // which takes its place, is visited next.
    visited.clear();
    // From 4, 1, 3: visiting 4 removes it and 3 moves to the front, then 3 goes and 1 moves there,
    // then 1 goes. That makes three visits; stepping on after each removal would miss some.
    systems->ForEach<HealthComponent>(
        [&](Entity& e, HealthComponent&)
        {
            visited.push_back(e.id);
            systems->RemoveComponent<HealthComponent>(&e);
        });
    EXPECT_EQ(visited.size(), 3u);
    EXPECT_EQ(systems->ComponentCount<HealthComponent>(), 0u);
}

TEST_F(GameSystemsTest, RemoveComponentTellsItsSystemAndLeavesTheRest)
{
    Start<EmptyScene, RecordingSceneScript>();
    Entity* e = Spawn();
    systems->AddComponent<HealthComponent>(e);
    CameraComponent* camera = systems->AddComponent<CameraComponent>(e);
    CameraSystem::GetInstance()->SetActiveCamera(camera);
    Frames(1);
    EXPECT_FALSE(systems->RemoveComponent<SphereCollisionComponent>(e)) << "it has none";
    // The active camera is a plain pointer to this component, so the camera system has to drop it
    // when the component goes.
    EXPECT_TRUE(systems->RemoveComponent<CameraComponent>(e));
    EXPECT_EQ(systems->GetComponent<CameraComponent>(e), nullptr);
    EXPECT_FALSE(systems->HasComponent<CameraComponent>(e));
    EXPECT_EQ(CameraSystem::GetInstance()->GetActiveCamera(), nullptr) << "the camera system forgot it";
    EXPECT_NE(systems->GetComponent<HealthComponent>(e), nullptr);
    EXPECT_TRUE(systems->RemoveComponent<HealthComponent>(e));
    EXPECT_FALSE(systems->HasAnyComponent(e));
    // The entity lives on with no components and no camera is active; frames must still run.
    Frames(2);
}
// A game's own component types: no flag, no limit on their number.
struct Spin : Component
{
    float speed = 0.0f;
};
// Each N makes a distinct type. Its value starts as N, so a lookup that returns another tag's
// component can be told.
template <int N> struct Tag : Component
{
    int value = N;
};

// The fold over the comma operator makes one AddComponent call for each number, from left to
// right.
template <int... N> void AddTags(SystemsManager* systems, Entity* e, std::integer_sequence<int, N...>)
{
    (systems->AddComponent<Tag<N>>(e), ...);
}

// Stops at the first tag that fails. The null test stands before the read of value, so a missing
// component gives false instead of a crash.
template <int... N> bool HasAllTags(SystemsManager* systems, Entity* e, std::integer_sequence<int, N...>)
{
    return ((systems->GetComponent<Tag<N>>(e) != nullptr && systems->GetComponent<Tag<N>>(e)->value == N) &&
            ...);
}

TEST_F(GameSystemsTest, AGamesOwnComponentTypesAsManyAsItNeeds)
{
    systems->AddSystem<LoggingSystem>(6, log, "game");
    Start<EmptyScene, RecordingSceneScript>();
    Entity* a = Spawn();
    Entity* b = Spawn();
    // The numbers 0 to 39, hence forty different component types.
    const auto forty = std::make_integer_sequence<int, 40>();
    AddTags(systems, a, forty);
    systems->AddComponent<Spin>(a)->speed = 2.0f;
    systems->AddComponent<HealthComponent>(a);
    systems->AddComponent<Spin>(b)->speed = 3.0f;
    // A second add returns the existing component without resetting it: speed is still 3, not the
    // default 0.
    EXPECT_EQ(systems->AddComponent<Spin>(b)->speed, 3.0f) << "one of each type: the same one again";
    EXPECT_TRUE(HasAllTags(systems, a, forty));
    EXPECT_EQ(systems->GetComponent<Tag<0>>(b), nullptr);
    // By now this entity holds 42 components: forty tags, Spin and health. Only health shows in
    // the mask.
    EXPECT_EQ(a->componentMask, HealthComponent::typeFlag) << "no flag bit is used by a game's type";
    Frames(1);

    std::vector<float> speeds;
    // The second entity has Spin but no health, so it is left out here and appears in the next
    // loop.
    systems->ForEach<Spin, HealthComponent>([&](Entity&, Spin& spin, HealthComponent&)
                                            { speeds.push_back(spin.speed); });
    EXPECT_EQ(speeds, (std::vector<float>{2.0f}));
    speeds.clear();
    systems->ForEach<Spin>([&](Entity&, Spin& spin) { speeds.push_back(spin.speed); });
    EXPECT_EQ(speeds, (std::vector<float>{2.0f, 3.0f})) << "in the order the components were added";

    EXPECT_TRUE(systems->RemoveComponent<Spin>(a));
    EXPECT_FALSE(systems->HasComponent<Spin>(a));
    EXPECT_TRUE(systems->HasAnyComponent(b));
    // Built before the destruction, because the id cannot be read once the entity has gone.
    const std::string removed = "game.Removed " + std::to_string(a->id);
    game->DestroyEntity(a);
    Frames(1);
    speeds.clear();
    systems->ForEach<Spin>([&](Entity&, Spin& spin) { speeds.push_back(spin.speed); });
    EXPECT_EQ(speeds, (std::vector<float>{3.0f}));
    // The entity still had forty tags and health when it went, yet the system hears of it once,
    // not once per component.
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), removed), 1);
}
} // namespace
