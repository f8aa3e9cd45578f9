#pragma once

#include "Audio/SoundData.h"

#include <cstdint>
#include <memory>
#include <string>

// The output the portable audio code plays through: XAudio2 in Windows builds
// (AudioDevice.win32.cpp), a recorder of what would be played in native builds
// (AudioDevice.headless.cpp, HeadlessAudio.h). Voices are numbered from 1; 0 is no voice.
namespace AudioDevice
{
using VoiceId = uint32_t;

// False, with a few words in reason, when there is no playback device: nothing else is then called.
bool Open(std::string& reason);
void Close();

// A paused voice over the whole sound, repeated without end when looping. The voice keeps the
// samples alive while it plays. 0 when the voice cannot be made.
VoiceId CreateVoice(std::shared_ptr<const SoundData> sound, bool loop);
// Gains of the left and right outputs (volume, attenuation and pan together). A mono sound goes
// to both outputs; a stereo sound's channels each to their side.
void SetGains(VoiceId voice, float left, float right);
// Playback speed as a ratio of the sound's own rate (pitch rises with it), 0.25 to 4.
void SetPitch(VoiceId voice, float ratio);
void Start(VoiceId voice);
void Pause(VoiceId voice);
// A one-shot that has played to its end.
bool IsFinished(VoiceId voice);
// Stops at once and forgets the voice.
void Destroy(VoiceId voice);
} // namespace AudioDevice
