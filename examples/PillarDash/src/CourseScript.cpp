/*
 * Keeps the state of one round and decides how it ends. The course items find the running script
 * through Current and report contacts, which count, play sounds, log or set a flag. Update then
 * reads the player's health and the goal flag and asks for the next level. That change comes a
 * frame later, so the round-over flag keeps a finished round from ending twice.
 */
#include "CourseScript.h"

#include "Audio/AudioEngine.h"
#include "Components/HealthComponent.h"
#include "Core/Console.h"
#include "Core/Log.h"
#include "Managers/GameManager.h"
#include "Managers/SystemsManager.h"
#include "PillarDash.h"

#include <string>

namespace
{
std::string Level(const CourseScene& scene)
{
    return "level " + std::to_string(scene.GetLayout().number);
}
} // namespace

CourseScript* CourseScript::Current()
{
    Scene* scene = GameManager::GetInstance()->GetScene();
    // The cast relies on the scene having been created with a CourseScript, as StartPillarDash and
    // LoadLevel do.
    return scene != nullptr ? static_cast<CourseScript*>(scene->GetScript()) : nullptr;
}

void CourseScript::Start()
{
    ENGINE_LOG_OUT(LogLevel::Info, "[GAME] Start of " + Level(*m_Scene) + ": " +
                                       std::to_string(m_Scene->GetLayout().pickups.size()) +
                                       " pickups, then the goal\n");
}

void CourseScript::Update()
{
    if (m_RoundOver)
        return;
    const int number = m_Scene->GetLayout().number;
    HealthComponent* health = SystemsManager::GetInstance()->GetComponent<HealthComponent>(GetPlayer());
    // Death is tested before the goal, so a player found dead in the frame the goal is touched
    // restarts the level.
    if (health != nullptr && health->isDead)
    {
        m_RoundOver = true;
        ENGINE_LOG_OUT(LogLevel::Info, "[GAME] Player down: " + Level(*m_Scene) + " starts again\n");
        LoadLevel(number);
    }
    else if (m_GoalReached)
    {
        m_RoundOver = true;
        // Kept through the change to the next level, which comes next frame.
        PlayOptions jingle;
        jingle.keepOnSceneChange = true;
        AudioEngine::GetInstance()->Play(SoundFile("goal"), jingle);
        ENGINE_LOG_OUT(LogLevel::Info, "[GAME] Goal reached: " + Level(*m_Scene) + " done with " +
                                           std::to_string(m_Collected) + " of " +
                                           std::to_string(m_Scene->GetLayout().pickups.size()) +
                                           " pickups\n");
        // After level two this asks for 3, which LoadLevel turns into level one.
        LoadLevel(number + 1);
    }
}

void CourseScript::OnPickupCollected()
{
    ++m_Collected;
    AudioEngine::GetInstance()->Play(SoundFile("pickup"));
    ENGINE_LOG_OUT(LogLevel::Info, "[GAME] Pickup " + std::to_string(m_Collected) + " of " +
                                       std::to_string(m_Scene->GetLayout().pickups.size()) + "\n");
}

void CourseScript::OnHazardHit()
{
    AudioEngine::GetInstance()->Play(SoundFile("hit"));
    // The hazard takes its damage before calling this, so a first hit on 20 health logs 10.
    HealthComponent* health = SystemsManager::GetInstance()->GetComponent<HealthComponent>(GetPlayer());
    ENGINE_LOG_OUT(LogLevel::Info,
                   "[GAME] Hazard hit: health " + std::to_string(static_cast<int>(health->health)) + "\n");
}
