/*
 * Tests how audio sources attached to entities turn into voices on a headless playback device. A
 * test gives an entity a source, lets the game update, then reads the device's voices: their left
 * and right levels, whether they play and whether they were destroyed. The fixture puts a camera
 * at the origin as the listener and writes a short sound file that the sources share as their
 * clip. Tests that depend on how the engine starts shut the game down first, change the option or
 * the device, and then run Init and StartSystems again.
 */
#include "Launch/LaunchOptions.h"
#include "Audio/AudioEngine.h"
#include "Audio/HeadlessAudio.h"
#include "Components/AudioSourceComponent.h"
#include "Components/CameraComponent.h"
#include "Core/Transform.h"
#include "Managers/ApplicationManager.h"
#include "Systems/AudioSystem.h"
#include "Systems/CameraSystem.h"
#include "common/EngineFixture.h"
#include "common/QuietScene.h"
#include "unit/Assets/AssetTestFiles.h"
#include "unit/Audio/SoundTestFiles.h"

#include <cmath>

namespace
{
class AudioSystemTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The device is emptied before the fixture's own SetUp, so voices of an earlier test
        // cannot shift the start order that Started looks up.
        HeadlessAudio::Reset();
        hum = AssetTestFiles::TempPath("hum.wav");
        AssetTestFiles::Write(hum,
                              SoundTestFiles::Wav(1, 1, 8000, 16, SoundTestFiles::Sine16(110, 8000, 800, 1)));
        EngineFixture::SetUp();
        // The listener: a camera at the origin facing +Z.
        Entity* viewer = Spawn();
        camera = systems->AddComponent<CameraComponent>(viewer);
        CameraSystem::GetInstance()->SetActiveCamera(camera);
        game->Update();
    }

    void TearDown() override
    {
        CameraSystem::GetInstance()->SetActiveCamera(nullptr);
        EngineFixture::TearDown();
        HeadlessAudio::Reset();
    }

    // Sets the fields before the next update, which is when a source gets to start. playOnStart
    // keeps its default, and the first test counts on that default being on for its humming
    // source.
    AudioSourceComponent* AddSource(Entity* entity, bool spatial, bool loop = true)
    {
        auto* source = systems->AddComponent<AudioSourceComponent>(entity);
        source->clip = hum;
        source->spatial = spatial;
        source->loop = loop;
        return source;
    }

    // The device's voices in the order the sources started (numbered from 1).
    static const HeadlessAudio::Voice* Started(int order) { return HeadlessAudio::Find(order); }

    std::string hum;
    CameraComponent* camera = nullptr;
};

