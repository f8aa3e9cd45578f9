// The narrow-phase tests of CollisionsSystem; included by CollisionsSystem.cpp only.
// Every test returns the contact as seen by its first body: the normal points from the second
// body toward the first and normal * depth moves the first body out of the second.

#include "Components/CollisionComponents.h"
#include "Core/Entity.h"
#include "Core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace CollisionMath
{
constexpr float kContactTolerance = 0.0001f;
constexpr float kLargestFloat = 3.4028235e38f;

// A zero vector stays zero instead of becoming NaN.
inline glm::vec3 Normalize(const glm::vec3& v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec3(0.0f);
}

inline float Clamp(float value, float halfExtent)
{
    if (value < -halfExtent)
        return -halfExtent;
    if (value > halfExtent)
        return halfExtent;
    return value;
}
} // namespace CollisionMath

inline CollisionResult CollisionsSystem::AABBvsAABB(const AABBCollisionComponent& a,
                                                    const AABBCollisionComponent& b, Entity* eA, Entity* eB)
{
    const glm::vec3& pA = Body(eA).GetPosition();
    const glm::vec3& pB = Body(eB).GetPosition();

    const float A_MinX = pA.x - a.size.x * 0.5f;
    const float A_MaxX = A_MinX + a.size.x;
    const float B_MinX = pB.x - b.size.x * 0.5f;
    const float B_MaxX = B_MinX + b.size.x;
    // Strict: boxes that only touch are apart.
    if (!(B_MaxX > A_MinX && A_MaxX > B_MinX))
        return {};
    const float A_MinY = pA.y - a.size.y * 0.5f;
    const float A_MaxY = A_MinY + a.size.y;
    const float B_MinY = pB.y - b.size.y * 0.5f;
    const float B_MaxY = B_MinY + b.size.y;
    if (!(B_MaxY > A_MinY && A_MaxY > B_MinY))
        return {};
    const float A_MinZ = pA.z - a.size.z * 0.5f;
    const float A_MaxZ = A_MinZ + a.size.z;
    const float B_MinZ = pB.z - b.size.z * 0.5f;
    const float B_MaxZ = B_MinZ + b.size.z;
    if (!(B_MaxZ > A_MinZ && A_MaxZ > B_MinZ))
        return {};

    const float overlapX = std::min(A_MaxX, B_MaxX) - std::max(A_MinX, B_MinX);
    const float overlapY = std::min(A_MaxY, B_MaxY) - std::max(A_MinY, B_MinY);
    const float overlapZ = std::min(A_MaxZ, B_MaxZ) - std::max(A_MinZ, B_MinZ);

    // Least overlap wins, x before y before z on ties; equal centres push toward +axis.
    float depth = overlapX;
    glm::vec3 collisionNormal(pB.x > pA.x ? -1.0f : 1.0f, 0.0f, 0.0f);
    if (depth > overlapY)
    {
        depth = overlapY;
        collisionNormal = glm::vec3(0.0f, pB.y > pA.y ? -1.0f : 1.0f, 0.0f);
    }
    if (depth > overlapZ)
    {
        depth = overlapZ;
        collisionNormal = glm::vec3(0.0f, 0.0f, pB.z > pA.z ? -1.0f : 1.0f);
    }

    CollisionResult hit;
    hit.isColliding = true;
    hit.normal = collisionNormal;
    hit.other = eB;
    hit.depth = depth;
    return hit;
}

