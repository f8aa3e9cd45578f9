/*
 * Works out the left and right gains of a 3D source: SpatialGains multiplies the pan law, fed by
 * the source's direction, by the distance falloff. The functions keep no state, and each can be
 * used alone.
 */
#include "Audio/Spatial.h"

#include <algorithm>
#include <cmath>

namespace Audio
{
StereoGains PanGains(float pan)
{
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    // Maps -1..1 to 0..pi/2; a pan of 0 gives pi/4 and about 0.707 on both sides.
    const float angle = (p + 1.0f) * 0.25f * 3.14159265358979f;
    StereoGains gains;
    gains.left = std::cos(angle);
    gains.right = std::sin(angle);
    // cos(pi/2) is not exactly 0 in floats: a source hard to one side is silent on the other.
    if (p >= 1.0f)
        gains.left = 0.0f;
    if (p <= -1.0f)
        gains.right = 0.0f;
    return gains;
}

float DistanceGain(float distance, float minDistance, float maxDistance)
{
    // The floor keeps the division away from zero. With limits 1 and 50, distance 4 gives 0.25 and
    // 200 gives 0.02.
    const float nearest = std::max(minDistance, 1e-3f);
    const float farthest = std::max(maxDistance, nearest);
    if (!std::isfinite(distance))
        return nearest / farthest;
    return nearest / std::clamp(distance, nearest, farthest);
}

float DirectionPan(const Listener& listener, const glm::vec3& source)
{
    const glm::vec3 offset = source - listener.position;
    const float x = glm::dot(offset, listener.right);
    const float z = glm::dot(offset, listener.forward);
    const float planar = std::sqrt(x * x + z * z);
    // Written negated so that NaN also gives the middle.
    if (!(planar > 1e-6f))
        return 0.0f;
    return std::clamp(x / planar, -1.0f, 1.0f);
}

StereoGains SpatialGains(const Listener& listener, const glm::vec3& source, float minDistance,
                         float maxDistance)
{
    const float gain = DistanceGain(glm::length(source - listener.position), minDistance, maxDistance);
    StereoGains gains = PanGains(DirectionPan(listener, source));
    gains.left *= gain;
    gains.right *= gain;
    return gains;
}
} // namespace Audio
