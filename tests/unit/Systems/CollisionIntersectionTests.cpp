/*
 * Checks the collision system's pair test for aligned boxes, spheres and oriented boxes in two
 * ways. Tables of hand-worked cases describe two bodies and the expected contact; Check builds the
 * bodies, runs the pair through Collide and, for pairs of different shapes, runs it again
 * reversed. A random test then compares the system's answers with geometry worked out separately
 * from the same descriptions. In a contact the normal points the way the first body has to move to
 * get clear of the second, and a miss must come back as an empty result.
 */
#include "Components/CollisionComponents.h"
#include "Core/Entity.h"
#include "Core/MiscUtils.h"
#include "Core/Transform.h"
#include "Systems/CollisionsSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
using Shape = CollisionShapeType;

constexpr float kRoot2 = 1.41421356f;
constexpr float kHalfRoot2 = 0.70710678f;

struct BodyDesc
{
    Shape shape;
    glm::vec3 position;
    glm::vec3 size;           // full edge lengths; a sphere's radius is size.x
    glm::vec3 rotation{0.0f}; // local Euler angles in degrees
    glm::vec3 scale{1.0f};
};

BodyDesc Box(glm::vec3 position, glm::vec3 size = glm::vec3(1.0f))
{
    return {Shape::AABB, position, size};
}

BodyDesc Ball(glm::vec3 position, float radius)
{
    return {Shape::Sphere, position, glm::vec3(radius)};
}

BodyDesc Turned(glm::vec3 position, glm::vec3 size, glm::vec3 degrees)
{
    return {Shape::OBB, position, size, degrees};
}

BodyDesc Scaled(BodyDesc desc, float scale)
{
    desc.scale = glm::vec3(scale);
    return desc;
}

// An entity with its collider, outside any world: the tests only read the transforms.
struct Body
{
    explicit Body(const BodyDesc& desc)
    {
        entity.transform->SetPosition(desc.position);
        // With zero angles the rotation is never set, so the transform stays as constructed. A
        // turn of 360 degrees does go through SetLocalRotation, and the tables expect such a box
        // to be handled as turned.
        if (desc.rotation != glm::vec3(0.0f))
            entity.transform->SetLocalRotation(desc.rotation.x, desc.rotation.y, desc.rotation.z);
        entity.transform->SetScale(desc.scale);
        switch (desc.shape)
        {
        case Shape::AABB:
        {
            auto box = std::make_unique<AABBCollisionComponent>();
            box->size = desc.size;
            collider = std::move(box);
            break;
        }
        case Shape::OBB:
        {
            auto box = std::make_unique<OBBCollisionComponent>();
            box->size = desc.size;
            collider = std::move(box);
            break;
        }
        default:
        {
            auto sphere = std::make_unique<SphereCollisionComponent>();
            sphere->radius = desc.size.x;
            collider = std::move(sphere);
            break;
        }
        }
    }

    Entity entity;
    std::unique_ptr<CollisionComponent> collider;
};

