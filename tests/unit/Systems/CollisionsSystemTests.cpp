/*
 * Places boxes and spheres a known distance apart, runs a frame through game->Update, and checks
 * where the bodies end up and which scripts were told of a contact, in what order. In the table
 * test RunOneFrame spawns the bodies, ExpectSeen compares the fixture's log with the expected
 * calls, and Clear empties the world so that indices start at 0 again. Two further tests change
 * the world during the pass: a callback hands out a collider, and a pushed parent carries its
 * child along. The numbers rest on boxes one unit wide, so boxes at 0 and 0.9 overlap by 0.1.
 */
#include "Components/CollisionComponents.h"
#include "Core/Transform.h"
#include "Systems/CollisionsSystem.h"
#include "common/EngineFixture.h"

#include <vector>

namespace
{
using BodyType = CollisionBodyType;

// One OnCollision call: who was told about whom, what it was told, and where both bodies stood
// at that moment.
struct Seen
{
    int self;
    int other;
    // Points from the other body towards self, the way self is pushed if it is dynamic: with boxes
    // at 0 and 0.9, body 0 is told -1 and body 1 is told +1 along x.
    glm::vec3 normal;
    float depth;
    // Both positions are copies taken during the call, since a later pair may move either body
    // again before the test looks.
    glm::vec3 selfAt;
    glm::vec3 otherAt;
};

struct ContactScript : EntityScript
{
    ContactScript(Entity* entity, std::vector<Seen>& log) : EntityScript(entity), m_Log(log) {}
    void Start() override {}
    void Update() override {}
    void OnDestroy() override {}
    void OnCollision(CollisionResult result) override
    {
        EXPECT_TRUE(result.isColliding);
        m_Log.push_back({m_Entity->index, result.other->index, result.normal, result.depth,
                         m_Entity->transform->GetPosition(), result.other->transform->GetPosition()});
    }
    // Bound to the fixture's log, so calls of different scripts form a single list in the order
    // they were made.
    std::vector<Seen>& m_Log;
};

enum class Collider
{
    Box,
    Ball, // radius 0.5
    // RunOneFrame keeps its collider pointer null for this value, so the body type given with it
    // has no effect.
    Nothing,
};

struct Placed
{
    Collider collider;
    float x;
    BodyType body;
    bool scripted = true;
};

Placed Box(float x, BodyType body, bool scripted = true)
{
    return {Collider::Box, x, body, scripted};
}

struct PassCase
{
    const char* name;
    std::vector<Placed> bodies;
    // Parallel to bodies: entry k is where body k must stand after the frame, so both lists need
    // the same length.
    std::vector<float> finalX;
    std::vector<Seen> seen;
};

glm::vec3 X(float x)
{
    return {x, 0.0f, 0.0f};
}

class CollisionsSystemTest : public EngineFixture
{
protected:
    // Commits the bodies (indices in the given order) and runs one frame.
    std::vector<Entity*> RunOneFrame(const std::vector<Placed>& bodies)
    {
        std::vector<Entity*> entities;
        for (const Placed& placed : bodies)
        {
            Entity* e = Spawn();
            e->transform->SetPosition(X(placed.x));
            if (placed.scripted)
                Own(new ContactScript(e, log));
            CollisionComponent* collider = nullptr;
            if (placed.collider == Collider::Box)
                collider = systems->AddComponent<AABBCollisionComponent>(e);
            else if (placed.collider == Collider::Ball)
                collider = systems->AddComponent<SphereCollisionComponent>(e);
            if (placed.collider == Collider::Ball)
                static_cast<SphereCollisionComponent*>(collider)->radius = 0.5f;
            // None is not written, so those cases run with the type a new collider has by itself
            // and would notice if that default changed.
            if (collider != nullptr && placed.body != BodyType::None)
                collider->bodyType = placed.body;
            entities.push_back(e);
        }
        game->Update();
        return entities;
    }

    // The frame after DestroyEntity carries out the removals; without it the next case's bodies
    // would not get indices from 0. The log is cleared last, so contacts reported during that
    // frame are dropped too.
    void Clear(const std::vector<Entity*>& entities)
    {
        for (Entity* e : entities)
            game->DestroyEntity(e);
        game->Update();
        log.clear();
    }

    std::vector<Seen> log;
};

void ExpectSeen(const std::vector<Seen>& actual, const std::vector<Seen>& expected)
{
    // Stops before the loop when the counts differ, because the loop indexes actual by the length
    // of expected. It leaves only this function: the caller goes on to check positions and clean
    // up.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        SCOPED_TRACE(::testing::Message() << "call " << k);
        const Seen& a = actual[k];
        const Seen& e = expected[k];
        EXPECT_EQ(a.self, e.self);
        EXPECT_EQ(a.other, e.other);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(a.normal[c], e.normal[c], 1e-6f) << "normal " << c;
            EXPECT_NEAR(a.selfAt[c], e.selfAt[c], 1e-5f) << "own position " << c;
            EXPECT_NEAR(a.otherAt[c], e.otherAt[c], 1e-5f) << "other's position " << c;
        }
        EXPECT_NEAR(a.depth, e.depth, 1e-5f);
    }
}

