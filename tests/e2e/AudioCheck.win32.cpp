// Test-only (test_audio): plays a known sequence through the engine's audio, for the test to find
// in what reached the output. Built in the cross build, never installed.
//   1. a 440 Hz tone, 0.6 s, in the middle;
//   2. a 330 Hz tone from a source to the listener's left, stopped after about 0.3 s of its 2 s;
//   3. silence;
//   4. a 0.1 s clip of 500 Hz (a whole number of cycles) looped for about 1 s, then stopped.
// Pauses of silence part the steps. With no playback device it runs the same calls, silently.
#include "Audio/AudioEngine.h"
#include "Audio/Spatial.h"
#include "Core/Console.h"

#include <cmath>
#include <string>

#include <windows.h>

namespace
{
constexpr uint32_t Rate = 48000;

SoundData Sine(double frequency, double seconds, float amplitude)
{
    SoundData sound;
    sound.channels = 1;
    sound.sampleRate = Rate;
    const auto frames = static_cast<size_t>(seconds * Rate + 0.5);
    sound.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        sound.samples[i] =
            amplitude * static_cast<float>(std::sin(6.283185307179586 * frequency * double(i) / Rate));
    return sound;
}

void Step(const char* what)
{
    Console::Out(std::string("AudioCheck: ") + what + "\n");
    Console::Flush();
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    AudioEngine* audio = AudioEngine::GetInstance();
    audio->Start(1.0f);
    const SoundClip tone = audio->AddClip("tone", Sine(440.0, 0.6, 0.5f));
    const SoundClip side = audio->AddClip("side", Sine(330.0, 2.0, 0.5f));
    const SoundClip loop = audio->AddClip("loop", Sine(500.0, 0.1, 0.5f));
    Console::Flush();
    // Time for the output to start before the first sound.
    ::Sleep(300);

    Step("tone");
    audio->Play(tone);
    ::Sleep(1000);

    Step("left");
    const Audio::Listener listener;
    const SoundHandle left =
        audio->PlaySpatial(side, Audio::SpatialGains(listener, {-3.0f, 0.0f, 0.0f}, 3.0f, 50.0f));
    ::Sleep(300);
    audio->StopSound(left);
    Step("stopped");
    ::Sleep(700);

    Step("loop");
    PlayOptions looping;
    looping.loop = true;
    const SoundHandle looped = audio->Play(loop, looping);
    ::Sleep(1000);
    audio->StopSound(looped);
    ::Sleep(400);
    audio->Update();
    const bool soundOn = audio->IsSoundOn();
    audio->Stop();
    Step(soundOn ? "done, sound on" : "done, sound off");
    Console::FlushForced();
    return 0;
}
