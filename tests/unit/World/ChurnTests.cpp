#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "World/Hierarchy.h"
#include "common/GameFixture.h"
#include "common/RecordingScripts.h"

#include <functional>
#include <map>
#include <random>
#include <vector>

namespace
{
// What should exist: every entity by handle, with its parent and components, as the world must be
// after each frame boundary. Requests made during a frame (from a script) or between frames
// (from outside) take effect at the next boundary, as the engine promises.
struct Model
{
    struct Node
    {
        EntityHandle parent;
        bool committed = false; // in the dense array
        bool dying = false;
    };
    std::map<uint64_t, Node> nodes;
    std::vector<EntityHandle> dead;
    std::vector<EntityHandle> toAdd;
    std::vector<EntityHandle> toDestroy;
    bool sceneChange = false;

    static uint64_t Key(EntityHandle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }
    Node* Find(EntityHandle h)
    {
        auto found = nodes.find(Key(h));
        return found != nodes.end() ? &found->second : nullptr;
    }

    void Destroy(EntityHandle h)
    {
        Node* node = Find(h);
        if (node == nullptr || node->dying)
            return;
        node->dying = true;
        toDestroy.push_back(h);
        for (auto& [key, other] : nodes)
            if (other.parent == h)
                Destroy(EntityHandle{static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)});
    }

    void Erase(EntityHandle h)
    {
        if (Find(h) == nullptr)
            return;
        nodes.erase(Key(h));
        dead.push_back(h);
        // Children attached after the request go with it too.
        std::vector<EntityHandle> children;
        for (auto& entry : nodes)
            if (entry.second.parent == h)
                children.push_back(EntityHandle{static_cast<uint32_t>(entry.first >> 32),
                                                static_cast<uint32_t>(entry.first)});
        for (EntityHandle child : children)
            Erase(child);
    }

    // The frame boundary: additions, then removals (queued ones never reach the array).
    void Boundary()
    {
        if (sceneChange)
        {
            for (const auto& entry : nodes)
                dead.push_back(EntityHandle{static_cast<uint32_t>(entry.first >> 32),
                                            static_cast<uint32_t>(entry.first)});
            nodes.clear();
            toAdd.clear();
            toDestroy.clear();
            sceneChange = false;
            return;
        }
        for (EntityHandle h : toAdd)
            if (Node* node = Find(h))
                node->committed = true;
        toAdd.clear();
        for (EntityHandle h : toDestroy)
            Erase(h);
        toDestroy.clear();
    }
};

class ChurnTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        RecordingSceneScript::log = &sceneLog;
        Start<EmptyScene, RecordingSceneScript>();
    }

    std::vector<EntityHandle> Live() const
    {
        std::vector<EntityHandle> live;
        for (const auto& entry : model.nodes)
            live.push_back(
                EntityHandle{static_cast<uint32_t>(entry.first >> 32), static_cast<uint32_t>(entry.first)});
        return live;
    }

    EntityHandle Pick(const std::vector<EntityHandle>& from)
    {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    }

    // One random operation, as a game would do it.
    void Operate()
    {
        const std::vector<EntityHandle> live = Live();
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        if (live.empty() || kind < 30)
        {
            Entity* entity = new Entity();
            std::uniform_real_distribution<float> place(-200.0f, 200.0f);
            entity->transform->SetPosition(place(random), place(random), place(random));
            game->AddEntity(entity);
            const EntityHandle h = entity->GetHandle();
            model.nodes[Model::Key(h)] = Model::Node{};
            model.toAdd.push_back(h);
            if (!live.empty() && kind % 3 == 0)
            {
                const EntityHandle parent = Pick(live);
                game->SetParent(h, parent);
                model.Find(h)->parent = parent;
            }
            return;
        }
        const EntityHandle h = Pick(live);
        Entity* entity = game->Resolve(h);
        ASSERT_NE(entity, nullptr);
        if (kind < 50)
        {
            game->DestroyEntity(h);
            model.Destroy(h);
            if (kind % 4 == 0)
                game->DestroyEntity(h); // twice
        }
        else if (kind < 55 && !model.dead.empty())
        {
            game->DestroyEntity(Pick(model.dead)); // stale
        }
        else if (kind < 70)
        {
            if (systems->HasComponent<HealthComponent>(entity))
                systems->RemoveComponent<HealthComponent>(entity);
            else
                systems->AddComponent<HealthComponent>(entity);
        }
        else if (kind < 78)
        {
            if (systems->HasComponent<SphereCollisionComponent>(entity))
                systems->RemoveComponent<SphereCollisionComponent>(entity);
            else
                systems->AddComponent<SphereCollisionComponent>(entity)->bodyType =
                    CollisionBodyType::Dynamic;
        }
        else
        {
            // Re-parent under another entity, or to the world; a cycle is refused.
            const EntityHandle parent = kind % 5 == 0 ? EntityHandle{} : Pick(live);
            bool cycle = false;
            for (EntityHandle up = parent; !up.IsNull(); up = model.Find(up)->parent)
                cycle = cycle || up == h;
            game->SetParent(h, parent, kind % 2 == 0);
            if (!cycle)
                model.Find(h)->parent = parent;
            Console::TakeErr();
        }
    }

    void Check(int frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        size_t committed = 0;
        for (const auto& entry : model.nodes)
        {
            const EntityHandle h{static_cast<uint32_t>(entry.first >> 32),
                                 static_cast<uint32_t>(entry.first)};
            Entity* entity = game->Resolve(h);
            ASSERT_NE(entity, nullptr);
            EXPECT_EQ(game->IsAlive(h), !entry.second.dying);
            const Entity* parent = entity->GetParent();
            ASSERT_EQ(parent != nullptr ? parent->GetHandle() : EntityHandle{}, entry.second.parent);
            if (entry.second.committed)
            {
                ++committed;
                ASSERT_EQ(game->GetEntities()[entity->index], entity);
                // Drawn where the hierarchy puts it.
                const glm::vec3 drawn(entity->transform->m_TransformMatrix[3]);
                const glm::vec3 world = Hierarchy::WorldPosition(*entity);
                ASSERT_NEAR(glm::distance(drawn, world), 0.0f, 1e-2f * (1.0f + glm::length(world)));
            }
        }
        // The driver has a slot of its own.
        ASSERT_EQ(static_cast<size_t>(GameManager::lastEntityIndex + 1), committed + 1);
        for (size_t i = model.dead.size() > 64 ? model.dead.size() - 64 : 0; i < model.dead.size(); ++i)
            ASSERT_EQ(game->Resolve(model.dead[i]), nullptr);
    }

    std::mt19937 random{20261217};
    Model model;
    CallLog sceneLog;
};

// Create, destroy (stale and twice too), add and remove components, re-parent and change scene, from
// a script and from outside, checked against the model after every frame.
TEST_F(ChurnTest, RandomOperationsKeepTheWorldAsTheModelSays)
{
    // A script on an entity of its own makes half the operations from inside the frame.
    struct Driver : EntityScript
    {
        using EntityScript::EntityScript;
        void Start() override {}
        void Update() override
        {
            if (operate)
                operate();
        }
        void OnDestroy() override {}
        std::function<void()> operate;
    };
    const auto makeDriver = [this]
    {
        Entity* driverEntity = new Entity();
        Driver* driver = driverEntity->AttachScript<Driver>();
        driver->operate = [this]
        {
            for (int i = 0; i < 8 && !HasFatalFailure(); ++i)
                Operate();
        };
        game->AddEntity(driverEntity);
        return driverEntity;
    };
    Entity* driver = makeDriver();
    EntityHandle driverHandle = driver->GetHandle();
    Frames(1);
    int operations = 0;
    int frame = 0;
    while (operations < 100000 && !HasFatalFailure())
    {
        for (int i = 0; i < 8; ++i)
            Operate();
        if (++frame % 700 == 0)
        {
            game->ChangeScene<EmptyScene, RecordingSceneScript>();
            model.sceneChange = true;
        }
        model.Boundary();
        Frames(1);
        operations += 16;
        if (!game->IsAlive(driverHandle) && game->Resolve(driverHandle) == nullptr)
        {
            // The scene change took the driver: a new one for the new scene (it starts next frame).
            driverHandle = makeDriver()->GetHandle();
            model.Boundary();
            Frames(1);
        }
        Check(frame);
    }
    EXPECT_GE(operations, 100000);
}
} // namespace
