#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Core/Entity.h"
#include "Managers/DirectXWindowManager.h"
#include "Managers/InputsManager.h"
#include "Systems/CameraSystem.h"
#include "common/GameFixture.h"
#include "common/RecordingScripts.h"

#include <algorithm>
#include <string>

namespace
{
CallLog* g_Log = nullptr;
int g_ScenesAlive = 0;
int g_SceneScriptsAlive = 0;
int g_EntityScriptsAlive = 0;

void Record(const std::string& call)
{
    if (g_Log != nullptr)
        g_Log->calls.push_back(call);
}

// An entity script owned by its entity, holding a key callback like a player script does.
struct CountedScript : EntityScript
{
    CountedScript(Entity* entity, std::string name) : EntityScript(entity), m_Name(std::move(name))
    {
        ++g_EntityScriptsAlive;
    }
    ~CountedScript() override { --g_EntityScriptsAlive; }
    void Start() override
    {
        Record(m_Name + ".Start");
        InputsManager::GetInstance()->RegisterEventToKey(Key::Z, KeyState::Held,
                                                         [this](Key) { ++m_Presses; });
    }
    void Update() override {}
    void OnDestroy() override { Record(m_Name + ".OnDestroy"); }

    std::string m_Name;
    int m_Presses = 0;
};

// A scene of two entities with every kind of component, a render item each and a following
// camera; "level" tells the two apart in the log.
template <int Level> class LevelScene : public Scene
{
public:
    LevelScene() { ++g_ScenesAlive; }
    ~LevelScene() override { --g_ScenesAlive; }
    void UserHookA() override {}
    void UserHookB() override {}
    void Init(GameManager* gameManager) override
    {
        Scene::Init(gameManager);
        SystemsManager* systems = SystemsManager::GetInstance();
        GeometryType box = GeometryType::Box;
        for (int i = 0; i < 2; ++i)
        {
            Entity* entity = new Entity();
            entity->AttachScript<CountedScript>("L" + std::to_string(Level) + "e" + std::to_string(i));
            systems->AddComponent<HealthComponent>(entity);
            systems->AddComponent<SphereCollisionComponent>(entity)->bodyType = CollisionBodyType::Dynamic;
            m_GameManager->AddEntity(entity);
            DirectXWindowManager::GetInstance()->BuildRenderItems(box, entity);
            if (i == 0)
            {
                CameraComponent* camera = systems->AddComponent<CameraComponent>(entity);
                camera->isFollowing = true;
                CameraSystem::GetInstance()->SetActiveCamera(camera);
            }
        }
    }
};

template <int Level> struct LevelScript : SceneScript<LevelScene<Level>>
{
    LevelScript() { ++g_SceneScriptsAlive; }
    ~LevelScript() override { --g_SceneScriptsAlive; }
    void Start() override { Record("L" + std::to_string(Level) + ".Start"); }
    void Update() override
    {
        if (changeRequested)
            return;
        changeRequested = true;
        // Asked in the middle of a frame: the frame ends on the old world.
        if (Level == 1)
            GameManager::GetInstance()->ChangeScene<LevelScene<2>, LevelScript<2>>();
        else
            GameManager::GetInstance()->ChangeScene<LevelScene<1>, LevelScript<1>>();
        Record("L" + std::to_string(Level) + ".ChangeRequested");
    }
    void OnDestroy() override { Record("L" + std::to_string(Level) + ".OnDestroy"); }
    bool changeRequested = false;
};

// Leaves debris behind when it goes, as an exploding object would.
struct DebrisScript : EntityScript
{
    using EntityScript::EntityScript;
    void Start() override {}
    void Update() override {}
    void OnDestroy() override
    {
        Entity* debris = new Entity();
        debris->AttachScript<CountedScript>("debris");
        GameManager::GetInstance()->AddEntity(debris);
        SystemsManager::GetInstance()->AddComponent<HealthComponent>(debris);
    }
};

class SceneChangeTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        g_Log = &log;
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        g_Log = nullptr;
        EXPECT_EQ(g_ScenesAlive, 0);
        EXPECT_EQ(g_SceneScriptsAlive, 0);
        EXPECT_EQ(g_EntityScriptsAlive, 0);
    }
    CallLog log;
};