inline CollisionResult CollisionsSystem::SphereVsSphere(const SphereCollisionComponent& a,
                                                        const SphereCollisionComponent& b, Entity* eA,
                                                        Entity* eB)
{
    const glm::vec3 d = Body(eB).GetPosition() - Body(eA).GetPosition();
    const float distSq = glm::dot(d, d);
    const float rSum = a.radius + b.radius;
    // Touching spheres collide (depth 0).
    if (distSq > rSum * rSum)
        return {};

    glm::vec3 collisionNormal;
    float dist;
    if (distSq > CollisionMath::kContactTolerance)
    {
        const float reciprocalLength = 1.0f / glm::length(d);
        collisionNormal = -d * reciprocalLength;
        dist = 1.0f / reciprocalLength;
    }
    else
    {
        // Centres (almost) coincide: no direction to prefer, so a fixed, deliberately
        // non-normalised one.
        collisionNormal = glm::vec3(1.0f, 1.0f, 1.0f);
        dist = 0.0f;
    }

    CollisionResult hit;
    hit.isColliding = true;
    hit.normal = collisionNormal;
    hit.other = eB;
    hit.depth = rSum - dist;
    return hit;
}

inline CollisionResult CollisionsSystem::SphereVsAABB(const SphereCollisionComponent& a,
                                                      const AABBCollisionComponent& b, Entity* eA, Entity* eB)
{
    const glm::vec3& c = Body(eA).GetPosition();
    const float r = a.radius;
    const glm::vec3& p = Body(eB).GetPosition();
    const glm::vec3 h = b.size * 0.5f;

    const float boxMinX = p.x - h.x;
    const float boxMaxX = p.x + h.x;
    const float boxMinY = p.y - h.y;
    const float boxMaxY = p.y + h.y;
    const float boxMinZ = p.z - h.z;
    const float boxMaxZ = p.z + h.z;

    const glm::vec3 closestPoint(std::max(boxMinX, std::min(c.x, boxMaxX)),
                                 std::max(boxMinY, std::min(c.y, boxMaxY)),
                                 std::max(boxMinZ, std::min(c.z, boxMaxZ)));
    const glm::vec3 diff = closestPoint - c;
    const float distSq = glm::dot(diff, diff);
    if (distSq > r * r)
        return {};

    glm::vec3 normal;
    float depth;
    if (distSq > CollisionMath::kContactTolerance)
    {
        const float reciprocalLength = 1.0f / glm::length(diff);
        normal = -diff * reciprocalLength;
        depth = r - 1.0f / reciprocalLength;
    }
    else
    {
        // The centre is inside (or on) the box, where the closest point gives no direction:
        // leave through the nearest face, the earliest listed on ties.
        const float faceDistances[6] = {c.x - boxMinX, boxMaxX - c.x, c.y - boxMinY,
                                        boxMaxY - c.y, c.z - boxMinZ, boxMaxZ - c.z};
        const glm::vec3 faceNormals[6] = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},  {0.0f, -1.0f, 0.0f},
                                          {0.0f, 1.0f, 0.0f},  {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}};
        int nearest = 0;
        for (int face = 1; face < 6; ++face)
        {
            if (faceDistances[face] < faceDistances[nearest])
                nearest = face;
        }
        normal = faceNormals[nearest];
        depth = faceDistances[nearest] + r;
    }

    glm::vec3 outNormal = normal;
    Entity* other = eB;
    if (m_IsSwapped)
    {
        m_IsSwapped = false;
        outNormal = -outNormal;
        other = eA;
    }
    CollisionResult hit;
    hit.isColliding = true;
    hit.normal = outNormal;
    hit.other = other;
    hit.depth = depth;
    return hit;
}

