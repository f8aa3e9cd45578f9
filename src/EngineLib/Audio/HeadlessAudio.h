#pragma once

#include "Audio/AudioDevice.h"

#include <deque>
#include <string>
#include <vector>

// Controls and record of the headless audio device used by native builds: whether a playback
// device exists, and every voice as it would be played.
namespace HeadlessAudio
{
struct Voice
{
    AudioDevice::VoiceId id = 0;
    std::shared_ptr<const SoundData> sound;
    bool loop = false;
    bool playing = false;
    bool finished = false;
    bool destroyed = false;
    float left = 1.0f;
    float right = 1.0f;
    float pitch = 1.0f;
    int starts = 0;
};

struct State
{
    bool deviceAvailable = true;
    bool open = false;
    int opens = 0;
    // Every voice ever made, destroyed ones included, in order of creation (a deque: tests keep
    // pointers to voices while more are made).
    std::deque<Voice> voices;
};

State& Get();
// No device open, no voice, a device available.
void Reset();
// The voice of that id, or null.
Voice* Find(AudioDevice::VoiceId id);
// The voices not destroyed that are playing.
std::vector<const Voice*> Playing();
// Plays every one-shot to its end, as time passing would.
void FinishOneShots();
} // namespace HeadlessAudio
