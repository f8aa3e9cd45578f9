/*
 * Tests what a new collider holds and which conversions an oriented box allows: one to an aligned
 * box that keeps the size, and one to a sphere that ends the process.
 */
#include "Components/CollisionComponents.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using Shape = CollisionShapeType;
using BodyType = CollisionBodyType;

TEST(CollisionComponentsTest, FreshCollidersAreInactiveWithUnitDimensions)
{
    struct Case
    {
        std::unique_ptr<CollisionComponent> collider;
        Shape shape;
    };
    Case cases[] = {
        {std::make_unique<AABBCollisionComponent>(), Shape::AABB},
        {std::make_unique<SphereCollisionComponent>(), Shape::Sphere},
        {std::make_unique<OBBCollisionComponent>(), Shape::OBB},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.shape));
        // Called through the base class, GetType gives the same value for the three colliders, so
        // shapeType is what tells them apart.
        const Component& asComponent = *c.collider;
        EXPECT_EQ(asComponent.GetType(), 16u);
        EXPECT_EQ(c.collider->shapeType, c.shape);
        EXPECT_EQ(c.collider->bodyType, BodyType::None);
    }
    EXPECT_EQ(AABBCollisionComponent().size, glm::vec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(OBBCollisionComponent().size, glm::vec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(SphereCollisionComponent().radius, 1.0f);
}

TEST(CollisionComponentsTest, OrientedBoxConvertsToAlignedBoxOfTheSameSize)
{
    OBBCollisionComponent oriented;
    oriented.size = glm::vec3(2.0f, 3.0f, 4.0f);
    oriented.bodyType = BodyType::Dynamic;
    const AABBCollisionComponent aligned = oriented;
    EXPECT_EQ(aligned.size, glm::vec3(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(aligned.shapeType, Shape::AABB);
    // The conversion carries over the size and not the body type: the Dynamic set above does not
    // arrive.
    EXPECT_EQ(aligned.bodyType, BodyType::None);
}

TEST(CollisionComponentsDeathTest, OrientedBoxRefusesToBecomeASphere)
{
    OBBCollisionComponent oriented;
    // The conversion to a sphere reference compiles, so the refusal can only come at run time,
    // when the reference is bound.
    EXPECT_DEATH(
        {
            SphereCollisionComponent& sphere = oriented;
            sphere.radius = 2.0f;
        },
        "ASSERT was triggered at: .*CollisionComponents\\.cpp:.+ in operator struct "
        "SphereCollisionComponent & msgOBB to Sphere Cast is not allowed in runtime\\.");
}
} // namespace
