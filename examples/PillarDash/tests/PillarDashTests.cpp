#include "Audio/AudioEngine.h"
#include "Audio/HeadlessAudio.h"
#include "Components/AudioSourceComponent.h"
#include "Components/CameraComponent.h"
#include "Components/CollisionComponents.h"
#include "Components/HealthComponent.h"
#include "Core/Entity.h"
#include "Core/Transform.h"
#include "CourseItems.h"
#include "CourseScene.h"
#include "CourseScript.h"
#include "PillarDash.h"
#include "RunnerScript.h"
#include "Systems/CameraSystem.h"
#include "Testing/GameTest.h"

#include <string>
#include <vector>

namespace
{
class PillarDashTest : public Zelk::GameTest
{
protected:
    // The game's lines written since the last call.
    std::vector<std::string> GameLines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : OutputLines())
        {
            if (line.rfind("[GAME]", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    // Runs frames with Z held until the game says `line`, at most `limit` frames.
    std::vector<std::string> RunForwardUntil(const std::string& line, int limit = 64 * 20)
    {
        std::vector<std::string> seen;
        Hold(Zelk::Key::Z, true);
        for (int i = 0; i < limit; ++i)
        {
            Frames(1);
            for (const std::string& l : GameLines())
                seen.push_back(l);
            if (!seen.empty() && seen.back() == line)
                break;
        }
        Hold(Zelk::Key::Z, false);
        return seen;
    }

    Entity* Player() const { return CourseScript::Current()->GetPlayer(); }
    float Health() const { return systems->GetComponent<HealthComponent>(Player())->health; }
};

TEST_F(PillarDashTest, LevelOneIsBuiltWithEveryColliderShape)
{
    Start<LevelOne, CourseScript>();
    Frames(1);
    int shapes[3] = {0, 0, 0};
    for (int32_t i = 0; i <= GameManager::lastEntityIndex; ++i)
    {
        auto* collider = static_cast<CollisionComponent*>(
            systems->GetComponentByFlag(game->GetEntities()[i], CollisionComponent::typeFlag));
        if (collider != nullptr)
            ++shapes[static_cast<int>(collider->shapeType)];
    }
    EXPECT_EQ(shapes[static_cast<int>(CollisionShapeType::Sphere)], 2);       // pickups
    EXPECT_EQ(shapes[static_cast<int>(CollisionShapeType::AABB)], 1 + 1 + 1); // player, hazard, goal
    EXPECT_EQ(shapes[static_cast<int>(CollisionShapeType::OBB)], static_cast<int>(kLevelOne.pillars.size()));
    EXPECT_EQ(CameraSystem::GetInstance()->GetActiveCamera()->targetEntity, Player());
    EXPECT_EQ(GameLines(), std::vector<std::string>{"[GAME] Start of level 1: 2 pickups, then the goal"});
}

// Straight ahead through level 1: every notification once, in course order, then level 2.
TEST_F(PillarDashTest, RunningLevelOneCollectsTakesDamageAndReachesTheGoal)
{
    Start<LevelOne, CourseScript>();
    Frames(1);
    GameLines();
    const std::vector<std::string> expected = {
        "[GAME] Pickup 1 of 2",
        "[GAME] Hazard hit: health 10",
        "[GAME] Pickup 2 of 2",
        "[GAME] Goal reached: level 1 done with 2 of 2 pickups",
        "[GAME] Start of level 2: 2 pickups, then the goal",
    };
    EXPECT_EQ(RunForwardUntil(expected.back()), expected);
    EXPECT_EQ(CourseScript::Current()->m_Scene->GetLayout().number, 2);
    Frames(1);
    EXPECT_EQ(Health(), 20.0f) << "a new level, a new player";
}

#ifndef PILLARDASH_SOUND_DIR
#define PILLARDASH_SOUND_DIR "sounds/"
#endif

// What the headless engine would have played: the level's music and a hum per hazard from the
// start, a sound at each pickup, the hit and the goal; the goal's jingle goes on into level 2 while
// level 1's loops stop.
TEST_F(PillarDashTest, TheCourseHasItsMusicItsHumsAndASoundForEachEvent)
{
    SetSoundFolder(PILLARDASH_SOUND_DIR);
    HeadlessAudio::Reset();
    Start<LevelOne, CourseScript>();
    Frames(1);
    AudioEngine* audio = AudioEngine::GetInstance();
    const auto clip = [audio](const char* name) { return audio->LoadClip(SoundFile(name)); };
    ASSERT_NE(clip("music"), nullptr) << "the sounds are looked for in " PILLARDASH_SOUND_DIR;
    const auto playing = [](const SoundClip& sound)
    {
        int count = 0;
        for (const HeadlessAudio::Voice* voice : HeadlessAudio::Playing())
            count += voice->sound == sound;
        return count;
    };
    EXPECT_EQ(playing(clip("music")), 1);
    EXPECT_EQ(playing(clip("hum")), static_cast<int>(kLevelOne.hazards.size()));
    int hums = 0;
    systems->ForEach<AudioSourceComponent>(
        [&](Entity&, AudioSourceComponent& source)
        { hums += source.spatial && source.loop && source.clip == SoundFile("hum"); });
    EXPECT_EQ(hums, static_cast<int>(kLevelOne.hazards.size()));

    RunForwardUntil("[GAME] Goal reached: level 1 done with 2 of 2 pickups");
    EXPECT_EQ(playing(clip("pickup")), 2);
    EXPECT_EQ(playing(clip("hit")), 1);
    EXPECT_EQ(playing(clip("goal")), 1);
    Frames(1);
    EXPECT_EQ(CourseScript::Current()->m_Scene->GetLayout().number, 2);
    EXPECT_EQ(playing(clip("goal")), 1);
    EXPECT_EQ(playing(clip("pickup")), 0);
    EXPECT_EQ(playing(clip("music")), 1);
    EXPECT_EQ(playing(clip("hum")), static_cast<int>(kLevelTwo.hazards.size()));
    SetSoundFolder("sounds/");
}

TEST_F(PillarDashTest, HealthAtZeroRestartsTheLevelAgainAndAgain)
{
    Start<LevelTwo, CourseScript>();
    Frames(1);
    GameLines();
    for (int round = 0; round < 5; ++round)
    {
        const std::vector<std::string> lines =
            RunForwardUntil("[GAME] Start of level 2: 2 pickups, then the goal");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 2], "[GAME] Player down: level 2 starts again");
        EXPECT_EQ(lines[lines.size() - 3], "[GAME] Hazard hit: health 0");
        Frames(1);
        EXPECT_EQ(Health(), 20.0f);
        EXPECT_LT(Player()->transform->GetPosition().z, 1.0f) << "back at the start";
    }
}

// The pillars are turned oriented boxes: running sideways into one, the player is held off it.
TEST_F(PillarDashTest, PillarsPushThePlayerBack)
{
    Start<LevelOne, CourseScript>();
    Frames(1);
    Player()->transform->SetPosition(1.5f, 1.0f, 2.0f); // beside the pillar at (3.5, 1, 2)
    Hold(Zelk::Key::D, true);
    Frames(64); // eight units' worth of running
    Hold(Zelk::Key::D, false);
    // The pillar's corner points at the player, half a diagonal from its centre; the push holds
    // the player (half a unit wide) against it.
    const float corner = 3.5f - 0.5f * 1.41421356f;
    EXPECT_NEAR(Player()->transform->GetPosition().x, corner - 0.5f, 0.2f);
}
// The game's own system puts a player who fell off the course back at its start.
TEST_F(PillarDashTest, AFallenPlayerIsPutBackAtItsStart)
{
    Start<LevelOne, CourseScript>();
    Frames(1);
    const glm::vec3 start = Player()->transform->GetPosition();
    Player()->transform->SetPosition(2.0f, -12.0f, 5.0f);
    Frames(1);
    EXPECT_EQ(Player()->transform->GetPosition(), start);
}
} // namespace
