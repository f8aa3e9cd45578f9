#include "Components/CollisionComponents.h"

#include "Core/Report.h"

OBBCollisionComponent::operator AABBCollisionComponent() const
{
    AABBCollisionComponent box;
    box.size = size;
    return box;
}

OBBCollisionComponent::operator SphereCollisionComponent&()
{
    ENGINE_ASSERT(false, "operator struct SphereCollisionComponent &",
                  "OBB to Sphere Cast is not allowed in runtime.");
    // Not reached while assertions end the process; the caller would still get a valid object.
    static SphereCollisionComponent fallback;
    return fallback;
}
