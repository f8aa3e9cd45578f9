#pragma once

#include "Audio/AudioDevice.h"
#include "Audio/SoundData.h"
#include "Audio/Spatial.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// A loaded sound, shared by every voice playing it; null when the file could not be used.
using SoundClip = std::shared_ptr<const SoundData>;

// One playing sound. A handle whose sound has ended or was stopped is ignored by every call.
struct SoundHandle
{
    uint32_t id = 0;
    bool IsValid() const { return id != 0; }
};

struct PlayOptions
{
    float volume = 1.0f; // 0 to 1
    float pitch = 1.0f;  // playback speed ratio, 0.25 to 4
    float pan = 0.0f;    // -1 left to 1 right (equal power)
    bool loop = false;
    // Plays on through a scene change (a jingle that ends a level, music across levels).
    bool keepOnSceneChange = false;
};

// The engine's sounds: loading, the clip cache, playing, the master volume. It starts and stops
// with the engine (AudioSystem). The playback device is opened at the first clip loaded or played,
// so a game without sounds never touches it; with no device there is one line on standard error
// and every call is then a silent no-op.
class AudioEngine
{
public:
    static AudioEngine* GetInstance();

    void Start(float masterVolume);
    // Stops every sound, forgets the clips and closes the device.
    void Stop();

    // Loads a WAV or Ogg Vorbis file once (later calls return the same clip). A missing or broken
    // file gives one line naming it and the reason, once, and null: playing null is silent.
    SoundClip LoadClip(const std::string& path);
    // A sound the game made itself, cached under `name`.
    SoundClip AddClip(const std::string& name, SoundData sound);
    // Forgets the clip loaded from `path` (or added as `name`) and stops the sounds still playing
    // it, said in one line; its samples are freed once no SoundClip the game keeps names them. A
    // later LoadClip or Play of that path reads the file again (a broken file too: unloading it is
    // how a mended file is tried again). False, silently, when nothing is loaded under that path.
    bool UnloadClip(const std::string& path);

    SoundHandle Play(const SoundClip& clip, const PlayOptions& options = PlayOptions());
    SoundHandle Play(const std::string& path, const PlayOptions& options = PlayOptions());
    // A 3D sound: starts with these gains (Audio::SpatialGains) in place of its pan, so that its
    // first samples are already heard from its place.
    SoundHandle PlaySpatial(const SoundClip& clip, const Audio::StereoGains& gains,
                            const PlayOptions& options = PlayOptions());
    void SetVolume(SoundHandle sound, float volume);
    void SetPitch(SoundHandle sound, float pitch);
    void SetPan(SoundHandle sound, float pan);
    // Gains of a 3D sound (Audio::SpatialGains), used in place of its pan.
    void SetSpatialGains(SoundHandle sound, const Audio::StereoGains& gains);
    void Pause(SoundHandle sound);
    void Resume(SoundHandle sound);
    void StopSound(SoundHandle sound);
    // Started, not paused, not ended.
    bool IsPlaying(SoundHandle sound) const;
    void StopAll();
    // Every sound but those kept on a scene change.
    void StopSceneSounds();

    // 0 (silent) to 1 (as recorded); applies to every sound at once.
    void SetMasterVolume(float volume);
    float GetMasterVolume() const { return m_MasterVolume; }
    // True once the device is open; false before, and for good when there is none.
    bool IsSoundOn() const { return m_DeviceOpen; }

    // Forgets the one-shots that have ended (once a frame).
    void Update();

private:
    struct Voice
    {
        AudioDevice::VoiceId device = 0;
        SoundClip clip;
        PlayOptions options;
        bool spatial = false;
        Audio::StereoGains spatialGains;
        bool paused = false;
    };

    bool EnsureDevice();
    SoundHandle Start(const SoundClip& clip, const PlayOptions& options, const Audio::StereoGains* gains);
    Voice* Find(SoundHandle sound);
    void ApplyGains(const Voice& voice) const;

    bool m_Started = false;
    bool m_DeviceTried = false;
    bool m_DeviceOpen = false;
    float m_MasterVolume = 1.0f;
    uint32_t m_NextId = 1;
    std::unordered_map<uint32_t, Voice> m_Voices;
    std::unordered_map<std::string, SoundClip> m_Clips;
};
