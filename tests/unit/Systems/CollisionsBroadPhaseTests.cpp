#include "Components/CollisionComponents.h"
#include "Core/Transform.h"
#include "Systems/CollisionsSystem.h"
#include "common/EngineFixture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

// The broad-phase pass against the all-pairs pass it replaces: seeded worlds of every shape and
// body type, dense piles, moving bodies, children, and scripts that move things, resize and add
// colliders and switch bodies off from their OnCollision, run frame after frame through both. Every
// position and every OnCollision call, with its order, must be the same bits.
namespace
{
using Finding = CollisionsSystem::PairFinding;

struct Trace
{
    uint64_t hash = 1469598103934665603ull;
    void Add(const void* bytes, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ p[i]) * 1099511628211ull;
    }
    void Add(const glm::vec3& v) { Add(&v, sizeof v); }
    void Add(int32_t v) { Add(&v, sizeof v); }
};

// Logs each call and, now and then, changes the world as a game's script might.
struct MeddlingScript : EntityScript
{
    MeddlingScript(Entity* entity, Trace& trace, SystemsManager& systems, uint32_t seed)
        : EntityScript(entity), m_Trace(trace), m_Systems(systems), m_Random(seed)
    {
    }
    void Start() override {}
    void Update() override {}
    void OnDestroy() override {}
    void OnCollision(CollisionResult result) override
    {
        m_Trace.Add(m_Entity->index);
        m_Trace.Add(result.other->index);
        m_Trace.Add(result.normal);
        m_Trace.Add(&result.depth, sizeof result.depth);
        switch (m_Random() % 16)
        {
        case 0: // steps aside
            m_Entity->transform->SetPosition(m_Entity->transform->GetPosition() + glm::vec3(0.7f, 0.0f, -0.4f));
            break;
        case 1: // shoves the other
            result.other->transform->SetPosition(result.other->transform->GetPosition() +
                                                 glm::vec3(-1.5f, 0.25f, 0.5f));
            break;
        case 2: // grows
            if (auto* sphere = m_Systems.GetComponent<SphereCollisionComponent>(m_Entity))
                sphere->radius *= 1.3f;
            else if (auto* box = m_Systems.GetComponent<AABBCollisionComponent>(m_Entity))
                box->size *= 1.3f;
            break;
        case 3: // stops colliding for the rest of the frame
            if (auto* own = static_cast<CollisionComponent*>(
                    m_Systems.GetComponentByFlag(m_Entity, CollisionComponent::typeFlag)))
                own->bodyType = own->bodyType == CollisionBodyType::None ? CollisionBodyType::Dynamic
                                                                        : CollisionBodyType::None;
            break;
        case 4: // gives a body without a collider one, where the other is
            if (m_Spare != nullptr && !m_Systems.HasComponent<SphereCollisionComponent>(m_Spare))
            {
                m_Spare->transform->SetPosition(result.other->transform->GetPosition());
                auto* added = m_Systems.AddComponent<SphereCollisionComponent>(m_Spare);
                added->radius = 0.6f;
                added->bodyType = CollisionBodyType::Dynamic;
            }
            break;
        default:
            break;
        }
    }
    Trace& m_Trace;
    SystemsManager& m_Systems;
    std::mt19937 m_Random;
    Entity* m_Spare = nullptr;
};

struct WorldCase
{
    const char* name;
    uint32_t seed;
    int bodies;
    int frames;
    float spread;     // the half-width of the region the sparse bodies are placed in
    float pileShare;  // the share of bodies in a dense pile
};

