#pragma once

#include "Audio/AudioEngine.h"
#include "Components/Component.h"

#include <string>

// A sound played from an entity. A 3D source is attenuated with its distance to the listener (the
// active camera) and panned by its direction; a 2D source plays as it is wherever the entity is.
struct AudioSourceComponent : Component
{
    static constexpr uint32_t typeFlag = 32;

    std::string clip; // path of a WAV or Ogg Vorbis file
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnStart = true;
    bool spatial = true;
    // Full loudness up to minDistance, then inverse distance down to its value at maxDistance.
    float minDistance = 1.0f;
    float maxDistance = 50.0f;

    // The sound playing now, if any (AudioSystem).
    SoundHandle sound;

    uint32_t GetType() const override { return typeFlag; }
};