inline CollisionResult CollisionsSystem::SphereVsOBB(const SphereCollisionComponent& a,
                                                     const OBBCollisionComponent& b, Entity* eA, Entity* eB)
{
    const Transform& boxTransform = Body(eB);
    if (!boxTransform.IsRotated())
        return SphereVsAABB(a, static_cast<AABBCollisionComponent>(b), eA, eB);

    const glm::vec3& c = Body(eA).GetPosition();
    const glm::vec3& p = boxTransform.GetPosition();
    const float r = a.radius;
    const glm::vec3 R = boxTransform.GetRightVector();
    const glm::vec3 U = boxTransform.GetUpVector();
    const glm::vec3 F = boxTransform.GetForwardVector();
    const glm::vec3 h = b.size * 0.5f;

    const glm::vec3 d = c - p;
    const float lx = glm::dot(d, R);
    const float ly = glm::dot(d, U);
    const float lz = glm::dot(d, F);
    const float cx = CollisionMath::Clamp(lx, h.x);
    const float cy = CollisionMath::Clamp(ly, h.y);
    const float cz = CollisionMath::Clamp(lz, h.z);
    const glm::vec3 closest = p + R * cx + U * cy + F * cz;

    const glm::vec3 delta = c - closest;
    const float distSq = glm::dot(delta, delta);
    if (distSq > r * r)
        return {};

    glm::vec3 normal;
    float depth;
    if (distSq < CollisionMath::kContactTolerance)
    {
        // Centre inside: leave along the box axis with the least penetration.
        const float penX = h.x - std::fabs(lx) + r;
        const float penY = h.y - std::fabs(ly) + r;
        const float penZ = h.z - std::fabs(lz) + r;
        if (penX <= penY && penX <= penZ)
        {
            normal = lx >= 0.0f ? R : -R;
            depth = penX;
        }
        else if (penY <= penX && penY <= penZ)
        {
            normal = ly >= 0.0f ? U : -U;
            depth = penY;
        }
        else
        {
            normal = lz >= 0.0f ? F : -F;
            depth = penZ;
        }
    }
    else
    {
        const float dist = glm::length(delta);
        normal = delta / dist;
        depth = r - dist;
    }

    glm::vec3 outNormal = normal;
    Entity* other = eB;
    if (m_IsSwapped)
    {
        m_IsSwapped = false;
        outNormal = -outNormal;
        other = eA;
    }
    CollisionResult hit;
    hit.isColliding = true;
    hit.normal = outNormal;
    hit.other = other;
    hit.depth = depth;
    return hit;
}

inline CollisionResult CollisionsSystem::AABBvsOBB(const AABBCollisionComponent& a,
                                                   const OBBCollisionComponent& b, Entity* eA, Entity* eB)
{
    const Transform& boxTransform = Body(eB);
    if (!boxTransform.IsRotated())
    {
        const AABBCollisionComponent alignedB = b;
        if (m_IsSwapped)
        {
            // Back in the caller's order, so the box-box test needs no flag.
            m_IsSwapped = false;
            return AABBvsAABB(alignedB, a, eB, eA);
        }
        return AABBvsAABB(a, alignedB, eA, eB);
    }

    const glm::vec3 R = boxTransform.GetRightVector();
    const glm::vec3 U = boxTransform.GetUpVector();
    const glm::vec3 F = boxTransform.GetForwardVector();
    const glm::vec3 hA = a.size * 0.5f;
    const glm::vec3 hB = b.size * 0.5f;
    const glm::vec3 d = boxTransform.GetPosition() - Body(eA).GetPosition();

    const glm::vec3 X(1.0f, 0.0f, 0.0f);
    const glm::vec3 Y(0.0f, 1.0f, 0.0f);
    const glm::vec3 Z(0.0f, 0.0f, 1.0f);
    const glm::vec3 axesToTest[6] = {X, Y, Z, R, U, F};

    float minOverlap = CollisionMath::kLargestFloat;
    for (const glm::vec3& axis : axesToTest)
    {
        const glm::vec3 n = CollisionMath::Normalize(axis);
        const float projA = hA.x * std::fabs(glm::dot(X, n)) + hA.y * std::fabs(glm::dot(Y, n)) +
                            hA.z * std::fabs(glm::dot(Z, n));
        const float projB = hB.x * std::fabs(glm::dot(R, n)) + hB.y * std::fabs(glm::dot(U, n)) +
                            hB.z * std::fabs(glm::dot(F, n));
        const float dist = std::fabs(glm::dot(d, n));
        if (dist > projA + projB + CollisionMath::kContactTolerance)
            return {};
        const float overlap = projA + projB - dist;
        if (overlap < minOverlap)
            minOverlap = overlap;
    }

    // The normal is the world axis best aligned with the line between the centres.
    const glm::vec3 dn = CollisionMath::Normalize(d);
    glm::vec3 best(0.0f);
    float maxDot = -1.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float alignment = glm::dot(dn, axesToTest[k]);
        if (std::fabs(alignment) > maxDot)
        {
            maxDot = std::fabs(alignment);
            best = alignment > 0.0f ? axesToTest[k] : -axesToTest[k];
        }
    }

    glm::vec3 outNormal = -best;
    Entity* other = eB;
    if (m_IsSwapped)
    {
        m_IsSwapped = false;
        outNormal = best;
        other = eA;
    }
    CollisionResult hit;
    hit.isColliding = true;
    hit.normal = outNormal;
    hit.other = other;
    hit.depth = minOverlap;
    return hit;
}