TEST_F(SceneChangeTest, OldWorldGoesAtTheFrameBoundaryThenTheNewSceneStarts)
{
    Start<LevelScene<1>, LevelScript<1>>();
    Frames(1); // level 1's entities start; its script asks for level 2
    EXPECT_EQ(g_ScenesAlive, 1) << "the change waits for the next frame";
    log.calls.clear();

    Frames(1);
    const std::vector<std::string> expected = {"L1e0.OnDestroy",    "L1e1.OnDestroy", "L1.OnDestroy",
                                               "L2.Start",          "L2e0.Start",     "L2e1.Start",
                                               "L2.ChangeRequested"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(g_ScenesAlive, 1);
    EXPECT_EQ(g_SceneScriptsAlive, 1) << "the old scene's script is deleted with it";
    EXPECT_EQ(g_EntityScriptsAlive, 2);
    EXPECT_EQ(GameManager::lastEntityIndex, 1);
    EXPECT_EQ(windowManager->GetRenderItems().size(), 2u);

    CameraComponent* camera = CameraSystem::GetInstance()->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->targetEntity, game->GetEntities()[0]);
}

TEST_F(SceneChangeTest, ShutdownEndsTheLastSceneAsAChangeDoes)
{
    Start<LevelScene<1>, LevelScript<1>>();
    Frames(1);
    log.calls.clear();
    game->Shutdown();
    const std::vector<std::string> expected = {"L1e0.OnDestroy", "L1e1.OnDestroy", "L1.OnDestroy"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(g_ScenesAlive, 0);
    EXPECT_EQ(g_SceneScriptsAlive, 0) << "the scene script goes with its scene";
}

TEST_F(SceneChangeTest, CreateSceneReplacesTheSceneItFinds)
{
    Start<LevelScene<1>, LevelScript<1>>();
    Frames(1);
    game->CreateScene<LevelScene<2>, LevelScript<2>>();
    EXPECT_EQ(g_ScenesAlive, 1);
    EXPECT_EQ(g_SceneScriptsAlive, 1);
    EXPECT_EQ(GameManager::lastEntityIndex, -1) << "the old entities are gone, the new ones queued";
    Frames(1);
    EXPECT_EQ(GameManager::lastEntityIndex, 1);
}

// What an OnDestroy queues while the old world goes belongs to it: it goes too, and the new
// scene's entities take their slots as if nothing had been queued.
TEST_F(SceneChangeTest, EntitiesQueuedWhileTheOldWorldGoesGoWithIt)
{
    Start<LevelScene<1>, LevelScript<1>>();
    Entity* exploding = new Entity();
    exploding->AttachScript<DebrisScript>();
    game->AddEntity(exploding);
    Frames(1); // the level asks for level 2
    log.calls.clear();
    Frames(1);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "debris.OnDestroy"), 1);
    EXPECT_EQ(g_EntityScriptsAlive, 2);
    ASSERT_EQ(GameManager::lastEntityIndex, 1);
    for (int32_t i = 0; i <= GameManager::lastEntityIndex; ++i)
    {
        Entity* entity = game->GetEntities()[i];
        EXPECT_EQ(entity->index, i);
        EXPECT_NE(systems->GetComponent<HealthComponent>(entity), nullptr);
    }
}

using SceneChangeDeathTest = SceneChangeTest;

// CreateScene would delete the world under the system that called it.
TEST_F(SceneChangeDeathTest, CreateSceneDuringAnUpdateIsRefused)
{
    struct Replacer : SceneScript<LevelScene<1>>
    {
        void Start() override {}
        void Update() override { GameManager::GetInstance()->CreateScene<LevelScene<2>, LevelScript<2>>(); }
        void OnDestroy() override {}
    };
    Start<LevelScene<1>, Replacer>();
    EXPECT_DEATH(Frames(1), "CreateScene\\(\\) during an update: use ChangeScene\\(\\)\\.");
}

// Many changes in a row, with keys held so that the old scripts' callbacks would be called if
// they survived: clean under the sanitizers, and nothing accumulates.
TEST_F(SceneChangeTest, RepeatedChangesLeaveNothingBehind)
{
    Start<LevelScene<1>, LevelScript<1>>();
    Hold(Key::Z, true);
    for (int i = 0; i < 300; ++i)
        Frames(1);
    Hold(Key::Z, false);
    EXPECT_EQ(g_ScenesAlive, 1);
    EXPECT_EQ(g_SceneScriptsAlive, 1);
    EXPECT_EQ(g_EntityScriptsAlive, 2);
    EXPECT_EQ(GameManager::lastEntityIndex, 1);
    EXPECT_EQ(windowManager->GetRenderItems().size(), 2u);
}
} // namespace
