/*
 * Drives the audio engine against HeadlessAudio, whose voices can be read back as plain fields, so
 * gains, pitch and lifetimes are checked as numbers. The fixture starts the engine and writes two
 * short WAV files; tests then play them by path or clip, steer them by handle, and compare the
 * recorded voices and the text captured by Console. One-shots end through FinishOneShots followed
 * by Update, so no test waits for real playback. Voices, the device flag and captured text are
 * shared state, which is why they are reset around each test.
 */
#include "Audio/AudioEngine.h"
#include "Audio/HeadlessAudio.h"
#include "Core/Console.h"
#include "unit/Assets/AssetTestFiles.h"
#include "unit/Audio/SoundTestFiles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace
{
using HeadlessAudio::Voice;

class AudioEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset comes before Start so that voice numbers and the count of device opens begin
        // afresh; the tests look voices up by number from 1 and expect exact open counts.
        HeadlessAudio::Reset();
        Console::SetCapture(true);
        audio = AudioEngine::GetInstance();
        audio->Start(1.0f);
        // 800 frames at 8000 Hz last 0.1 s. One file is mono and the other stereo because their
        // centred gains differ: sqrt(0.5) a side for mono, 1 for stereo.
        beep = AssetTestFiles::TempPath("beep.wav");
        AssetTestFiles::Write(beep,
                              SoundTestFiles::Wav(1, 1, 8000, 16, SoundTestFiles::Sine16(440, 8000, 800, 1)));
        music = AssetTestFiles::TempPath("music.wav");
        AssetTestFiles::Write(music,
                              SoundTestFiles::Wav(1, 2, 8000, 16, SoundTestFiles::Sine16(220, 8000, 800, 2)));
    }

    void TearDown() override
    {
        // Stop comes before Reset, so the engine gives up its voices while their records still
        // exist.
        audio->Stop();
        Console::SetCapture(false);
        HeadlessAudio::Reset();
    }

    // The newest voice. Needs at least one Play beforehand, since back() on an empty container is
    // undefined.
    static const Voice& Last() { return HeadlessAudio::Get().voices.back(); }

    AudioEngine* audio = nullptr;
    std::string beep;
    std::string music;
};

TEST_F(AudioEngineTest, OneShotsOverlapLoopsLastAndEachSoundIsControlledAlone)
{
    EXPECT_FALSE(audio->IsSoundOn());
    const SoundHandle first = audio->Play(beep);
    // The options are volume, pitch, pan and loop in that order: half volume, double pitch, hard
    // left, once.
    const SoundHandle second = audio->Play(beep, PlayOptions{0.5f, 2.0f, -1.0f, false});
    PlayOptions looping;
    looping.loop = true;
    const SoundHandle loop = audio->Play(music, looping);
    EXPECT_TRUE(audio->IsSoundOn());
    EXPECT_EQ(HeadlessAudio::Get().opens, 1);
    // Fatal on failure, because the voices looked up below are dereferenced without a null check.
    ASSERT_EQ(HeadlessAudio::Playing().size(), 3u);
    // The clip is decoded once and shared.
    EXPECT_EQ(HeadlessAudio::Get().voices[0].sound, HeadlessAudio::Get().voices[1].sound);
    // Equal-power centre: a mono sound at pan 0 gets sqrt(0.5), about 0.707, on each side, so the
    // squares add up to 1.
    const float side = std::sqrt(0.5f);
    const Voice* v1 = HeadlessAudio::Find(1);
    const Voice* v2 = HeadlessAudio::Find(2);
    const Voice* v3 = HeadlessAudio::Find(3);
    EXPECT_NEAR(v1->left, side, 1e-6f);
    EXPECT_NEAR(v1->right, side, 1e-6f);
    EXPECT_NEAR(v2->left, 0.5f, 1e-6f);
    EXPECT_EQ(v2->right, 0.0f);
    EXPECT_EQ(v2->pitch, 2.0f);
    // A stereo sound in the middle plays as recorded.
    EXPECT_TRUE(v3->loop);
    EXPECT_NEAR(v3->left, 1.0f, 1e-6f);

    // Master volume reaches voices that already play and multiplies their own: the second goes
    // from 0.5 to 0.5 * 0.5 = 0.25 on the left.
    audio->SetMasterVolume(0.5f);
    EXPECT_NEAR(v1->left, 0.5f * side, 1e-6f);
    EXPECT_NEAR(v2->left, 0.25f, 1e-6f);
    EXPECT_NEAR(v3->right, 0.5f, 1e-6f);
    audio->SetVolume(first, 0.0f);
    EXPECT_EQ(v1->left, 0.0f);
    // Pitch is held at 4, however much more is asked for.
    audio->SetPitch(second, 100.0f);
    EXPECT_EQ(v2->pitch, 4.0f);

    audio->Pause(loop);
    EXPECT_FALSE(v3->playing);
    EXPECT_FALSE(audio->IsPlaying(loop));
    audio->Resume(loop);
    EXPECT_TRUE(v3->playing);
    // Two starts, one from Play and one from Resume, on the same voice: pausing keeps it rather
    // than making a new one.
    EXPECT_EQ(v3->starts, 2);

    // Time passes: the one-shots end and are forgotten, the loop goes on.
    HeadlessAudio::FinishOneShots();
    // Finished voices are let go in Update, not at the moment they end, so it must run before
    // destroyed is checked.
    audio->Update();
    EXPECT_TRUE(v1->destroyed && v2->destroyed);
    EXPECT_FALSE(audio->IsPlaying(first));
    EXPECT_TRUE(audio->IsPlaying(loop));
    // A handle of an ended sound is ignored.
    audio->SetVolume(first, 1.0f);
    audio->StopSound(second);
    audio->StopSound(loop);
    EXPECT_TRUE(v3->destroyed);
    EXPECT_TRUE(HeadlessAudio::Playing().empty());
    EXPECT_EQ(Console::TakeErr(), "");
}