class CollisionsBroadPhaseTest : public EngineFixture, public ::testing::WithParamInterface<WorldCase>
{
protected:
    // Builds the case's world, runs its frames with the given pair finding, and returns the hash of
    // every frame's positions and calls, frame by frame.
    std::vector<uint64_t> Run(const WorldCase& world, Finding finding)
    {
        std::mt19937 random(world.seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const auto in = [&](float a, float b) { return a + (b - a) * unit(random); };
        Trace trace;
        std::vector<Entity*> entities;
        std::vector<glm::vec3> velocities;
        std::vector<MeddlingScript*> scripts;
        for (int k = 0; k < world.bodies; ++k)
        {
            Entity* e = Spawn();
            const bool pile = unit(random) < world.pileShare;
            const float s = pile ? 2.0f : world.spread;
            e->transform->SetPosition(in(-s, s), pile ? in(0.0f, 3.0f) : in(-2.0f, 2.0f), in(-s, s));
            const float roll = unit(random);
            CollisionComponent* collider = nullptr;
            if (roll < 0.35f)
            {
                auto* box = systems->AddComponent<AABBCollisionComponent>(e);
                box->size = glm::vec3(in(0.3f, 1.5f), in(0.3f, 1.5f), in(0.3f, 1.5f));
                collider = box;
            }
            else if (roll < 0.65f)
            {
                auto* ball = systems->AddComponent<SphereCollisionComponent>(e);
                ball->radius = in(0.2f, 0.9f);
                collider = ball;
            }
            else if (roll < 0.9f)
            {
                auto* box = systems->AddComponent<OBBCollisionComponent>(e);
                box->size = glm::vec3(in(0.3f, 1.5f), in(0.3f, 1.5f), in(0.3f, 1.5f));
                e->transform->SetLocalRotation(in(-180.0f, 180.0f), in(-180.0f, 180.0f), in(-180.0f, 180.0f));
                collider = box;
            }
            else if (roll < 0.92f)
            {
                // A floor under everything.
                auto* floor = systems->AddComponent<AABBCollisionComponent>(e);
                floor->size = glm::vec3(world.spread * 2.0f, 0.5f, world.spread * 2.0f);
                e->transform->SetPosition(0.0f, -2.5f, 0.0f);
                collider = floor;
            }
            if (collider != nullptr)
            {
                const float type = unit(random);
                collider->bodyType = type < 0.1f   ? CollisionBodyType::None
                                     : type < 0.4f ? CollisionBodyType::Static
                                                   : CollisionBodyType::Dynamic;
            }
            if (unit(random) < 0.3f)
                scripts.push_back(Own(new MeddlingScript(e, trace, *systems, world.seed * 1000u + k)));
            // A fifth of the bodies move on their own, and some ride on another.
            velocities.push_back(unit(random) < 0.2f ? glm::vec3(in(-0.2f, 0.2f), 0.0f, in(-0.2f, 0.2f))
                                                     : glm::vec3(0.0f));
            if (k > 0 && unit(random) < 0.05f)
                game->SetParent(e, entities[static_cast<size_t>(random() % entities.size())]);
            entities.push_back(e);
        }
        for (size_t k = 0; k < scripts.size(); ++k)
            scripts[k]->m_Spare = entities[(k * 7 + 3) % entities.size()];
        game->Update();

        CollisionsSystem* collisions = CollisionsSystem::GetInstance();
        collisions->SetPairFinding(finding);
        std::vector<uint64_t> frames;
        frames.reserve(static_cast<size_t>(world.frames));
        for (int frame = 0; frame < world.frames; ++frame)
        {
            for (size_t k = 0; k < entities.size(); ++k)
            {
                Transform& t = *entities[k]->transform;
                glm::vec3 p = t.GetPosition() + velocities[k];
                // Back into the region from its edges.
                for (int axis : {0, 2})
                {
                    if (std::abs(p[axis]) > world.spread)
                        velocities[k][axis] = -velocities[k][axis];
                }
                if (velocities[k] != glm::vec3(0.0f))
                    t.SetPosition(p);
            }
            collisions->Update();
            for (const Entity* e : entities)
                trace.Add(e->transform->GetPosition());
            frames.push_back(trace.hash);
        }
        collisions->SetPairFinding(Finding::Automatic);
        for (Entity* e : entities)
            game->DestroyEntity(e);
        game->Update();
        return frames;
    }
};

TEST_P(CollisionsBroadPhaseTest, MeetsTheSamePairsInTheSameOrderAsTheAllPairsPass)
{
    const WorldCase& world = GetParam();
    int frames = world.frames;
    if (const char* scale = std::getenv("ENGINE_BROADPHASE_FRAMES"))
        frames = std::atoi(scale);
    WorldCase scaled = world;
    scaled.frames = frames;
    // Other worlds of the same kinds, for longer runs by hand.
    if (const char* seed = std::getenv("ENGINE_BROADPHASE_SEED"))
        scaled.seed += static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) * 100u;
    const std::vector<uint64_t> reference = Run(scaled, Finding::AllPairs);
    const std::vector<uint64_t> broad = Run(scaled, Finding::BroadPhase);
    ASSERT_EQ(reference.size(), broad.size());
    for (size_t f = 0; f < reference.size(); ++f)
        ASSERT_EQ(reference[f], broad[f]) << "first different frame: " << f;
}

const WorldCase kWorlds[] = {
    {"sparse", 11, 90, 10000, 20.0f, 0.1f},
    {"dense_pile", 12, 70, 10000, 10.0f, 0.6f},
    {"crowded", 13, 100, 10000, 6.0f, 0.2f},
};

INSTANTIATE_TEST_SUITE_P(Worlds, CollisionsBroadPhaseTest, ::testing::ValuesIn(kWorlds),
                         [](const ::testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.name); });
} // namespace
