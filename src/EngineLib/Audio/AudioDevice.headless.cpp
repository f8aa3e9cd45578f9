/*
 * Records the voice calls in one process-wide State instead of playing sound. Open must succeed
 * before CreateVoice gives ids; later calls reach a voice through Live and do nothing once it is
 * destroyed or the device is closed. No time passes here: a one-shot ends only when FinishOneShots
 * marks it, which IsFinished then reports.
 */
#include "Audio/AudioDevice.h"

#include "Audio/HeadlessAudio.h"

#include <algorithm>

namespace HeadlessAudio
{
State& Get()
{
    // Never destroyed, like the engine that closes the device (AudioEngine).
    static State* state = new State();
    return *state;
}

void Reset()
{
    // Assigns into the same State object, so references from Get stay valid, while pointers to its
    // voices do not.
    Get() = State();
}

Voice* Find(AudioDevice::VoiceId id)
{
    std::deque<Voice>& voices = Get().voices;
    // Ids are positions plus one and only Reset removes voices, so id 3 is voices[2].
    if (id == 0 || id > voices.size())
        return nullptr;
    return &voices[id - 1];
}

std::vector<const Voice*> Playing()
{
    std::vector<const Voice*> playing;
    for (const Voice& voice : Get().voices)
    {
        if (!voice.destroyed && voice.playing)
            playing.push_back(&voice);
    }
    return playing;
}

void FinishOneShots()
{
    for (Voice& voice : Get().voices)
    {
        // Pause clears playing, so a paused one-shot is passed over and does not end.
        if (!voice.destroyed && voice.playing && !voice.loop)
        {
            voice.playing = false;
            voice.finished = true;
        }
    }
}
} // namespace HeadlessAudio

namespace AudioDevice
{
namespace
{
// Calls on a voice that was destroyed, or on no device, must never happen: the tests look for them.
HeadlessAudio::Voice* Live(VoiceId id)
{
    HeadlessAudio::Voice* voice = HeadlessAudio::Find(id);
    if (voice == nullptr || voice->destroyed || !HeadlessAudio::Get().open)
        return nullptr;
    return voice;
}
} // namespace

bool Open(std::string& reason)
{
    HeadlessAudio::State& state = HeadlessAudio::Get();
    if (!state.deviceAvailable)
    {
        reason = "no default playback endpoint";
        return false;
    }
    state.open = true;
    ++state.opens;
    return true;
}

void Close()
{
    HeadlessAudio::State& state = HeadlessAudio::Get();
    // Voices are marked, not erased, so ids given after a reopening go on from the old ones.
    for (HeadlessAudio::Voice& voice : state.voices)
    {
        voice.destroyed = true;
        voice.playing = false;
    }
    state.open = false;
}

VoiceId CreateVoice(std::shared_ptr<const SoundData> sound, bool loop)
{
    HeadlessAudio::State& state = HeadlessAudio::Get();
    if (!state.open || sound == nullptr)
        return 0;
    HeadlessAudio::Voice voice;
    voice.id = static_cast<VoiceId>(state.voices.size() + 1);
    voice.sound = std::move(sound);
    voice.loop = loop;
    state.voices.push_back(voice);
    return voice.id;
}

void SetGains(VoiceId id, float left, float right)
{
    if (HeadlessAudio::Voice* voice = Live(id))
    {
        voice->left = left;
        voice->right = right;
    }
}

void SetPitch(VoiceId id, float ratio)
{
    if (HeadlessAudio::Voice* voice = Live(id))
        voice->pitch = ratio;
}

void Start(VoiceId id)
{
    if (HeadlessAudio::Voice* voice = Live(id))
    {
        voice->playing = true;
        ++voice->starts;
    }
}

void Pause(VoiceId id)
{
    if (HeadlessAudio::Voice* voice = Live(id))
        voice->playing = false;
}

bool IsFinished(VoiceId id)
{
    HeadlessAudio::Voice* voice = Live(id);
    // An unknown or destroyed voice counts as finished, so nobody waits for its end.
    return voice == nullptr || voice->finished;
}

void Destroy(VoiceId id)
{
    if (HeadlessAudio::Voice* voice = Live(id))
    {
        voice->destroyed = true;
        voice->playing = false;
        // As XAudio2's voice, a destroyed one keeps no samples alive.
        voice->sound.reset();
    }
}
} // namespace AudioDevice