TEST_F(AudioSystemTest, SourcesPlayOnStartAndThreeDOnesFollowTheListener)
{
    Entity* left = Spawn();
    left->transform->SetPosition({-2, 0, 0});
    AudioSourceComponent* humming = AddSource(left, true);
    humming->volume = 0.8f;
    Entity* still = Spawn();
    still->transform->SetPosition({50, 0, 0});
    AudioSourceComponent* music = AddSource(still, false);
    music->playOnStart = true;
    Entity* waiting = Spawn();
    AudioSourceComponent* later = AddSource(waiting, false);
    later->playOnStart = false;
    game->Update();

    // Two voices, not three: the source with playOnStart off has not taken a voice, so the later
    // explicit Play gets number 3.
    ASSERT_EQ(HeadlessAudio::Playing().size(), 2u);
    const HeadlessAudio::Voice* hv = Started(1);
    ASSERT_NE(hv, nullptr);
    // Hard left at twice the near distance: half of its volume, all on the left.
    EXPECT_NEAR(hv->left, 0.4f, 1e-5f);
    EXPECT_EQ(hv->right, 0.0f);
    // A 2D source ignores where it is.
    const HeadlessAudio::Voice* mv = Started(2);
    EXPECT_NEAR(mv->left, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(mv->right, std::sqrt(0.5f), 1e-5f);
    EXPECT_FALSE(later->sound.IsValid());

    // The listener turns half round: the source is now on its right.
    camera->transform.SetLocalRotation(0.0f, 180.0f, 0.0f);
    game->Update();
    EXPECT_EQ(hv->left, 0.0f);
    EXPECT_NEAR(hv->right, 0.4f, 1e-5f);

    EXPECT_TRUE(AudioSystem::GetInstance()->Play(waiting));
    ASSERT_NE(Started(3), nullptr);
    EXPECT_TRUE(Started(3)->playing);
    AudioSystem::GetInstance()->Stop(waiting);
    EXPECT_TRUE(HeadlessAudio::Find(3)->destroyed);
}

TEST_F(AudioSystemTest, ASourceDiesWithItsComponentItsEntityAndItsScene)
{
    game->CreateScene<QuietScene, QuietScript>();
    Entity* a = Spawn();
    Entity* b = Spawn();
    Entity* c = Spawn();
    AudioSourceComponent* sa = AddSource(a, true);
    AudioSourceComponent* sb = AddSource(b, false);
    AudioSourceComponent* sc = AddSource(c, false);
    game->Update();
    ASSERT_TRUE(sa->sound.IsValid() && sb->sound.IsValid() && sc->sound.IsValid());
    const HeadlessAudio::Voice* va = Started(1);
    const HeadlessAudio::Voice* vb = Started(2);
    const HeadlessAudio::Voice* vc = Started(3);
    const SoundHandle oneShot = AudioEngine::GetInstance()->Play(hum);
    PlayOptions jingle;
    jingle.keepOnSceneChange = true;
    const SoundHandle kept = AudioEngine::GetInstance()->Play(hum, jingle);
    ASSERT_EQ(HeadlessAudio::Playing().size(), 5u);

    game->DestroyEntity(a);
    game->Update();
    EXPECT_TRUE(va->destroyed);
    // Removing the component ends its voice at once, with no update in between, while c's source
    // plays on.
    EXPECT_TRUE(systems->RemoveComponent<AudioSourceComponent>(b));
    EXPECT_TRUE(vb->destroyed);
    EXPECT_FALSE(vc->destroyed);

    // A new scene ends c's source and the one-shot sound; just the sound marked keepOnSceneChange
    // is left, hence one voice before and after the next update.
    game->CreateScene<QuietScene, QuietScript>();
    EXPECT_TRUE(vc->destroyed);
    EXPECT_FALSE(AudioEngine::GetInstance()->IsPlaying(oneShot));
    EXPECT_TRUE(AudioEngine::GetInstance()->IsPlaying(kept));
    EXPECT_EQ(HeadlessAudio::Playing().size(), 1u);
    game->Update();
    EXPECT_EQ(HeadlessAudio::Playing().size(), 1u);
}

TEST_F(AudioSystemTest, TheMasterVolumeComesFromTheOptionAndF2F3)
{
    // The option is read when the engine starts.
    game->Shutdown();
    std::vector<std::string> problems;
    ApplicationManager* app = ApplicationManager::GetInstance();
    const LaunchOptions saved = app->GetLaunchOptions();
    app->SetLaunchOptions(ParseLaunchOptions({"--volume=30"}, nullptr, problems));
    ASSERT_TRUE(game->Init());
    systems->StartSystems(game->GetEntities());
    // The options belong to a singleton that outlives this test; Init has read them by now, so
    // they go back before the checks.
    app->SetLaunchOptions(saved);
    AudioEngine* audio = AudioEngine::GetInstance();
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.3f);

    struct Step
    {
        int key;
        float volume;
    };
    // From 0.3, key 0x71 takes off 0.1 per press and 0x72 adds 0.1: 0.2, 0.1, 0.0, then 0.0 again
    // because the volume stops at zero, then 0.1.
    const Step steps[] = {{0x71, 0.2f}, {0x71, 0.1f}, {0x71, 0.0f}, {0x71, 0.0f}, {0x72, 0.1f}};
    for (const Step& step : steps)
    {
        HeadlessPlatform::Get().keyDown[step.key] = true;
        game->Update();
        HeadlessPlatform::Get().keyDown[step.key] = false;
        // An update with the key up lets the next step count as a new press; without it, the four
        // presses of 0x71 in a row would look like one held key.
        game->Update();
        EXPECT_NEAR(audio->GetMasterVolume(), step.volume, 1e-6f);
    }
    // Held, the key counts once.
    HeadlessPlatform::Get().keyDown[0x72] = true;
    for (int i = 0; i < 5; ++i)
        game->Update();
    HeadlessPlatform::Get().keyDown[0x72] = false;
    EXPECT_NEAR(audio->GetMasterVolume(), 0.2f, 1e-6f);
}

TEST_F(AudioSystemTest, WithoutADeviceSourcesAreSilentAndTheWorldGoesOn)
{
    game->Shutdown();
    HeadlessAudio::Reset();
    HeadlessAudio::Get().deviceAvailable = false;
    ASSERT_TRUE(game->Init());
    systems->StartSystems(game->GetEntities());
    Entity* e = Spawn();
    AddSource(e, true);
    game->Update();
    game->Update();
    game->DestroyEntity(e);
    game->Update();
    EXPECT_TRUE(HeadlessAudio::Get().voices.empty());
    // The exact match also requires that the notice appears once, however many updates follow.
    EXPECT_EQ(Console::TakeErr(),
              "Audio: no playback device (no default playback endpoint); sound is off.\n");
}
} // namespace
