// Narrow-phase cost per shape pair and the cost of the all-pairs collision pass, next to a bare
// loop over the same pairs that only compares precomputed bounds (the floor for the pass).
#include "Components/CollisionComponents.h"
#include "Core/Console.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "Platform/HeadlessPlatform.h"
#include "Systems/CollisionsSystem.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using Shape = CollisionShapeType;

struct BodyDesc
{
    Shape shape;
    glm::vec3 position;
    float yawDegrees;
};

struct Body
{
    explicit Body(const BodyDesc& desc)
    {
        entity.transform->SetPosition(desc.position);
        if (desc.yawDegrees != 0.0f)
            entity.transform->SetLocalRotation(10.0f, desc.yawDegrees, 5.0f);
        if (desc.shape == Shape::AABB)
            collider = std::make_unique<AABBCollisionComponent>();
        else if (desc.shape == Shape::OBB)
            collider = std::make_unique<OBBCollisionComponent>();
        else
            collider = std::make_unique<SphereCollisionComponent>();
    }
    Entity entity;
    std::unique_ptr<CollisionComponent> collider;
};

// Unit-sized colliders; every pair but the two misses is a hit.
struct PairCase
{
    const char* name;
    BodyDesc a;
    BodyDesc b;
};

const PairCase kPairs[] = {
    {"AABB-AABB/hit", {Shape::AABB, {0.0f, 0.0f, 0.0f}, 0.0f}, {Shape::AABB, {0.9f, 0.2f, 0.1f}, 0.0f}},
    {"AABB-AABB/miss", {Shape::AABB, {0.0f, 0.0f, 0.0f}, 0.0f}, {Shape::AABB, {5.0f, 0.2f, 0.1f}, 0.0f}},
    {"Sphere-Sphere/hit",
     {Shape::Sphere, {0.0f, 0.0f, 0.0f}, 0.0f},
     {Shape::Sphere, {1.5f, 0.2f, 0.1f}, 0.0f}},
    {"Sphere-AABB/hit", {Shape::Sphere, {0.0f, 0.0f, 0.0f}, 0.0f}, {Shape::AABB, {1.2f, 0.2f, 0.1f}, 0.0f}},
    {"AABB-Sphere/hit", {Shape::AABB, {0.0f, 0.0f, 0.0f}, 0.0f}, {Shape::Sphere, {1.2f, 0.2f, 0.1f}, 0.0f}},
    {"Sphere-OBB/hit", {Shape::Sphere, {0.0f, 0.0f, 0.0f}, 0.0f}, {Shape::OBB, {1.2f, 0.2f, 0.1f}, 40.0f}},
    {"OBB-Sphere/hit", {Shape::OBB, {0.0f, 0.0f, 0.0f}, 40.0f}, {Shape::Sphere, {1.2f, 0.2f, 0.1f}, 0.0f}},
    {"AABB-OBB/hit", {Shape::AABB, {0.0f, 0.0f, 0.0f}, 0.0f}, {Shape::OBB, {0.9f, 0.2f, 0.1f}, 40.0f}},
    {"OBB-AABB/hit", {Shape::OBB, {0.0f, 0.0f, 0.0f}, 40.0f}, {Shape::AABB, {0.9f, 0.2f, 0.1f}, 0.0f}},
    {"OBB-OBB/hit", {Shape::OBB, {0.0f, 0.0f, 0.0f}, 40.0f}, {Shape::OBB, {0.9f, 0.2f, 0.1f}, 75.0f}},
    {"OBB-OBB/miss", {Shape::OBB, {0.0f, 0.0f, 0.0f}, 40.0f}, {Shape::OBB, {5.0f, 0.2f, 0.1f}, 75.0f}},
    {"OBB-OBB/unturned", {Shape::OBB, {0.0f, 0.0f, 0.0f}, 0.0f}, {Shape::OBB, {0.9f, 0.2f, 0.1f}, 0.0f}},
};

