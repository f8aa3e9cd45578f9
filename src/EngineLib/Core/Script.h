#pragma once

#include "Core/CollisionResult.h"

struct Entity;

// Game behaviour. Scripts are created by game code and are not deleted by the engine.
struct Script
{
    virtual ~Script() = default;
    virtual void Start() = 0;
    virtual void Update() = 0;
    virtual void OnDestroy() = 0;
};

// Attached to one entity: constructing it sets the entity's script.
struct EntityScript : Script
{
    Entity* m_Entity;

    explicit EntityScript(Entity* entity);
    virtual void OnCollision(CollisionResult result);
};

// Attached to the current scene by GameManager::CreateScene.
template <typename TScene>
struct SceneScript : Script
{
    TScene* m_Scene = nullptr;
};