// The last case checks that nothing carries over between pairs: pair 0-1 has the box first and
// misses, then pair 1-2 has the sphere first and must still push it left, from 10 to 9.8.
TEST_F(CollisionsSystemTest, PassPushesAndNotifiesInPairOrder)
{
    const BodyType S = BodyType::Static;
    const BodyType D = BodyType::Dynamic;
    const BodyType N = BodyType::None;
    const glm::vec3 left(-1.0f, 0.0f, 0.0f);
    const glm::vec3 right(1.0f, 0.0f, 0.0f);
    // Within a pair the lower index is moved and told, then the higher one. With three dynamic
    // bodies at 0, 0.6 and 0.3, pair 0-1 overlaps by 0.4 and goes to -0.4 and 1.0; pair 0-2 then
    // overlaps by 0.3 and goes to -0.7 and 0.6; pair 1-2 overlaps by 0.6 and ends at 1.6 and 0.0.
    // A pair is not revisited, so bodies 0 and 2 end up overlapping again.
    const PassCase cases[] = {
        {"dynamic off static, static first: the static script sees the other before it moves",
         {Box(0.0f, S), Box(0.9f, D)},
         {0.0f, 1.0f},
         {{0, 1, left, 0.1f, X(0.0f), X(0.9f)}, {1, 0, right, 0.1f, X(1.0f), X(0.0f)}}},
        {"dynamic off static, dynamic first: moved before its script runs",
         {Box(0.9f, D), Box(0.0f, S)},
         {1.0f, 0.0f},
         {{0, 1, right, 0.1f, X(1.0f), X(0.0f)}, {1, 0, left, 0.1f, X(0.0f), X(1.0f)}}},
        {"two dynamic bodies each move the full depth",
         {Box(0.0f, D), Box(0.9f, D)},
         {-0.1f, 1.0f},
         {{0, 1, left, 0.1f, X(-0.1f), X(0.9f)}, {1, 0, right, 0.1f, X(1.0f), X(-0.1f)}}},
        {"three dynamic bodies: later pairs see earlier pushes",
         {Box(0.0f, D), Box(0.6f, D), Box(0.3f, D)},
         {-0.7f, 1.6f, 0.0f},
         {{0, 1, left, 0.4f, X(-0.4f), X(0.6f)},
          {1, 0, right, 0.4f, X(1.0f), X(-0.4f)},
          {0, 2, left, 0.3f, X(-0.7f), X(0.3f)},
          {2, 0, right, 0.3f, X(0.6f), X(-0.7f)},
          {1, 2, right, 0.6f, X(1.6f), X(0.6f)},
          {2, 1, left, 0.6f, X(0.0f), X(1.6f)}}},
        {"static bodies are only notified",
         {Box(0.0f, S), Box(0.9f, S)},
         {0.0f, 0.9f},
         {{0, 1, left, 0.1f, X(0.0f), X(0.9f)}, {1, 0, right, 0.1f, X(0.9f), X(0.0f)}}},
        {"fresh colliders (None) take no part on either side",
         {Box(0.0f, N), Box(0.5f, D), Box(0.9f, N)},
         {0.0f, 0.5f, 0.9f},
         {}},
        {"an entity without a collider is skipped",
         {Box(0.0f, S), {Collider::Nothing, 0.5f, N}, Box(0.9f, D)},
         {0.0f, 0.5f, 1.0f},
         {{0, 2, left, 0.1f, X(0.0f), X(0.9f)}, {2, 0, right, 0.1f, X(1.0f), X(0.0f)}}},
        {"a body without a script is still pushed",
         {Box(0.0f, S), Box(0.9f, D, false)},
         {0.0f, 1.0f},
         {{0, 1, left, 0.1f, X(0.0f), X(0.9f)}}},
        {"sphere off a box given box first",
         {Box(0.0f, S), {Collider::Ball, 0.8f, D}},
         {0.0f, 1.0f},
         {{0, 1, left, 0.2f, X(0.0f), X(0.8f)}, {1, 0, right, 0.2f, X(1.0f), X(0.0f)}}},
        {"a box-first miss leaves no reversal for the next sphere-box pair",
         {Box(0.0f, S), {Collider::Ball, 10.0f, D}, Box(10.8f, S)},
         {0.0f, 9.8f, 10.8f},
         {{1, 2, left, 0.2f, X(9.8f), X(10.8f)}, {2, 1, right, 0.2f, X(10.8f), X(9.8f)}}},
    };
    for (const PassCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Entity*> entities = RunOneFrame(c.bodies);
        ExpectSeen(log, c.seen);
        for (size_t k = 0; k < entities.size(); ++k)
        {
            // The expected calls name bodies by index, so they only mean something if spawn order
            // became array order.
            EXPECT_EQ(entities[k]->index, static_cast<int>(k));
            EXPECT_NEAR(entities[k]->transform->GetPosition().x, c.finalX[k], 1e-5f) << "body " << k;
            EXPECT_EQ(entities[k]->transform->GetPosition().y, 0.0f);
        }
        Clear(entities);
    }
}

