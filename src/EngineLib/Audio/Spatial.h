#pragma once

#include <glm/glm.hpp>

namespace Audio
{
// Left and right output gains.
struct StereoGains
{
    float left = 1.0f;
    float right = 1.0f;
};

// Where the sound is heard from and how: the listener's place and its right and forward axes.
struct Listener
{
    glm::vec3 position{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
};

// Equal-power pan: -1 is all left, 0 the middle (each side cos 45 degrees), 1 all right; clamped.
StereoGains PanGains(float pan);

// Loudness of a source at `distance`: 1 up to minDistance, then minDistance / distance, held at its
// value at maxDistance beyond it (inverse distance, clamped).
float DistanceGain(float distance, float minDistance, float maxDistance);

// The pan of a source seen from the listener: the sine of its angle from the forward axis in the
// listener's right/forward plane (a source behind is heard on the same side as in front); 0 when
// the source is on the listener or straight above or below.
float DirectionPan(const Listener& listener, const glm::vec3& source);

// Both together: the gains of a 3D source.
StereoGains SpatialGains(const Listener& listener, const glm::vec3& source, float minDistance,
                         float maxDistance);
} // namespace Audio
