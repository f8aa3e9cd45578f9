#pragma once

#include "Audio/AudioEngine.h"
#include "Components/Component.h"

#include <string>

// A sound played from an entity. A 3D source is attenuated with its distance to the listener (the
// active camera) and panned by its direction; a 2D source plays as it is wherever the entity is.
// Like every engine component beyond the health, camera and collider ones, it takes no type
// flag: the pools find it by its type, and the flags past those stay the game's.
struct AudioSourceComponent : Component
{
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
};