// Runs the pair through the shared system instance. The result is told from a's side: other is b's
// entity, and the normal pushes a away from b.
CollisionResult Collide(Body& a, Body& b)
{
    return CollisionsSystem::GetInstance()->IsColliding(*a.collider, *b.collider, &a.entity, &b.entity);
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

void ExpectEmpty(const CollisionResult& result)
{
    EXPECT_FALSE(result.isColliding);
    EXPECT_EQ(result.normal, glm::vec3(0.0f));
    EXPECT_EQ(result.other, nullptr);
    EXPECT_EQ(result.depth, 0.0f);
}

struct Case
{
    const char* name;
    BodyDesc a;
    BodyDesc b;
    bool hit;
    glm::vec3 normal{0.0f}; // expected for a
    float depth = 0.0f;
};

// Checks the case as given and, for a mixed pair, in the reversed order too, where the same
// contact must come back seen from the other body.
void Check(const Case& c)
{
    SCOPED_TRACE(c.name);
    Body a(c.a);
    Body b(c.b);
    const CollisionResult forward = Collide(a, b);
    if (!c.hit)
    {
        ExpectEmpty(forward);
    }
    else
    {
        EXPECT_TRUE(forward.isColliding);
        EXPECT_EQ(forward.other, &b.entity);
        ExpectNear(forward.normal, c.normal, 1e-5f, "normal");
        EXPECT_NEAR(forward.depth, c.depth, 1e-5f);
    }
    // Pairs of one shape are not reversed because ties do not mirror: two boxes on the same centre
    // give +x in either order, so the reversed normal would not be the negative of the first.
    if (c.a.shape == c.b.shape)
        return;
    const CollisionResult reversed = Collide(b, a);
    if (!c.hit)
    {
        ExpectEmpty(reversed);
        return;
    }
    EXPECT_TRUE(reversed.isColliding);
    EXPECT_EQ(reversed.other, &a.entity) << "reversed";
    EXPECT_EQ(reversed.normal, -forward.normal) << "reversed";
    EXPECT_EQ(reversed.depth, forward.depth) << "reversed";
}

const glm::vec3 kOrigin(0.0f);
const glm::vec3 kUnit(1.0f);

// The depth is the thickness of the region the boxes share, along the axis where it is thinnest.
// The tall box reaches y = 2 and the other starts at 1.9, so the depth is 0.1. With equal y
// centres the shared region runs from -0.25 to 0.25, giving 0.5, although getting clear along y
// would take 0.75. A thickness of zero is a miss, x is preferred in a tie, then y, and equal
// centres push toward the positive side.
const Case kBoxBoxCases[] = {
    {"overlap along x", Box(kOrigin), Box({0.9f, 0.0f, 0.0f}), true, {-1.0f, 0.0f, 0.0f}, 0.1f},
    {"second box on the negative side",
     Box(kOrigin),
     Box({-0.9f, 0.0f, 0.0f}),
     true,
     {1.0f, 0.0f, 0.0f},
     0.1f},
    {"touching faces are apart", Box(kOrigin), Box({1.0f, 0.0f, 0.0f}), false},
    {"tall box overlaps along y",
     Box(kOrigin, {1.0f, 4.0f, 1.0f}),
     Box({0.0f, 2.4f, 0.0f}),
     true,
     {0.0f, -1.0f, 0.0f},
     0.1f},
    {"least overlap along z", Box(kOrigin), Box({0.2f, 0.3f, 0.8f}), true, {0.0f, 0.0f, -1.0f}, 0.2f},
    {"apart along z only", Box(kOrigin), Box({0.2f, 0.3f, 1.5f}), false},
    {"same centre: x wins, equal coordinates push +x",
     Box(kOrigin, glm::vec3(2.0f)),
     Box(kOrigin, glm::vec3(2.0f)),
     true,
     {1.0f, 0.0f, 0.0f},
     2.0f},
    {"y wins a tie with z", Box(kOrigin), Box({0.0f, 0.5f, 0.5f}), true, {0.0f, -1.0f, 0.0f}, 0.5f},
    {"equal y centres push +y",
     Box(kOrigin),
     Box({0.2f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.0f}),
     true,
     {0.0f, 1.0f, 0.0f},
     0.5f},
    {"scale does not grow a box", Scaled(Box(kOrigin), 10.0f), Scaled(Box({1.5f, 0.0f, 0.0f}), 10.0f), false},
    {"scale does not shrink a box",
     Scaled(Box(kOrigin), 0.1f),
     Box({0.9f, 0.0f, 0.0f}),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.1f},
    {"an aligned box ignores its entity's rotation",
     {Shape::AABB, kOrigin, kUnit, {20.0f, 30.0f, 0.0f}},
     Box({0.9f, 0.0f, 0.0f}),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.1f},
    {"two empty boxes at one point", Box(kOrigin, glm::vec3(0.0f)), Box(kOrigin, glm::vec3(0.0f)), false},
};

// The depth is the sum of the radii minus the distance of the centres: 1 + 1 - 1.5 = 0.5. Unlike
// boxes, spheres that just touch collide. Centres 0.005 apart give the fixed normal (1, 1, 1),
// which is not of unit length, and the whole sum of the radii as depth. The reach still decides
// first: two empty spheres 0.001 apart miss, although their centres are that close.
const Case kSphereSphereCases[] = {
    {"overlap along x", Ball(kOrigin, 1.0f), Ball({1.5f, 0.0f, 0.0f}, 1.0f), true, {-1.0f, 0.0f, 0.0f}, 0.5f},
    {"touching spheres collide with depth 0",
     Ball(kOrigin, 1.0f),
     Ball({2.0f, 0.0f, 0.0f}, 1.0f),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.0f},
    {"just apart", Ball(kOrigin, 1.0f), Ball({2.001f, 0.0f, 0.0f}, 1.0f), false},
    {"diagonal",
     Ball(kOrigin, 1.0f),
     Ball({-1.0f, -1.0f, 0.0f}, 1.0f),
     true,
     {kHalfRoot2, kHalfRoot2, 0.0f},
     2.0f - kRoot2},
    {"different radii", Ball(kOrigin, 0.5f), Ball({0.0f, 0.0f, 2.0f}, 2.0f), true, {0.0f, 0.0f, -1.0f}, 0.5f},
    {"same centre: fixed (1, 1, 1)",
     Ball(kOrigin, 1.0f),
     Ball(kOrigin, 1.0f),
     true,
     {1.0f, 1.0f, 1.0f},
     2.0f},
    {"centres 0.005 apart count as one",
     Ball(kOrigin, 1.0f),
     Ball({0.005f, 0.0f, 0.0f}, 1.0f),
     true,
     {1.0f, 1.0f, 1.0f},
     2.0f},
    {"empty spheres at one point", Ball(kOrigin, 0.0f), Ball(kOrigin, 0.0f), true, {1.0f, 1.0f, 1.0f}, 0.0f},
    {"empty spheres apart", Ball(kOrigin, 0.0f), Ball({0.001f, 0.0f, 0.0f}, 0.0f), false},
    {"scale is ignored", Scaled(Ball(kOrigin, 1.0f), 5.0f), Ball({3.0f, 0.0f, 0.0f}, 1.0f), false},
};

// With the centre outside, the depth is the radius minus the distance to the nearest point of the
// box: at x = 0.8 that is 0.5 - 0.3 = 0.2. With the centre inside, it is the radius plus the way
// to the nearest face: at x = -0.4 that is 0.5 + 0.1 = 0.6. Ties go to -x at the box centre and to
// +x over -y. A centre 0.005 outside a face gives that face's normal and 0.1 - 0.005 = 0.095.
const Case kSphereBoxCases[] = {
    {"beside the +x face", Ball({0.8f, 0.0f, 0.0f}, 0.5f), Box(kOrigin), true, {1.0f, 0.0f, 0.0f}, 0.2f},
    {"touching a face", Ball({1.0f, 0.0f, 0.0f}, 0.5f), Box(kOrigin), true, {1.0f, 0.0f, 0.0f}, 0.0f},
    {"just off a face", Ball({1.01f, 0.0f, 0.0f}, 0.5f), Box(kOrigin), false},
    {"near a corner",
     Ball({1.0f, 1.0f, 0.0f}, 1.0f),
     Box(kOrigin),
     true,
     {kHalfRoot2, kHalfRoot2, 0.0f},
     1.0f - kHalfRoot2},
    {"off a corner", Ball({1.0f, 1.0f, 0.0f}, 0.7f), Box(kOrigin), false},
    {"centre inside, nearest face -x",
     Ball({-0.4f, 0.1f, 0.0f}, 0.5f),
     Box(kOrigin),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.6f},
    {"centre at the box centre: -x first",
     Ball(kOrigin, 0.25f),
     Box(kOrigin),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.75f},
    {"+x face before -y face", Ball({0.3f, -0.3f, 0.0f}, 0.1f), Box(kOrigin), true, {1.0f, 0.0f, 0.0f}, 0.3f},
    {"centre within 0.01 outside a face",
     Ball({0.505f, 0.0f, 0.0f}, 0.1f),
     Box(kOrigin),
     true,
     {1.0f, 0.0f, 0.0f},
     0.095f},
    {"box off the origin",
     Ball({3.0f, 0.0f, 2.3f}, 0.5f),
     Box({3.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 4.0f}),
     true,
     {0.0f, 0.0f, 1.0f},
     0.2f},
};

// A 2 x 2 x 2 box turned 45 degrees about y: right (h, 0, -h), forward (h, 0, h), h = sqrt(1/2).
const BodyDesc kDiamond = Turned(kOrigin, glm::vec3(2.0f), {0.0f, 45.0f, 0.0f});

const Case kSphereOrientedCases[] = {
    {"beyond a turned box's edge",
     Ball({1.9f, 0.0f, 0.0f}, 0.5f),
     kDiamond,
     true,
     {1.0f, 0.0f, 0.0f},
     0.5f - (1.9f - kRoot2)},
    {"off a turned box's face, inside its unturned volume", Ball({1.2f, 0.0f, 1.2f}, 0.3f), kDiamond, false},
    {"centre inside: x and z tie, x wins",
     Ball({0.3f, 0.0f, 0.0f}, 0.1f),
     kDiamond,
     true,
     {kHalfRoot2, 0.0f, -kHalfRoot2},
     1.0f - 0.3f * kHalfRoot2 + 0.1f},
    {"centre inside, near the top", Ball({0.0f, 0.8f, 0.0f}, 0.1f), kDiamond, true, {0.0f, 1.0f, 0.0f}, 0.3f},
    {"centre inside, near the bottom",
     Ball({0.0f, -0.8f, 0.0f}, 0.1f),
     kDiamond,
     true,
     {0.0f, -1.0f, 0.0f},
     0.3f},
    {"centre inside, near the -forward face",
     Ball({-0.5f, 0.0f, -0.6f}, 0.1f),
     kDiamond,
     true,
     {-kHalfRoot2, 0.0f, -kHalfRoot2},
     1.0f - 1.1f * kHalfRoot2 + 0.1f},
};

// The unit box at the origin against unit boxes turned about y.
BodyDesc Yawed(glm::vec3 position, float degrees)
{
    return Turned(position, kUnit, {0.0f, degrees, 0.0f});
}

// Normal and depth come from different rules here. The normal is the world axis on which the
// centres are farthest apart, x winning a tie; the depth is the least overlap over the tested
// axes. For the box at (0.6, 0, 0.55) the normal is -x, but the least overlap, 0.394, is along the
// turned box's forward axis; along x it would be 0.607. Turned boxes also still touch across a gap
// of 0.00005, which gives a negative depth, and are apart at 0.0002.
const Case kBoxOrientedCases[] = {
    {"face against a turned box's edge",
     Box(kOrigin),
     Yawed({1.1f, 0.0f, 0.0f}, 45.0f),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.5f + kHalfRoot2 - 1.1f},
    {"clear of the edge", Box(kOrigin), Yawed({1.3f, 0.0f, 0.0f}, 45.0f), false},
    {"apart only along the turned box's forward axis", Box(kOrigin), Yawed({1.0f, 0.0f, 1.0f}, 45.0f), false},
    {"normal from the centre line, least overlap along z",
     Box(kOrigin),
     Yawed({0.3f, 0.2f, 0.9f}, 45.0f),
     true,
     {0.0f, 0.0f, -1.0f},
     0.5f + kHalfRoot2 - 0.9f},
    {"normal from the centre line, not the least-overlap axis",
     Box(kOrigin),
     Yawed({0.6f, 0.0f, 0.55f}, 45.0f),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.5f + kHalfRoot2 - 1.15f * kHalfRoot2},
    {"centre line on the x-y diagonal: x wins the tie",
     Box(kOrigin),
     Yawed({0.6f, 0.6f, 0.0f}, 45.0f),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.4f},
    {"quarter turn 0.00005 apart still touches",
     Box(kOrigin),
     Yawed({1.00005f, 0.0f, 0.0f}, 90.0f),
     true,
     {-1.0f, 0.0f, 0.0f},
     -0.00005f},
    {"quarter turn 0.0002 apart", Box(kOrigin), Yawed({1.0002f, 0.0f, 0.0f}, 90.0f), false},
    {"full turn is tested as turned",
     Box(kOrigin),
     Yawed({1.00005f, 0.0f, 0.0f}, 360.0f),
     true,
     {-1.0f, 0.0f, 0.0f},
     -0.00005f},
    {"unturned is tested as aligned: strict", Box(kOrigin), Yawed({1.00005f, 0.0f, 0.0f}, 0.0f), false},
    {"unturned overlap", Box(kOrigin), Yawed({0.2f, 0.9f, 0.0f}, 0.0f), true, {0.0f, -1.0f, 0.0f}, 0.1f},
};

// Unit boxes: a rolled 45 degrees (its top is an edge along z), b pitched 45 degrees (its bottom
// is an edge along x) above it. The edges cross, so only the axis z x x = y sees the gap.
BodyDesc Rolled()
{
    return Turned(kOrigin, kUnit, {0.0f, 0.0f, 45.0f});
}
// The two edges reach sqrt(1/2) toward each other, so they meet at a height of sqrt(2), about
// 1.414. At 1.3 they overlap by 0.114 and at 1.45 they are 0.036 apart.
BodyDesc PitchedAt(float height)
{
    return Turned({0.0f, height, 0.0f}, kUnit, {45.0f, 0.0f, 0.0f});
}

// Between two oriented boxes the edge-pair axes are tested as well, and the normal lies along the
// axis of least overlap. A single turned box is enough to make touching faces collide; with both
// unturned the strict aligned rule holds and they are apart. For full turns on one centre each
// face axis overlaps by 0.5 + 0.5 = 1, and a's forward keeps the tie because it comes first.
const Case kOrientedOrientedCases[] = {
    {"crossed edges overlap along an edge-pair axis",
     Rolled(),
     PitchedAt(1.3f),
     true,
     {0.0f, -1.0f, 0.0f},
     kRoot2 - 1.3f},
    {"crossed edges apart along an edge-pair axis only", Rolled(), PitchedAt(1.45f), false},
    {"apart along the axis of two nearly parallel edges", Turned(kOrigin, kUnit, {0.0f, 45.0f, 20.0f}),
     Turned({0.9f, 1.0f, 0.5f}, kUnit, {-5.0f, 40.0f, 30.0f}), false},
    {"one turned, one not",
     Yawed(kOrigin, 0.0f),
     Yawed({1.1f, 0.0f, 0.0f}, 45.0f),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.5f + kHalfRoot2 - 1.1f},
    {"full turns at one centre: first axis (a's forward) keeps the tie",
     Yawed(kOrigin, 360.0f),
     Yawed(kOrigin, 360.0f),
     true,
     {0.0f, 0.0f, -1.0f},
     1.0f},
    {"touching faces collide once turned (no strict test)",
     Yawed(kOrigin, 0.0f),
     Yawed({1.0f, 0.0f, 0.0f}, 360.0f),
     true,
     {-1.0f, 0.0f, 0.0f},
     0.0f},
    {"touching unturned boxes are apart", Yawed(kOrigin, 0.0f), Yawed({1.0f, 0.0f, 0.0f}, 0.0f), false},
    {"both turned, apart", Yawed(kOrigin, 30.0f), Yawed({2.0f, 0.0f, 0.0f}, 60.0f), false},
};

TEST(CollisionIntersectionTest, AlignedBoxes)
{
    for (const Case& c : kBoxBoxCases)
        Check(c);
}

TEST(CollisionIntersectionTest, Spheres)
{
    for (const Case& c : kSphereSphereCases)
        Check(c);
}

TEST(CollisionIntersectionTest, SphereAndAlignedBox)
{
    for (const Case& c : kSphereBoxCases)
        Check(c);
}

TEST(CollisionIntersectionTest, SphereAndOrientedBox)
{
    for (const Case& c : kSphereOrientedCases)
        Check(c);
}

TEST(CollisionIntersectionTest, AlignedAndOrientedBox)
{
    for (const Case& c : kBoxOrientedCases)
        Check(c);
}

TEST(CollisionIntersectionTest, OrientedBoxes)
{
    for (const Case& c : kOrientedOrientedCases)
        Check(c);
}

// Against anything, an unturned oriented box answers exactly like an aligned box of its size,
// in either position of the pair.
TEST(CollisionIntersectionTest, UnturnedOrientedBoxActsAsAlignedBox)
{
    auto asOriented = [](BodyDesc desc)
    {
        if (desc.shape == Shape::AABB)
            desc.shape = Shape::OBB;
        return desc;
    };
    std::vector<Case> cases(std::begin(kBoxBoxCases), std::end(kBoxBoxCases));
    cases.insert(cases.end(), std::begin(kSphereBoxCases), std::end(kSphereBoxCases));
    for (const Case& c : cases)
    {
        // With a rotation set, an oriented box turns and an aligned one does not, so the two may
        // rightly differ; such cases are left out.
        if (c.a.rotation != glm::vec3(0.0f) || c.b.rotation != glm::vec3(0.0f))
            continue;
        SCOPED_TRACE(c.name);
        for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}})
        {
            Body alignedA(a), alignedB(b);
            const CollisionResult expected = Collide(alignedA, alignedB);
            const BodyDesc variants[][2] = {
                {asOriented(a), b}, {a, asOriented(b)}, {asOriented(a), asOriented(b)}};
            for (const auto& variant : variants)
            {
                Body orientedA(variant[0]), orientedB(variant[1]);
                const CollisionResult actual = Collide(orientedA, orientedB);
                EXPECT_EQ(actual.isColliding, expected.isColliding);
                EXPECT_EQ(actual.normal, expected.normal);
                EXPECT_EQ(actual.depth, expected.depth);
                EXPECT_EQ(actual.other, expected.isColliding ? &orientedB.entity : nullptr);
            }
        }
    }
}