// Gives another entity its first collider from inside the pass.
struct ColliderGivingScript : EntityScript
{
    ColliderGivingScript(Entity* entity, Entity* target) : EntityScript(entity), m_Target(target) {}
    void Start() override {}
    void Update() override {}
    void OnDestroy() override {}
    void OnCollision(CollisionResult) override
    {
        // The target is cleared after the first contact, so a second one does not add another
        // collider.
        if (m_Target == nullptr)
            return;
        // The body type has to be set here, during the callback: a collider left at None would
        // take no part in the pairs still to come.
        SystemsManager::GetInstance()->AddComponent<AABBCollisionComponent>(m_Target)->bodyType =
            BodyType::Dynamic;
        m_Target = nullptr;
    }
    Entity* m_Target;
};

TEST_F(CollisionsSystemTest, ColliderAddedDuringThePassTakesPartInLaterPairs)
{
    Entity* giver = Spawn();
    Entity* trigger = Spawn();
    Entity* receiver = Spawn();
    systems->AddComponent<AABBCollisionComponent>(giver)->bodyType = BodyType::Static;
    systems->AddComponent<AABBCollisionComponent>(trigger)->bodyType = BodyType::Dynamic;
    trigger->transform->SetPosition(X(0.9f));
    // Overlaps the giver's box by 0.4 once the receiver has a box of its own, hence the expected
    // push from -0.6 to -1.0.
    receiver->transform->SetPosition(X(-0.6f));
    Own(new ColliderGivingScript(giver, receiver));
    game->Update();
    // Pair (0, 1) gave the receiver its box; pair (0, 2) then pushed it out of the giver.
    EXPECT_NEAR(receiver->transform->GetPosition().x, -1.0f, 1e-6f);
    EXPECT_NEAR(trigger->transform->GetPosition().x, 1.0f, 1e-6f);
}

TEST_F(CollisionsSystemTest, ServesTheColliderFlagLastInTheTable)
{
    CollisionsSystem* collisions = CollisionsSystem::GetInstance();
    EXPECT_EQ(systems->GetSystem(4), collisions);
    EXPECT_EQ(collisions->GetComponentType(), CollisionComponent::typeFlag);
    EXPECT_FALSE(collisions->Init()) << "already initialised";
}
} // namespace

TEST_F(CollisionsSystemTest, AChildMovesWithAParentPushedEarlierInThePass)
{
    // The child comes before its parent in the array, so it is met (pair 0-1) before the parent
    // is pushed (pair 0-2); the pair 1-3 must see it where the push took it.
    Entity* wall = Spawn();
    Entity* child = Spawn();
    Entity* parent = Spawn();
    Entity* post = Spawn();
    systems->AddComponent<AABBCollisionComponent>(wall)->bodyType = BodyType::Static;
    systems->AddComponent<AABBCollisionComponent>(child)->bodyType = BodyType::Static;
    systems->AddComponent<AABBCollisionComponent>(parent)->bodyType = BodyType::Dynamic;
    systems->AddComponent<AABBCollisionComponent>(post)->bodyType = BodyType::Static;
    parent->transform->SetPosition(X(0.9f));
    // Becomes an offset from the parent, putting the child at (0.9, 2) and, after the push, at
    // (1.0, 2). The height keeps it clear of the wall and the parent, so neither touches it.
    child->transform->SetPosition(0.0f, 2.0f, 0.0f);
    // The post's left side is at 1.45 and the pushed child's right side at 1.5, which leaves an
    // overlap of 0.05 for the single expected call.
    post->transform->SetPosition(1.95f, 2.0f, 0.0f);
    game->SetParent(child, parent);
    Own(new ContactScript(post, log));
    game->Update();
    EXPECT_NEAR(parent->transform->GetPosition().x, 1.0f, 1e-6f);
    // At the child's old place (x 0.9) it would end at 1.4, short of the post's 1.45.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].other, child->index);
}
