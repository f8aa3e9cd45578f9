/*
 * Keeps one record per entity with an audio source and turns it into sounds of the audio engine.
 * Adding a component only marks a start as pending; Update carries it out once the entity is in
 * the world, while Play and Stop cancel it. Update reads the volume keys, then the listener, then
 * goes through the sources with that listener, and updates the engine last. The handle of a
 * source's sound lives in its component, so the code that stops the sound also resets the handle.
 */
#include "Systems/AudioSystem.h"

#include "Audio/AudioEngine.h"
#include "Components/AudioSourceComponent.h"
#include "Components/CameraComponent.h"
#include "Components/ComponentStore.h"
#include "Core/Entity.h"
#include "Core/Report.h"
#include "Core/Transform.h"
#include "Launch/LaunchOptions.h"
#include "Systems/CameraSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float VolumeStep = 0.1f;

glm::vec3 WorldPosition(const Entity& entity)
{
    // A child's place is its world matrix's (its parent's pass); a root's is its own.
    if (entity.GetParent() != nullptr)
        return glm::vec3(entity.transform->m_TransformMatrix[3]);
    return entity.transform->GetPosition();
}
} // namespace

AudioSystem* AudioSystem::GetInstance()
{
    static AudioSystem instance;
    return &instance;
}

AudioSystem::AudioSystem()
{
    // Nothing is initialized yet, so this leaves the audio engine alone.
    AudioSystem::Uninit();
}

AudioSystem::~AudioSystem()
{
    AudioSystem::Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~AudioSystem");
}

bool AudioSystem::Init()
{
    ECSystem::Init();
    if (m_IsInitialized)
        return false;
    m_ComponentType = 0;
    m_Order = 5;
    const LaunchOptions& options = ActiveLaunchOptions();
    // The launch option is a percentage: 50 starts the engine at 0.5, and no option means 1.0.
    AudioEngine::GetInstance()->Start(options.volume ? float(*options.volume) / 100.0f : 1.0f);
    m_Listener = Audio::Listener();
    m_IsInitialized = true;
    return true;
}

void AudioSystem::Uninit()
{
    if (m_IsInitialized)
        AudioEngine::GetInstance()->Stop();
    m_Sources.clear();
    m_IsInitialized = false;
}

// The pointer leads into the vector, so it holds only until a source is added or erased.
AudioSystem::Source* AudioSystem::FindSource(Entity* entity)
{
    auto found = std::find_if(m_Sources.begin(), m_Sources.end(),
                              [entity](const Source& source) { return source.entity == entity; });
    return found != m_Sources.end() ? &*found : nullptr;
}

void AudioSystem::OnComponentAdded(Entity* entity)
{
    auto* component = FindComponent<AudioSourceComponent>(entity);
    // A second call for an entity already recorded changes nothing, so there is one record per
    // entity.
    if (component == nullptr || FindSource(entity) != nullptr)
        return;
    // Played at the next update, once the game has set the component's fields.
    m_Sources.push_back(Source{entity, component, true});
}

void AudioSystem::OnComponentRemoved(Entity* entity, Component* component)
{
    for (auto it = m_Sources.begin(); it != m_Sources.end(); ++it)
    {
        if (it->entity == entity && it->component == component)
        {
            // The sound stops before the record goes, as the component is reached through it;
            // erasing invalidates the iterator, hence the return at once.
            AudioEngine::GetInstance()->StopSound(it->component->sound);
            it->component->sound = SoundHandle();
            m_Sources.erase(it);
            return;
        }
    }
}

void AudioSystem::OnEntityRemoved(Entity* entity)
{
    // Its component went just before (OnComponentRemoved): nothing of it may stay.
    m_Sources.erase(std::remove_if(m_Sources.begin(), m_Sources.end(),
                                   [entity](const Source& source) { return source.entity == entity; }),
                    m_Sources.end());
}