// A mixed pair given in reversed order that misses must not leave the reversal behind for the
// next pair, whatever its shapes.
TEST(CollisionIntersectionTest, ReversedMissLeavesNoSwapBehind)
{
    const glm::vec3 far(50.0f, 0.0f, 0.0f);
    // Each miss is given in the opposite order to the tables' own: box before sphere, oriented
    // before aligned.
    const BodyDesc reversedMisses[][2] = {
        {Box(far), Ball(kOrigin, 1.0f)},
        {Yawed(far, 30.0f), Ball(kOrigin, 1.0f)},
        {Yawed(far, 30.0f), Box(kOrigin)},
        {Yawed(far, 0.0f), Box(kOrigin)},
    };
    for (const auto& miss : reversedMisses)
    {
        // Hits given in the tests' own order (the last box-oriented case is the unturned one).
        for (const Case* next : {&kSphereBoxCases[0], &kSphereOrientedCases[0], &kBoxOrientedCases[0],
                                 &std::end(kBoxOrientedCases)[-1], &kBoxBoxCases[0]})
        {
            Body a(miss[0]), b(miss[1]);
            // The miss runs directly before Check, with no call between them. A reversal left over
            // from it would show as a flipped normal or as the wrong entity in other.
            ExpectEmpty(Collide(a, b));
            Check(*next);
        }
    }
}

