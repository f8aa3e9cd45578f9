#pragma once

#include "Core/Timer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Entity;
class Scene;
class InputsManager;
class SystemsManager;

// Owns the game world: the dense array of live entities, the queues of entities waiting to be
// added or removed (committed at the start of each update), the current scene and the frame
// timer. Runs the main loop.
class GameManager
{
public:
    // Capacity of the entity array and of the component-list array, and the last used slot.
    static int32_t entityArraySize;
    static int32_t lastEntityIndex;

    static GameManager* GetInstance();

    GameManager();
    ~GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    bool Init();
    void Uninit();
    void Run();
    // Runs one loop iteration after the messages were drained: tick, pause check, update, draw.
    void Frame();
    void Update();
    void Draw();

    void AddEntity(Entity* entity);
    void DestroyEntity(Entity* entity);

    float GetDeltaTime() const { return m_Timer.GetDeltaTime(); }
    Timer& GetTimer() { return m_Timer; }
    Scene* GetScene() const { return m_Scene; }
    Entity** GetEntities() const { return m_Entities; }
    size_t GetQueuedAdditionCount() const { return m_EntitiesToAdd.size(); }

    template <typename TScene, typename TScript>
    TScene* CreateScene();

    // Tears the world down: deletes the scene, every live and queued entity with its components,
    // releases both arrays and returns the managers and systems to their uninitialised state.
    void Shutdown();

private:
    // An entity queued for removal more than once keeps only its first place in the queue.
    void DropRepeatedRemovals();

    bool m_IsInitialized = false;
    bool m_ResizeNeeded = false;
    // Capacity the arrays grow to at the next commit while m_ResizeNeeded is set.
    int32_t m_PendingArraySize = 0;
    Timer* m_AppTimer = nullptr;
    bool* m_AppPaused = nullptr;
    Timer m_Timer;
    Scene* m_Scene = nullptr;
    InputsManager* m_InputsManager = nullptr;
    SystemsManager* m_SystemsManager = nullptr;
    std::vector<Entity*> m_EntitiesToAdd;
    Entity** m_Entities = nullptr;
    std::vector<Entity*> m_EntitiesToRemove;
    std::vector<Entity*> m_RemovalScratch; // sorted copy of the removal queue, kept to reuse
};

#include "Managers/GameManager.inl"
