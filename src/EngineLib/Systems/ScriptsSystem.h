#pragma once

#include "Systems/ECSystem.h"

struct Script;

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
    void Update() override;

    // A new scene replaced the old one while the loop runs: its script becomes the scene script
    // and starts (null: no scene script until then).
    void StartSceneScript(Script* sceneScript);

private:
    bool m_IsInitialized = false;
    Script* m_SceneScript = nullptr;
};
