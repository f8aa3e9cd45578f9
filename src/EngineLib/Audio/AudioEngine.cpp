/*
 * Keeps two maps, clips by path or name and voices by handle id, each voice owning one AudioDevice
 * voice. Play and PlaySpatial meet in the private Start, which opens the device if needed, clamps
 * the options and starts the voice. The setters look the voice up by handle, store the clamped
 * value and pass it to the device, gains by way of ApplyGains. The public Start must come first,
 * since EnsureDevice refuses until then, and Update must be called regularly for ended one-shots
 * to be dropped.
 */
#include "Audio/AudioEngine.h"

#include "Audio/SoundLoader.h"
#include "Core/Console.h"
#include "Core/Log.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
float Clamp(float value, float low, float high, float fallback)
{
    // std::clamp would let NaN through. Callers choose the fallback: defaults for a new sound, the
    // current value in most setters, 0 (silence) for spatial gains.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}
} // namespace

AudioEngine* AudioEngine::GetInstance()
{
    // Never destroyed: the audio system's own destructor may stop it while statics go at exit.
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

void AudioEngine::Start(float masterVolume)
{
    Stop();
    m_Started = true;
    m_MasterVolume = Clamp(masterVolume, 0.0f, 1.0f, 1.0f);
}

void AudioEngine::Stop()
{
    // Voices are destroyed while the device is still open to take the calls.
    StopAll();
    m_Clips.clear();
    if (m_DeviceOpen)
        AudioDevice::Close();
    m_DeviceOpen = false;
    m_DeviceTried = false;
    m_Started = false;
}

bool AudioEngine::EnsureDevice()
{
    if (!m_Started)
        return false;
    if (!m_DeviceTried)
    {
        // Set whatever the outcome, so a failed opening is neither repeated nor reported again
        // until Stop clears the flag.
        m_DeviceTried = true;
        std::string reason;
        m_DeviceOpen = AudioDevice::Open(reason);
        if (!m_DeviceOpen)
            Console::Err("Audio: no playback device (" + reason + "); sound is off.\n");
    }
    return m_DeviceOpen;
}

SoundClip AudioEngine::LoadClip(const std::string& path)
{
    // Without a device the file is not even read, so its faults are not reported either.
    if (!EnsureDevice())
        return nullptr;
    auto found = m_Clips.find(path);
    if (found != m_Clips.end())
        return found->second;
    auto sound = std::make_shared<SoundData>();
    std::string error;
    SoundClip clip;
    if (Audio::LoadSoundFile(path, *sound, error))
        clip = std::move(sound);
    else
        Console::Err("Audio: " + error + "; that sound is off.\n");
    // After a failure clip is still null, and storing that null is what makes later calls return
    // above without reading the file again.
    m_Clips.emplace(path, clip);
    return clip;
}

SoundClip AudioEngine::AddClip(const std::string& name, SoundData sound)
{
    if (!EnsureDevice() || sound.channels == 0 || sound.channels > 2 || sound.samples.empty() ||
        sound.sampleRate < Audio::MinSampleRate || sound.sampleRate > Audio::MaxSampleRate)
        return nullptr;
    SoundClip clip = std::make_shared<const SoundData>(std::move(sound));
    // Replaces an entry of the same name. Voices playing the old clip hold it themselves and play
    // on, but UnloadClip no longer matches them.
    m_Clips[name] = clip;
    return clip;
}

bool AudioEngine::UnloadClip(const std::string& path)
{
    const auto found = m_Clips.find(path);
    if (found == m_Clips.end())
        return false;
    size_t stopped = 0;
    for (auto it = m_Voices.begin(); it != m_Voices.end();)
    {
        // Null stands for a file that failed to load, which no voice plays. Comparing the clips
        // themselves also catches voices started from a SoundClip the game kept.
        if (found->second != nullptr && it->second.clip == found->second)
        {
            AudioDevice::Destroy(it->second.device);
            it = m_Voices.erase(it);
            ++stopped;
        }
        else
            ++it;
    }
    if (stopped != 0)
        ENGINE_LOG_ERR(LogLevel::Warning, "Audio: " + path + " unloaded while " + std::to_string(stopped) +
                                              " sounds played it; they stopped.\n");
    m_Clips.erase(found);
    return true;
}

SoundHandle AudioEngine::Play(const std::string& path, const PlayOptions& options)
{
    return Play(LoadClip(path), options);
}

SoundHandle AudioEngine::Play(const SoundClip& clip, const PlayOptions& options)
{
    return Start(clip, options, nullptr);
}

SoundHandle AudioEngine::PlaySpatial(const SoundClip& clip, const Audio::StereoGains& gains,
                                     const PlayOptions& options)
{
    return Start(clip, options, &gains);
}

SoundHandle AudioEngine::Start(const SoundClip& clip, const PlayOptions& options,
                               const Audio::StereoGains* gains)
{
    // A clip the game kept can outlive a Stop, so the device is asked for here as well as in
    // LoadClip.
    if (clip == nullptr || !EnsureDevice())
        return SoundHandle();
    Voice voice;
    voice.device = AudioDevice::CreateVoice(clip, options.loop);
    if (voice.device == 0)
        return SoundHandle();
    voice.clip = clip;
    voice.options = options;
    voice.options.volume = Clamp(options.volume, 0.0f, 1.0f, 1.0f);
    voice.options.pitch = Clamp(options.pitch, 0.25f, 4.0f, 1.0f);
    voice.options.pan = Clamp(options.pan, -1.0f, 1.0f, 0.0f);
    if (gains != nullptr)
    {
        voice.spatial = true;
        voice.spatialGains.left = Clamp(gains->left, 0.0f, 1.0f, 0.0f);
        voice.spatialGains.right = Clamp(gains->right, 0.0f, 1.0f, 0.0f);
    }
    // Gains and pitch are set while the voice is still paused, so its first samples are not heard
    // too loud or at the wrong speed.
    ApplyGains(voice);
    AudioDevice::SetPitch(voice.device, voice.options.pitch);
    AudioDevice::Start(voice.device);
    const SoundHandle handle{m_NextId++};
    // Wraps after four billion sounds; 0 stays "no sound".
    if (m_NextId == 0)
        m_NextId = 1;
    m_Voices.emplace(handle.id, std::move(voice));
    return handle;
}

AudioEngine::Voice* AudioEngine::Find(SoundHandle sound)
{
    auto found = m_Voices.find(sound.id);
    return found != m_Voices.end() ? &found->second : nullptr;
}

void AudioEngine::ApplyGains(const Voice& voice) const
{
    Audio::StereoGains gains = voice.spatial ? voice.spatialGains : Audio::PanGains(voice.options.pan);
    // Equal power gives about 0.7071 a side in the middle, and 0.7071 * 1.41421356 is 1. Hard left
    // would reach 1.414, which the min holds at 1.
    if (voice.clip->channels == 2)
    {
        // A stereo sound in the middle plays as recorded: the pan law becomes a balance.
        gains.left = std::min(1.0f, gains.left * 1.41421356f);
        gains.right = std::min(1.0f, gains.right * 1.41421356f);
    }
    // The master volume is multiplied in only here and never stored in the voice, so turning it to
    // 0 and back restores each sound's own level.
    const float volume = voice.options.volume * m_MasterVolume;
    AudioDevice::SetGains(voice.device, gains.left * volume, gains.right * volume);
}

void AudioEngine::SetVolume(SoundHandle sound, float volume)
{
    if (Voice* voice = Find(sound))
    {
        voice->options.volume = Clamp(volume, 0.0f, 1.0f, voice->options.volume);
        ApplyGains(*voice);
    }
}

void AudioEngine::SetPitch(SoundHandle sound, float pitch)
{
    if (Voice* voice = Find(sound))
    {
        voice->options.pitch = Clamp(pitch, 0.25f, 4.0f, voice->options.pitch);
        AudioDevice::SetPitch(voice->device, voice->options.pitch);
    }
}

void AudioEngine::SetPan(SoundHandle sound, float pan)
{
    if (Voice* voice = Find(sound))
    {
        voice->options.pan = Clamp(pan, -1.0f, 1.0f, voice->options.pan);
        // A pan takes the sound out of spatial mode until the next SetSpatialGains.
        voice->spatial = false;
        ApplyGains(*voice);
    }
}

void AudioEngine::SetSpatialGains(SoundHandle sound, const Audio::StereoGains& gains)
{
    if (Voice* voice = Find(sound))
    {
        voice->spatial = true;
        voice->spatialGains.left = Clamp(gains.left, 0.0f, 1.0f, 0.0f);
        voice->spatialGains.right = Clamp(gains.right, 0.0f, 1.0f, 0.0f);
        ApplyGains(*voice);
    }
}

void AudioEngine::Pause(SoundHandle sound)
{
    Voice* voice = Find(sound);
    // The flag keeps a repeated Pause from reaching the device, and it also tells Update to leave
    // the voice alone.
    if (voice != nullptr && !voice->paused)
    {
        voice->paused = true;
        AudioDevice::Pause(voice->device);
    }
}

void AudioEngine::Resume(SoundHandle sound)
{
    Voice* voice = Find(sound);
    if (voice != nullptr && voice->paused)
    {
        voice->paused = false;
        AudioDevice::Start(voice->device);
    }
}

void AudioEngine::StopSound(SoundHandle sound)
{
    auto found = m_Voices.find(sound.id);
    if (found == m_Voices.end())
        return;
    AudioDevice::Destroy(found->second.device);
    m_Voices.erase(found);
}

bool AudioEngine::IsPlaying(SoundHandle sound) const
{
    auto found = m_Voices.find(sound.id);
    // An ended one-shot leaves the map in Update, so the answer turns false at the first Update
    // after its end.
    return found != m_Voices.end() && !found->second.paused;
}

void AudioEngine::StopAll()
{
    for (auto& entry : m_Voices)
        AudioDevice::Destroy(entry.second.device);
    m_Voices.clear();
}

void AudioEngine::StopSceneSounds()
{
    for (auto it = m_Voices.begin(); it != m_Voices.end();)
    {
        if (it->second.options.keepOnSceneChange)
            ++it;
        else
        {
            // The device voice goes first, since its id is lost with the map entry; erase then
            // gives the next entry to look at.
            AudioDevice::Destroy(it->second.device);
            it = m_Voices.erase(it);
        }
    }
}

void AudioEngine::SetMasterVolume(float volume)
{
    m_MasterVolume = Clamp(volume, 0.0f, 1.0f, m_MasterVolume);
    for (auto& entry : m_Voices)
        ApplyGains(entry.second);
}

void AudioEngine::Update()
{
    for (auto it = m_Voices.begin(); it != m_Voices.end();)
    {
        const Voice& voice = it->second;
        // A loop has no end to wait for, and a paused sound must keep its handle for Resume, so
        // the device is asked about neither.
        if (!voice.options.loop && !voice.paused && AudioDevice::IsFinished(voice.device))
        {
            AudioDevice::Destroy(voice.device);
            it = m_Voices.erase(it);
        }
        else
            ++it;
    }
}