// An independent geometric oracle: exact signed distances for spheres, polygon clipping for
// box pairs. Boxes are described by their centre, their axes taken from the quaternion and
// their half extents.
struct Solid
{
    bool isSphere;
    glm::vec3 centre;
    glm::mat3 axes; // columns: local x, y, z in world space
    glm::vec3 half;
    float radius;
};

Solid SolidOf(const BodyDesc& desc, const Transform& transform)
{
    // Just oriented boxes take their axes from the transform. Aligned boxes get the identity, so
    // the oracle too ignores their rotation, and scale is not read at all.
    const bool turns = desc.shape == Shape::OBB;
    return Solid{desc.shape == Shape::Sphere, transform.GetPosition(),
                 turns ? glm::mat3_cast(transform.m_RotationQuaternion) : glm::mat3(1.0f), desc.size * 0.5f,
                 desc.size.x};
}

float SignedDistance(const Solid& solid, const glm::vec3& point)
{
    if (solid.isSphere)
        return glm::length(point - solid.centre) - solid.radius;
    const glm::vec3 local = glm::transpose(solid.axes) * (point - solid.centre);
    const glm::vec3 q = glm::abs(local) - solid.half;
    // Outside, the first term is the distance to the nearest point of the box and the second is 0;
    // inside, the first is 0 and the second is minus the way to the nearest face. For q = (0.3,
    // 0.4, -1) the result is 0.5, for q = (-0.8, -1, -0.3) it is -0.3.
    return glm::length(glm::max(q, glm::vec3(0.0f))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
}

// Distance between the surfaces of a sphere and another solid; negative when they overlap.
float SphereGap(const Solid& sphere, const Solid& other)
{
    return SignedDistance(other, sphere.centre) - sphere.radius;
}

// The parts of a's faces inside b grown by `grow` on every face (shrunk when negative), as the
// corners of the clipped face polygons.
std::vector<glm::vec3> FaceCornersInside(const Solid& a, const Solid& b, float grow)
{
    std::vector<glm::vec3> corners;
    const glm::vec3 bHalf = b.half + glm::vec3(grow);
    if (bHalf.x <= 0.0f || bHalf.y <= 0.0f || bHalf.z <= 0.0f)
        return corners;
    for (int axis = 0; axis < 3; ++axis)
    {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (float side : {-1.0f, 1.0f})
        {
            const glm::vec3 faceCentre = a.centre + a.axes[axis] * (side * a.half[axis]);
            const glm::vec3 du = a.axes[u] * a.half[u];
            const glm::vec3 dv = a.axes[v] * a.half[v];
            // The corners go round the face in order; the clipping treats neighbours in the list
            // as edges, so this order matters.
            std::vector<glm::vec3> polygon = {faceCentre - du - dv, faceCentre + du - dv,
                                              faceCentre + du + dv, faceCentre - du + dv};
            // Clips the face against b's six planes one after the other, each pass working on what
            // the last one left. Even plane numbers are the positive side of axis plane / 2 and
            // odd ones the negative side, so plane 3 is b's -y face. An emptied polygon ends the
            // loop.
            for (int plane = 0; plane < 6 && !polygon.empty(); ++plane)
            {
                const glm::vec3 n = b.axes[plane / 2] * (plane % 2 == 0 ? 1.0f : -1.0f);
                const float limit = bHalf[plane / 2];
                auto outside = [&](const glm::vec3& p) { return glm::dot(n, p - b.centre) - limit; };
                std::vector<glm::vec3> clipped;
                for (size_t k = 0; k < polygon.size(); ++k)
                {
                    const glm::vec3& p = polygon[k];
                    const glm::vec3& q = polygon[(k + 1) % polygon.size()];
                    const float fp = outside(p);
                    const float fq = outside(q);
                    if (fp <= 0.0f)
                        clipped.push_back(p);
                    // The edge crosses the plane, so the cut is added at the fraction where the
                    // distance is zero: fp = -1 and fq = 3 give -1 / -4 = 0.25 of the way to q.
                    // One distance is positive and the other is not, so the divisor cannot be
                    // zero. Adding it after p keeps the corners in order.
                    if ((fp <= 0.0f) != (fq <= 0.0f))
                        clipped.push_back(p + (q - p) * (fp / (fp - fq)));
                }
                polygon.swap(clipped);
            }
            corners.insert(corners.end(), polygon.begin(), polygon.end());
        }
    }
    return corners;
}

bool Inside(const Solid& box, const glm::vec3& point)
{
    const glm::vec3 local = glm::transpose(box.axes) * (point - box.centre);
    return glm::all(glm::lessThanEqual(glm::abs(local), box.half));
}

// Whether box a meets box b grown by `grow` on every face.
bool BoxesMeet(const Solid& a, const Solid& b, float grow)
{
    // When no face of a reaches b, they meet only if b lies inside a.
    return !FaceCornersInside(a, b, grow).empty() || Inside(a, b.centre);
}

// Extent along `axis` of the region two boxes share.
float OverlapExtent(const Solid& a, const Solid& b, const glm::vec3& axis)
{
    std::vector<glm::vec3> corners = FaceCornersInside(a, b, 0.0f);
    // A corner of the shared region can lie on a face of either box, so faces are clipped both
    // ways. The region is convex, so its farthest points along an axis are among these corners.
    const std::vector<glm::vec3> fromB = FaceCornersInside(b, a, 0.0f);
    corners.insert(corners.end(), fromB.begin(), fromB.end());
    float low = 3.4e38f;
    float high = -3.4e38f;
    for (const glm::vec3& corner : corners)
    {
        low = std::min(low, glm::dot(corner, axis));
        high = std::max(high, glm::dot(corner, axis));
    }
    // Without corners, low and high still hold their starting values, so their difference would be
    // meaningless.
    return corners.empty() ? 0.0f : high - low;
}

// Positive when the solids are apart by more than `margin`, negative when they overlap by more
// than it, zero when the oracle cannot tell at that margin.
int Separation(const Solid& a, const Solid& b, float margin)
{
    if (a.isSphere || b.isSphere)
    {
        const float gap = a.isSphere ? SphereGap(a, b) : SphereGap(b, a);
        return gap > margin ? 1 : gap < -margin ? -1 : 0;
    }
    if (BoxesMeet(a, b, -margin))
        return -1;
    // A box grown by g on each face holds every point within g of it.
    return BoxesMeet(a, b, margin) ? 0 : 1;
}

TEST(CollisionIntersectionTest, RandomPairsAgreeWithGeometry)
{
    const Shape pairs[][2] = {
        {Shape::AABB, Shape::AABB},   {Shape::Sphere, Shape::Sphere}, {Shape::Sphere, Shape::AABB},
        {Shape::AABB, Shape::Sphere}, {Shape::Sphere, Shape::OBB},    {Shape::OBB, Shape::Sphere},
        {Shape::AABB, Shape::OBB},    {Shape::OBB, Shape::AABB},      {Shape::OBB, Shape::OBB},
    };
    constexpr int kPairsPerShapes = 400;
    // Pairs closer to touching than this are judged neither way, which leaves room for rounding
    // and for the small gap at which turned boxes still count as touching.
    constexpr float kMargin = 0.002f;
    constexpr float kPush = 0.01f;

    // The fixed seed repeats the same pairs on each run of a build, so the pair number in a
    // failure trace can be found again.
    std::mt19937 rng(0xC0111DE);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> extent(0.3f, 2.0f);
    std::uniform_real_distribution<float> spacing(0.0f, 2.5f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> chance(0.0f, 1.0f);

    auto randomBody = [&](Shape shape, glm::vec3 position)
    {
        BodyDesc desc{shape, position, glm::vec3(extent(rng), extent(rng), extent(rng))};
        if (shape == Shape::Sphere)
            desc.size = glm::vec3(0.6f * desc.size.x);
        // Aligned boxes and spheres get turned too: their tests must ignore it.
        if (chance(rng) < 0.8f)
            desc.rotation = glm::vec3(angle(rng), angle(rng), angle(rng));
        return desc;
    };

    for (const auto& shapes : pairs)
    {
        for (int n = 0; n < kPairsPerShapes; ++n)
        {
            const glm::vec3 pA(unit(rng), unit(rng), unit(rng));
            glm::vec3 direction(unit(rng), unit(rng), unit(rng));
            // A vector close to zero cannot be normalised reliably, so x stands in for it.
            direction =
                glm::length(direction) > 0.01f ? glm::normalize(direction) : glm::vec3(1.0f, 0.0f, 0.0f);
            const BodyDesc descA = randomBody(shapes[0], pA);
            const BodyDesc descB = randomBody(shapes[1], pA + direction * spacing(rng));
            Body a(descA);
            Body b(descB);
            SCOPED_TRACE(::testing::Message() << "shapes " << static_cast<int>(shapes[0]) << "-"
                                              << static_cast<int>(shapes[1]) << ", pair " << n);
            const CollisionResult result = Collide(a, b);
            const Solid solidA = SolidOf(descA, *a.entity.transform);
            const Solid solidB = SolidOf(descB, *b.entity.transform);

            const auto turned = [](const BodyDesc& desc, const Body& body)
            { return desc.shape == Shape::OBB && body.entity.transform->IsRotated(); };
            const int turnedCount = turned(descA, a) + turned(descB, b);
            const bool boxes = shapes[0] != Shape::Sphere && shapes[1] != Shape::Sphere;
            // Box against turned box is tested on face axes only, so a pair apart along an
            // edge-pair axis may still be reported: only the no-false-miss half holds there.
            const bool faceAxesOnly = boxes && turnedCount == 1 && shapes[0] != shapes[1];

            // Only a clear verdict is asserted; at 0 the system may answer either way, but its
            // answer still goes through the checks below.
            const int separation = Separation(solidA, solidB, kMargin);
            if (separation < 0)
            {
                ASSERT_TRUE(result.isColliding);
            }
            if (separation > 0 && !faceAxesOnly)
            {
                ASSERT_FALSE(result.isColliding);
            }
            if (!result.isColliding)
            {
                ExpectEmpty(result);
                continue;
            }
            ASSERT_EQ(result.other, &b.entity);
            if (shapes[0] == Shape::Sphere && shapes[1] == Shape::Sphere &&
                glm::length(solidB.centre - solidA.centre) <= 0.01f)
            {
                // Handled before the unit-length check, because (1, 1, 1) has a length of about
                // 1.73.
                EXPECT_EQ(result.normal, glm::vec3(1.0f));
                EXPECT_EQ(result.depth, solidA.radius + solidB.radius);
                continue;
            }
            ASSERT_NEAR(glm::length(result.normal), 1.0f, 1e-4f);

            // With a length of 1, checked above, absolute components that sum to 1 too leave just
            // one of them non-zero, hence a world axis. The dot product may be 0 when the centres
            // agree on that axis.
            if (boxes && turnedCount < 2 && (turnedCount == 0 || faceAxesOnly))
            {
                // The normal is a world axis facing from b toward a.
                EXPECT_EQ(std::fabs(result.normal.x) + std::fabs(result.normal.y) +
                              std::fabs(result.normal.z),
                          1.0f);
                EXPECT_GE(glm::dot(result.normal, solidA.centre - solidB.centre), 0.0f);
            }
            // Here normal and depth can belong to different axes, so moving by the depth along the
            // normal need not free the pair. In the table's case at (0.6, 0, 0.55), a push of
            // 0.394 along -x leaves the centres 0.994 apart in x, short of the 1.207 needed, and
            // no other axis separates them either.
            if (faceAxesOnly)
                continue;
            if (boxes && turnedCount == 0)
            {
                // Aligned boxes: the depth is the thinnest extent of the shared region (which is
                // not the way out when one box spans the other along that axis).
                float thinnest = 3.4e38f;
                for (int k = 0; k < 3; ++k)
                    thinnest = std::min(thinnest, OverlapExtent(solidA, solidB, glm::mat3(1.0f)[k]));
                EXPECT_NEAR(result.depth, thinnest, 1e-4f);
                EXPECT_NEAR(OverlapExtent(solidA, solidB, result.normal), thinnest, 1e-4f);
                continue;
            }
            // Otherwise normal * depth is the shortest way out along the normal: a little further
            // and the pair is apart, a little less (from a deep enough contact) and it still
            // touches.
            Solid pushed = solidA;
            // Only a's centre moves. Pushed 0.01 past the depth, the gap has to come out above
            // 0.005, half the extra push.
            pushed.centre = solidA.centre + result.normal * (result.depth + kPush);
            EXPECT_GT(Separation(pushed, solidB, kPush * 0.5f), 0) << "pushed beyond the depth";
            if (result.depth >= kPush)
            {
                pushed.centre = solidA.centre + result.normal * (result.depth - kPush);
                EXPECT_LT(Separation(pushed, solidB, 0.0f), 0) << "pushed short of the depth";
            }
        }
    }
}

// A collider that sets no shapeType of its own, so the system gets whatever the base class starts
// with.
struct UnsetCollider : CollisionComponent
{
    uint32_t GetType() const override { return typeFlag; }
};

TEST(CollisionIntersectionDeathTest, ColliderLeftUnsetEndsTheProcess)
{
    for (const BodyDesc& desc :
         {Box(kOrigin), Ball(kOrigin, 1.0f), Turned(kOrigin, kUnit, {0.0f, 30.0f, 0.0f})})
    {
        Body known(desc);
        Entity unsetEntity;
        UnsetCollider unset;
        CollisionsSystem* system = CollisionsSystem::GetInstance();
        const char* report = "ASSERT was triggered at: .*CollisionsSystem\\.cpp:.+ in IsColliding "
                             "msgCollisionComponent invalid, Fix is required!";
        // EXPECT_DEATH runs the call in a child process, so the loop goes on after it. The unset
        // collider is tried in second and then in first place, against each of the three shapes.
        EXPECT_DEATH(system->IsColliding(*known.collider, unset, &known.entity, &unsetEntity), report);
        EXPECT_DEATH(system->IsColliding(unset, *known.collider, &unsetEntity, &known.entity), report);
    }
}
} // namespace
