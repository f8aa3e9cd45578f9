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

    // Ends a script as its entity's removal would: OnDestroy, while the entity is whole, with the
    // key callbacks it registers there its own; then every key callback it registered goes.
    static void EndScript(EntityScript& script);
    // A script replaced on its entity (Entity::AttachScript): the old one ends now, an owned one is
    // deleted at the next frame boundary (it may be running), and the entity's new script starts
    // then if the entity is in the world.
    void Replace(Entity& entity, EntityScript& previous, std::unique_ptr<EntityScript> owned);
    // The frame boundary's part: replaced scripts go, and new ones start.
    void CommitReplacements();

    // A new scene replaced the old one while the loop runs: its script becomes the scene script
    // and starts (null: no scene script until then).
    void StartSceneScript(Script* sceneScript);

private:
    bool m_IsInitialized = false;
    Script* m_SceneScript = nullptr;
    // Entities whose script was replaced while in the world: it starts at the next boundary and is
    // not updated before.
    std::vector<Entity*> m_StartPending;
    std::vector<std::unique_ptr<EntityScript>> m_Retired;
};