inline CollisionResult CollisionsSystem::OBBvsOBB(const OBBCollisionComponent& a,
                                                  const OBBCollisionComponent& b, Entity* eA, Entity* eB)
{
    const Transform& tA = Body(eA);
    const Transform& tB = Body(eB);
    if (!tA.IsRotated() && !tB.IsRotated())
        return AABBvsAABB(static_cast<AABBCollisionComponent>(a), static_cast<AABBCollisionComponent>(b), eA,
                          eB);

    const glm::vec3 FA = tA.GetForwardVector();
    const glm::vec3 RA = tA.GetRightVector();
    const glm::vec3 UA = tA.GetUpVector();
    const glm::vec3 FB = tB.GetForwardVector();
    const glm::vec3 RB = tB.GetRightVector();
    const glm::vec3 UB = tB.GetUpVector();
    const glm::vec3 hA = a.size * 0.5f;
    const glm::vec3 hB = b.size * 0.5f;

    float minOverlap = CollisionMath::kLargestFloat;
    glm::vec3 best(0.0f);
    const glm::vec3 d = tB.GetPosition() - tA.GetPosition();
    // False when the axis separates the boxes; otherwise keeps the least overlap (strictly, so
    // the earliest axis keeps a tie) and its direction toward b.
    auto overlapsAlong = [&](const glm::vec3& axis)
    {
        const glm::vec3 n = CollisionMath::Normalize(axis);
        const float projA = hA.x * std::fabs(glm::dot(RA, n)) + hA.y * std::fabs(glm::dot(UA, n)) +
                            hA.z * std::fabs(glm::dot(FA, n));
        const float projB = hB.x * std::fabs(glm::dot(RB, n)) + hB.y * std::fabs(glm::dot(UB, n)) +
                            hB.z * std::fabs(glm::dot(FB, n));
        const float along = glm::dot(n, d);
        const float dist = std::fabs(along);
        if (dist > projA + projB)
            return false;
        const float overlap = projA + projB - dist;
        if (overlap < minOverlap)
        {
            minOverlap = overlap;
            best = along < 0.0f ? -n : n;
        }
        return true;
    };

    const glm::vec3 axesToTest[6] = {FA, RA, UA, FB, RB, UB};
    for (const glm::vec3& axis : axesToTest)
    {
        if (!overlapsAlong(axis))
            return {};
    }
    // The edge-pair axes come after the face axes, so they are only built once no face axis has
    // separated the boxes (most apart pairs never need them).
    const glm::vec3 edgesA[3] = {FA, RA, UA};
    const glm::vec3 edgesB[3] = {FB, RB, UB};
    for (const glm::vec3& edgeA : edgesA)
    {
        for (const glm::vec3& edgeB : edgesB)
        {
            const glm::vec3 crossProduct = glm::cross(edgeA, edgeB);
            // Near-parallel edges give no usable axis.
            if (glm::dot(crossProduct, crossProduct) > CollisionMath::kContactTolerance &&
                !overlapsAlong(crossProduct))
                return {};
        }
    }

    CollisionResult hit;
    hit.isColliding = true;
    hit.normal = -CollisionMath::Normalize(best);
    hit.other = eB;
    hit.depth = minOverlap;
    return hit;
}