bool AudioSystem::Play(Entity* entity)
{
    Source* source = FindSource(entity);
    if (source == nullptr)
        return false;
    AudioSourceComponent& component = *source->component;
    AudioEngine* audio = AudioEngine::GetInstance();
    audio->StopSound(component.sound);
    // This call takes the place of the pending start, which would otherwise restart the sound at
    // the next update.
    source->startPending = false;
    PlayOptions options;
    options.volume = component.volume;
    options.pitch = component.pitch;
    options.loop = component.loop;
    const SoundClip clip = audio->LoadClip(component.clip);
    if (component.spatial)
        component.sound = audio->PlaySpatial(clip, SpatialGainsOf(*source), options);
    else
        component.sound = audio->Play(clip, options);
    return component.sound.IsValid();
}

void AudioSystem::Stop(Entity* entity)
{
    if (Source* source = FindSource(entity))
    {
        // Stopping a source that still waits to start also keeps Update from starting it.
        source->startPending = false;
        AudioEngine::GetInstance()->StopSound(source->component->sound);
        source->component->sound = SoundHandle();
    }
}

void AudioSystem::StopSceneSounds()
{
    AudioEngine* audio = AudioEngine::GetInstance();
    // The records stay, and so does a pending start: such a source can still play at a later
    // update.
    for (Source& source : m_Sources)
    {
        audio->StopSound(source.component->sound);
        source.component->sound = SoundHandle();
    }
    audio->StopSceneSounds();
}

void AudioSystem::UpdateListener()
{
    const CameraComponent* camera = CameraSystem::GetInstance()->GetActiveCamera();
    // Without an active camera the listener keeps its last position and directions.
    if (camera == nullptr)
        return;
    m_Listener.position = camera->transform.GetPosition();
    m_Listener.right = camera->transform.GetRightVector();
    m_Listener.forward = camera->transform.GetForwardVector();
}

Audio::StereoGains AudioSystem::SpatialGainsOf(const Source& source) const
{
    const AudioSourceComponent& component = *source.component;
    return Audio::SpatialGains(m_Listener, WorldPosition(*source.entity), component.minDistance,
                               component.maxDistance);
}

void AudioSystem::ApplySpatial(const Source& source) const
{
    const AudioSourceComponent& component = *source.component;
    if (component.spatial && component.sound.IsValid())
        AudioEngine::GetInstance()->SetSpatialGains(component.sound, SpatialGainsOf(source));
}

void AudioSystem::ReadVolumeKeys()
{
    // Key states the input manager already polled: no platform read of its own, so recordings
    // and replays see the same reads as without sound.
    if (s_KeyState == nullptr)
        return;
    float change = 0.0f;
    if (s_KeyState(Zelk::Key::F2) == Zelk::KeyState::Pressed)
        change -= VolumeStep;
    if (s_KeyState(Zelk::Key::F3) == Zelk::KeyState::Pressed)
        change += VolumeStep;
    // Both keys in one frame cancel out, and the volume is left untouched.
    if (change == 0.0f)
        return;
    // A volume off the tenths snaps to them: from 0.72, F3 gives 0.82, times ten 8.2, rounded 8,
    // so 0.8.
    AudioEngine* audio = AudioEngine::GetInstance();
    // Whole tenths, so that ten steps always reach the ends.
    audio->SetMasterVolume(std::round((audio->GetMasterVolume() + change) * 10.0f) / 10.0f);
}

void AudioSystem::Update()
{
    ReadVolumeKeys();
    // Before the loop, because both Play and ApplySpatial compute their gains from m_Listener.
    UpdateListener();
    for (size_t i = 0; i < m_Sources.size(); ++i)
    {
        Source& source = m_Sources[i];
        // Only entities in the world: one queued for addition is not yet in the scene.
        if (source.startPending && source.entity->IsHandedOver())
        {
            // Cleared even when playOnStart is off, so setting that field later starts nothing.
            source.startPending = false;
            if (source.component->playOnStart)
                Play(source.entity);
        }
        ApplySpatial(source);
    }
    AudioEngine::GetInstance()->Update();
    // A one-shot that ended leaves the component's handle stale; it is ignored by every call.
}