TEST_F(AudioEngineTest, WithoutADeviceOneLineSaysSoundIsOffAndEveryCallIsSilent)
{
    // SetUp has already started the engine with a device, so it is stopped before the device is
    // taken away and started again.
    audio->Stop();
    HeadlessAudio::Get().deviceAvailable = false;
    audio->Start(1.0f);
    const SoundHandle handle = audio->Play(beep);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(audio->LoadClip(music), nullptr);
    // Valid samples, so the null from AddClip can only come from the missing device and not from
    // bad data.
    SoundData made;
    made.channels = 1;
    made.sampleRate = 8000;
    made.samples.assign(10, 0.5f);
    EXPECT_EQ(audio->AddClip("made", made), nullptr);
    audio->SetVolume(handle, 0.5f);
    audio->Pause(handle);
    audio->Resume(handle);
    audio->StopSound(handle);
    audio->SetMasterVolume(0.3f);
    audio->Update();
    EXPECT_FALSE(audio->IsSoundOn());
    EXPECT_TRUE(HeadlessAudio::Get().voices.empty());
    // One line in all, although Play, LoadClip and AddClip each asked for sound.
    EXPECT_EQ(Console::TakeErr(),
              "Audio: no playback device (no default playback endpoint); sound is off.\n");
}

TEST_F(AudioEngineTest, ABrokenFileIsReportedOnceAndThatSoundIsSilent)
{
    const std::string broken = AssetTestFiles::TempPath("broken.wav");
    // The length 12 is given because the text holds zero bytes, which would otherwise end the
    // string after the fifth character. The result is a WAVE header with no chunks behind it.
    AssetTestFiles::Write(broken, AssetTestFiles::Bytes(std::string("RIFF\x04\0\0\0WAVE", 12)));
    const std::string missing = AssetTestFiles::TempPath("missing.ogg");
    // Three rounds, yet one line per file below: a failure is remembered by path and not reported
    // again.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(audio->Play(broken).IsValid());
        EXPECT_FALSE(audio->Play(missing).IsValid());
    }
    EXPECT_TRUE(audio->Play(beep).IsValid());
    const std::string err = Console::TakeErr();
    EXPECT_EQ(err, "Audio: " + broken + ": no fmt chunk; that sound is off.\nAudio: " + missing +
                       ": cannot open the file; that sound is off.\n");
}

