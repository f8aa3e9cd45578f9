#pragma once

#include "Audio/Spatial.h"
#include "Platform/Key.h"
#include "Systems/ECSystem.h"

#include <vector>

struct AudioSourceComponent;
struct Entity;

// Plays the entities' audio sources: starts the engine's audio with the engine and stops it with
// it, plays a source on start when asked, moves 3D sources' gains with the listener (the active
// camera) every frame, stops a source's sound with its component or entity and every sound at a
// scene change. The player's F2 and F3 lower and raise the master volume by a tenth. Nothing here
// writes to the world: a replay reads the same frames with or without sound.
class AudioSystem : public ECSystem
{
public:
    static AudioSystem* GetInstance();

    AudioSystem();
    ~AudioSystem() override;

    bool Init() override;
    void Uninit() override;
    void Update() override;
    void OnComponentAdded(Entity* entity) override;
    void OnComponentRemoved(Entity* entity, Component* component) override;
    void OnEntityRemoved(Entity* entity) override;

    // Plays the entity's source from its beginning (restarting it if it plays); false without one.
    bool Play(Entity* entity);
    void Stop(Entity* entity);
    // Every sound of the scene that ends, its sources' and the one-shots not kept on a scene change.
    void StopSceneSounds();

    // The listener as the last update saw it.
    const Audio::Listener& GetListener() const { return m_Listener; }

    // Where the volume keys' states this frame are read: the input manager, which polls them, sets
    // it (none: the keys do nothing).
    static void SetKeyStateReader(Zelk::KeyState (*reader)(Zelk::Key)) { s_KeyState = reader; }

private:
    static inline Zelk::KeyState (*s_KeyState)(Zelk::Key) = nullptr;
    struct Source
    {
        Entity* entity;
        AudioSourceComponent* component;
        bool startPending;
    };

    Source* FindSource(Entity* entity);
    void UpdateListener();
    Audio::StereoGains SpatialGainsOf(const Source& source) const;
    void ApplySpatial(const Source& source) const;
    void ReadVolumeKeys();

    bool m_IsInitialized = false;
    Audio::Listener m_Listener;
    std::vector<Source> m_Sources;
};
