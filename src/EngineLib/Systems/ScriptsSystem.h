#pragma once

#include "Systems/ECSystem.h"

#include <memory>
#include <vector>

struct Script;
struct EntityScript;

// Starts the scene script when the loop begins and each entity script when its entity enters
// the world, then updates the scene script and every entity script once per frame.
class ScriptsSystem : public ECSystem
{
public:
    static ScriptsSystem* GetInstance();

    ScriptsSystem();
    ~ScriptsSystem() override;

    bool Init() override;
    void Uninit() override;
    void Start(Entity** entities, ComponentList** components) override;
    void OnEntityAdded(Entity* entity) override;
    void OnEntityRemoved(Entity* entity) override;
    void Update() override;

    // A script attached to its entity (Entity::AttachScript): the one it replaced ends now, an owned
    // one is deleted at the next frame boundary (it may be running), and the new one starts then if
    // the entity is in the world.
    void Attached(Entity& entity, EntityScript* previous, std::unique_ptr<EntityScript> owned);
    // The frame boundary's part: replaced scripts go, and new ones start.
    void CommitReplacements();
    // The entity's script if it has started (one attached in play waits for the next boundary).
    EntityScript* RunningScript(const Entity* entity) const;

    // A new scene replaced the old one while the loop runs: its script becomes the scene script
    // and starts (null: no scene script until then).
    void StartSceneScript(Script* sceneScript);
    // Where Start finds the running scene's script: the game manager, which owns the scene, sets
    // it at start-up.
    static void SetSceneScriptSource(Script* (*source)()) { s_SceneScriptSource = source; }

private:
    static inline Script* (*s_SceneScriptSource)() = nullptr;
    bool m_IsInitialized = false;
    Script* m_SceneScript = nullptr;
    // Entities whose script was replaced while in the world: it starts at the next boundary and is
    // not updated before.
    struct PendingStart
    {
        Entity* entity;
        EntityScript* script; // started only if still the entity's
    };
    std::vector<PendingStart> m_StartPending;
    bool IsPending(const Entity* entity) const;
    std::vector<std::unique_ptr<EntityScript>> m_Retired;
};