TEST_F(AudioEngineTest, StopEndsEverySoundAndTheDeviceOpensAgainAtTheNextStart)
{
    audio->Play(beep);
    audio->Play(music, PlayOptions{1, 1, 0, true});
    audio->Stop();
    EXPECT_FALSE(HeadlessAudio::Get().open);
    EXPECT_TRUE(HeadlessAudio::Playing().empty());
    audio->Start(0.25f);
    EXPECT_EQ(audio->GetMasterVolume(), 0.25f);
    audio->Play(beep);
    EXPECT_EQ(HeadlessAudio::Get().opens, 2);
    // The volume given to Start applies to new voices: 0.25 * 0.707 is about 0.177 on the left.
    EXPECT_NEAR(Last().left, 0.25f * std::sqrt(0.5f), 1e-6f);
}

// What UnloadClip answers, the line it writes and what still plays, case by case.
TEST_F(AudioEngineTest, UnloadingAClipStopsItsSoundsAndFreesItsSamples)
{
    const std::string broken = AssetTestFiles::TempPath("unload-broken.wav");
    AssetTestFiles::Write(broken, AssetTestFiles::Bytes("not a sound"));
    struct Case
    {
        const char* name;
        // Runs the case and returns whether every answer in it was the expected one.
        std::function<bool()> act;
        const char* line; // empty: none
        // Counts the music loop started before each case as well, so 1 means only that loop
        // survived.
        size_t playingAfter;
    };
    PlayOptions looping;
    looping.loop = true;
    // The counts follow from that loop. "twice" stops the beep and leaves 1; "in use" adds a
    // second music voice, so 2 are stopped and 0 remain; the last two cases add one new sound,
    // giving 2.
    const Case cases[] = {
        {"twice",
         [&] {
             audio->Play(beep);
             return audio->UnloadClip(beep) && !audio->UnloadClip(beep);
         },
         " unloaded while 1 sounds played it; they stopped.", 1},
        {"unknown", [&] { return !audio->UnloadClip("never-loaded.wav") && !audio->UnloadClip(""); }, "", 1},
        {"in use",
         [&] {
             audio->Play(music, looping);
             return audio->UnloadClip(music);
         },
         " unloaded while 2 sounds played it; they stopped.", 0},
        {"reload after unload",
         [&] {
             // Holding the old clip keeps its address from being reused, so a different pointer
             // proves that the file was decoded again.
             const SoundClip before = audio->LoadClip(beep);
             audio->UnloadClip(beep);
             const SoundClip after = audio->LoadClip(beep);
             return after != nullptr && after != before && audio->Play(after).IsValid();
         },
         "", 2},
        // A broken file is tried again after an unload: mended meanwhile, it plays.
        {"a mended file",
         [&] {
             const bool silent = !audio->Play(broken).IsValid();
             AssetTestFiles::Write(broken, SoundTestFiles::Wav(1, 1, 8000, 16, SoundTestFiles::Sine16(440, 8000, 80, 1)));
             // UnloadClip answers true for a path whose load failed: the remembered failure counts
             // as an entry, and removing it is what lets Play read the file again.
             return silent && audio->UnloadClip(broken) && audio->Play(broken).IsValid();
         },
         ": not a WAV or Ogg Vorbis file; that sound is off.", 2},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        audio->StopAll();
        audio->Play(music, looping);
        // Discards what was written so far, so the checks below see only the lines of this case.
        Console::TakeErr();
        EXPECT_TRUE(test.act());
        const std::string err = Console::TakeErr();
        if (*test.line == '\0')
            EXPECT_EQ(err, "");
        else
        {
            EXPECT_NE(err.find(test.line), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
        EXPECT_EQ(HeadlessAudio::Playing().size(), test.playingAfter);
    }

    // The samples go with the last holder: the cache, the voices, then the game's own clip.
    audio->StopAll();
    SoundClip kept = audio->LoadClip(beep);
    // A weak pointer watches the samples without being a holder itself.
    const std::weak_ptr<const SoundData> samples = kept;
    audio->Play(kept, looping);
    Console::TakeErr();
    EXPECT_TRUE(audio->UnloadClip(beep));
    EXPECT_EQ(Console::TakeErr(), "Audio: " + beep + " unloaded while 1 sounds played it; they stopped.\n");
    EXPECT_TRUE(HeadlessAudio::Playing().empty());
    EXPECT_FALSE(samples.expired()) << "the game still holds it";
    // Cache and voices have let go by now, so this drops the last reference and the samples are
    // freed.
    kept.reset();
    EXPECT_TRUE(samples.expired());
}
} // namespace