void BM_IsColliding(benchmark::State& state, const PairCase& pair)
{
    Body a(pair.a);
    Body b(pair.b);
    CollisionsSystem* system = CollisionsSystem::GetInstance();
    for (auto _ : state)
    {
        CollisionResult result = system->IsColliding(*a.collider, *b.collider, &a.entity, &b.entity);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

const bool kPairsRegistered = []
{
    for (const PairCase& pair : kPairs)
        benchmark::RegisterBenchmark((std::string("BM_IsColliding/") + pair.name).c_str(), BM_IsColliding,
                                     pair);
    return true;
}();

// Unit boxes at random places in a cube whose side grows with the cube root of the count, so
// the density (and the share of overlapping pairs) stays the same for every count.
std::vector<glm::vec3> Scatter(int count, float side)
{
    std::mt19937 rng(12345u);
    std::uniform_real_distribution<float> coordinate(-0.5f * side, 0.5f * side);
    std::vector<glm::vec3> positions(static_cast<size_t>(count));
    for (glm::vec3& p : positions)
        p = glm::vec3(coordinate(rng), coordinate(rng), coordinate(rng));
    return positions;
}

float SparseSide(int count)
{
    // About four overlapping pairs per thousand boxes.
    return 9.3f * std::cbrt(static_cast<float>(count));
}

struct World
{
    World(const std::vector<glm::vec3>& positions, CollisionBodyType bodyType)
    {
        HeadlessPlatform::Reset();
        Console::SetCapture(true);
        game = GameManager::GetInstance();
        game->Init();
        systems = SystemsManager::GetInstance();
        systems->StartSystems(game->GetEntities());
        // Batches that divide the array sizes, so no batch outgrows the free slots; colliders
        // are added once every entity has its slot.
        for (const glm::vec3& p : positions)
        {
            Entity* e = new Entity();
            e->transform->SetPosition(p);
            game->AddEntity(e);
            if (game->GetQueuedAdditionCount() >= 64)
                game->Update();
        }
        game->Update();
        Entity** entities = game->GetEntities();
        for (size_t i = 0; i < positions.size(); ++i)
            systems->AddComponent<AABBCollisionComponent>(entities[i])->bodyType = bodyType;
    }
    ~World()
    {
        game->Shutdown();
        Console::SetCapture(false);
    }
    GameManager* game;
    SystemsManager* systems;
};

struct Bounds
{
    float minX, maxX, minY, maxY, minZ, maxZ;
};

std::vector<Bounds> UnitBoxBounds(const std::vector<glm::vec3>& positions)
{
    std::vector<Bounds> bounds;
    for (const glm::vec3& p : positions)
        bounds.push_back({p.x - 0.5f, p.x + 0.5f, p.y - 0.5f, p.y + 0.5f, p.z - 0.5f, p.z + 0.5f});
    return bounds;
}

int CountOverlaps(const std::vector<Bounds>& b)
{
    int overlaps = 0;
    const size_t count = b.size();
    for (size_t i = 0; i < count; ++i)
    {
        for (size_t j = i + 1; j < count; ++j)
        {
            if (b[j].maxX > b[i].minX && b[i].maxX > b[j].minX && b[j].maxY > b[i].minY &&
                b[i].maxY > b[j].minY && b[j].maxZ > b[i].minZ && b[i].maxZ > b[j].minZ)
                ++overlaps;
        }
    }
    return overlaps;
}

void SetPairCounters(benchmark::State& state, int64_t count, int overlaps)
{
    const int64_t pairs = count * (count - 1) / 2;
    state.SetItemsProcessed(state.iterations() * pairs);
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["overlaps"] = overlaps;
}

// The collision pass alone over static unit boxes of which few overlap.
void BM_CollidePassSparseStatic(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<glm::vec3> positions = Scatter(count, SparseSide(count));
    World world(positions, CollisionBodyType::Static);
    CollisionsSystem* collisions = CollisionsSystem::GetInstance();
    for (auto _ : state)
    {
        collisions->Update();
        benchmark::ClobberMemory();
    }
    SetPairCounters(state, count, CountOverlaps(UnitBoxBounds(positions)));
}
BENCHMARK(BM_CollidePassSparseStatic)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor for the pass above: the same pairs, bounds precomputed in one contiguous array.
void BM_CollideBareLoopSparse(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<Bounds> bounds = UnitBoxBounds(Scatter(count, SparseSide(count)));
    int overlaps = 0;
    for (auto _ : state)
    {
        overlaps = CountOverlaps(bounds);
        benchmark::DoNotOptimize(overlaps);
    }
    SetPairCounters(state, count, overlaps);
}
BENCHMARK(BM_CollideBareLoopSparse)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What looking the second collider up through the systems manager for every pair would cost
// on its own, without any test.
void BM_CollidePerPairLookupSparse(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    World world(Scatter(count, SparseSide(count)), CollisionBodyType::Static);
    Entity** entities = world.game->GetEntities();
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            for (int j = i + 1; j < count; ++j)
                benchmark::DoNotOptimize(world.systems->GetComponent<CollisionComponent>(entities[j]));
        }
    }
    SetPairCounters(state, count, 0);
}
BENCHMARK(BM_CollidePerPairLookupSparse)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The pass over dynamic unit boxes piled in a small cube: most pairs touch and every contact
// moves bodies. Positions are restored before each pass so every pass starts from the pile.
void BM_CollidePassDensePileDynamic(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<glm::vec3> positions = Scatter(count, 6.0f);
    World world(positions, CollisionBodyType::Dynamic);
    Entity** entities = world.game->GetEntities();
    CollisionsSystem* collisions = CollisionsSystem::GetInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            entities[i]->transform->SetPosition(positions[static_cast<size_t>(i)]);
        state.ResumeTiming();
        collisions->Update();
        benchmark::ClobberMemory();
    }
    SetPairCounters(state, count, CountOverlaps(UnitBoxBounds(positions)));
}
BENCHMARK(BM_CollidePassDensePileDynamic)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same pile compared with bare bounds, for scale.
void BM_CollideBareLoopDensePile(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<Bounds> bounds = UnitBoxBounds(Scatter(count, 6.0f));
    int overlaps = 0;
    for (auto _ : state)
    {
        overlaps = CountOverlaps(bounds);
        benchmark::DoNotOptimize(overlaps);
    }
    SetPairCounters(state, count, overlaps);
}
BENCHMARK(BM_CollideBareLoopDensePile)->Arg(1000)->Unit(benchmark::kMicrosecond);
// The pass over sparse dynamic boxes that move every frame, its pairs found by testing every one
// (second argument 0) or by the broad phase (1). The boxes move outside the timing.
void BM_CollidePassSparseMoving(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<glm::vec3> positions = Scatter(count, SparseSide(count));
    World world(positions, CollisionBodyType::Dynamic);
    Entity** entities = world.game->GetEntities();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> speed(-0.05f, 0.05f);
    std::vector<glm::vec3> velocities(static_cast<size_t>(count));
    for (glm::vec3& v : velocities)
        v = glm::vec3(speed(rng), speed(rng), speed(rng));
    CollisionsSystem* collisions = CollisionsSystem::GetInstance();
    collisions->SetPairFinding(state.range(1) != 0 ? CollisionsSystem::PairFinding::BroadPhase
                                                   : CollisionsSystem::PairFinding::AllPairs);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
        {
            Transform& t = *entities[i]->transform;
            t.SetPosition(t.GetPosition() + velocities[static_cast<size_t>(i)]);
        }
        state.ResumeTiming();
        collisions->Update();
        benchmark::ClobberMemory();
    }
    collisions->SetPairFinding(CollisionsSystem::PairFinding::Automatic);
    state.counters["colliders"] = count;
}
BENCHMARK(BM_CollidePassSparseMoving)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
} // namespace
