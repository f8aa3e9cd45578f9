// World update and entity commit costs of the ECS core.
#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Script.h"
#include "Core/Transform.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "Platform/HeadlessPlatform.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace
{
// Hands a loop's result to the optimiser through a copy: the accumulator itself never escapes, so
// it stays in a register as it would in a game's loop, instead of going through memory each time
// the loop may call out.
void Consume(float result)
{
    benchmark::DoNotOptimize(result);
}

struct World
{
    explicit World(int count)
    {
        HeadlessPlatform::Reset();
        Console::SetCapture(true);
        game = GameManager::GetInstance();
        game->Init();
        SystemsManager::GetInstance()->StartSystems(game->GetEntities());
        for (int i = 0; i < count; ++i)
        {
            Entity* e = new Entity();
            e->transform->SetPosition(static_cast<float>(i), 1.0f, 2.0f);
            e->transform->SetLocalRotation(10.0f, static_cast<float>(i % 360), 0.0f);
            game->AddEntity(e);
        }
        game->Update();
    }
    ~World()
    {
        game->Shutdown();
        Console::SetCapture(false);
    }
    GameManager* game;
};

// One systems pass over entities whose transforms are all dirty.
void BM_SystemsUpdateAllDirty(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    World world(count);
    Entity** entities = world.game->GetEntities();
    SystemsManager* systems = SystemsManager::GetInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            entities[i]->transform->m_IsDirty = true;
        state.ResumeTiming();
        systems->Update();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SystemsUpdateAllDirty)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same number of world matrices rebuilt from contiguous arrays: the floor for the pass above.
void BM_BareWorldMatrixLoop(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<glm::vec3> positions(count, glm::vec3(1.0f, 2.0f, 3.0f));
    std::vector<glm::quat> rotations(count, glm::angleAxis(0.3f, glm::vec3(0.0f, 1.0f, 0.0f)));
    std::vector<glm::vec3> scales(count, glm::vec3(1.0f));
    std::vector<glm::mat4> worlds(count, glm::mat4(1.0f));
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
            worlds[i] = glm::translate(glm::mat4(1.0f), positions[i]) * glm::mat4_cast(rotations[i]) *
                        glm::scale(glm::mat4(1.0f), scales[i]);
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}
BENCHMARK(BM_BareWorldMatrixLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Reads a buffer larger than the last-level cache, so what a set-up wrote is no longer cached.
void EvictCaches()
{
    constexpr size_t bytes = size_t{128} << 20;
    constexpr size_t perLine = 64 / sizeof(uint64_t);
    static std::vector<uint64_t> buffer(bytes / sizeof(uint64_t), 1);
    uint64_t sum = 0;
    for (size_t i = 0; i < buffer.size(); i += perLine)
        sum += buffer[i];
    benchmark::DoNotOptimize(sum);
}

// Committing N queued additions in one update, then N queued removals in the next. With the caches
// evicted before each commit, both sizes start from memory: the ratio between them then shows the
// engine's own growth, without the small size's set-up still being in the cache.
void CommitAddThenRemove(benchmark::State& state, bool evictCaches)
{
    const int count = static_cast<int>(state.range(0));
    World world(0);
    GameManager* game = world.game;
    SystemsManager* systems = SystemsManager::GetInstance();
    std::vector<Entity*> batch(static_cast<size_t>(count));
    // Grow the arrays once so the measured commits allocate no array storage.
    for (int i = 0; i < count; ++i)
    {
        batch[static_cast<size_t>(i)] = new Entity();
        game->AddEntity(batch[static_cast<size_t>(i)]);
    }
    game->Update();
    for (Entity* e : batch)
        game->DestroyEntity(e);
    game->Update();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
        {
            batch[static_cast<size_t>(i)] = new Entity();
            game->AddEntity(batch[static_cast<size_t>(i)]);
            systems->AddComponent<HealthComponent>(batch[static_cast<size_t>(i)]);
        }
        if (evictCaches)
            EvictCaches();
        state.ResumeTiming();
        game->Update();
        state.PauseTiming();
        for (Entity* e : batch)
            game->DestroyEntity(e);
        if (evictCaches)
            EvictCaches();
        state.ResumeTiming();
        game->Update();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_CommitAddThenRemove(benchmark::State& state)
{
    CommitAddThenRemove(state, false);
}
BENCHMARK(BM_CommitAddThenRemove)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CommitAddThenRemoveFromMemory(benchmark::State& state)
{
    CommitAddThenRemove(state, true);
}
BENCHMARK(BM_CommitAddThenRemoveFromMemory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A world of N entities, each with health and a sphere collider, committed.
struct ComponentWorld : World
{
    explicit ComponentWorld(int count) : World(0)
    {
        SystemsManager* systems = SystemsManager::GetInstance();
        for (int i = 0; i < count; ++i)
        {
            Entity* e = new Entity();
            game->AddEntity(e);
            systems->AddComponent<HealthComponent>(e)->health = static_cast<float>(i % 100);
            systems->AddComponent<SphereCollisionComponent>(e)->radius = 1.0f + static_cast<float>(i % 7);
            entities.push_back(e);
        }
        game->Update();
    }
    std::vector<Entity*> entities;
};

// GetComponent on every entity, against the same sums read from a plain array.
void BM_GetComponent(benchmark::State& state)
{
    ComponentWorld world(static_cast<int>(state.range(0)));
    SystemsManager* systems = SystemsManager::GetInstance();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (Entity* e : world.entities)
            sum += systems->GetComponent<HealthComponent>(e)->health;
        Consume(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetComponent)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same through handles, which games keep across frames: the entities are not read.
void BM_GetComponentByHandle(benchmark::State& state)
{
    ComponentWorld world(static_cast<int>(state.range(0)));
    SystemsManager* systems = SystemsManager::GetInstance();
    std::vector<EntityHandle> handles;
    for (Entity* e : world.entities)
        handles.push_back(e->GetHandle());
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (EntityHandle h : handles)
            sum += systems->GetComponent<HealthComponent>(h)->health;
        Consume(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetComponentByHandle)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A two-type query, against the same sums read from two plain arrays.
void BM_ForEachTwoTypes(benchmark::State& state)
{
    ComponentWorld world(static_cast<int>(state.range(0)));
    SystemsManager* systems = SystemsManager::GetInstance();
    for (auto _ : state)
    {
        float sum = 0.0f;
        systems->ForEach<HealthComponent, SphereCollisionComponent>(
            [&sum](Entity&, HealthComponent& h, SphereCollisionComponent& s) { sum += h.health * s.radius; });
        Consume(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ForEachTwoTypes)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor for both: the same data in plain arrays, one pass.
void BM_BareComponentLoop(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<HealthComponent> health(count);
    std::vector<SphereCollisionComponent> spheres(count);
    for (size_t i = 0; i < count; ++i)
    {
        health[i].health = static_cast<float>(i % 100);
        spheres[i].radius = 1.0f + static_cast<float>(i % 7);
    }
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i)
            sum += health[i].health * spheres[i].radius;
        Consume(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareComponentLoop)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One frame update of N entities whose scripts each move their entity.
struct MoverScript : EntityScript
{
    using EntityScript::EntityScript;
    void Start() override {}
    void Update() override
    {
        m_Entity->transform->SetPosition(m_Entity->transform->GetPosition() + glm::vec3(0.01f, 0.0f, 0.0f));
    }
    void OnDestroy() override {}
};

void BM_ScriptedFrameUpdate(benchmark::State& state)
{
    World world(0);
    for (int i = 0; i < state.range(0); ++i)
    {
        Entity* e = new Entity();
        e->AttachScript<MoverScript>();
        world.game->AddEntity(e);
    }
    world.game->Update();
    for (auto _ : state)
        world.game->Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScriptedFrameUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
