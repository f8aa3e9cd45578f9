#pragma once

#include "Core/Timer.h"
#include "Overlay/FrameStats.h"
#include "Core/EntityHandle.h"
#include "World/EntityArray.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct Entity;
class Scene;
class InputsManager;
class RunObserver;
class SystemsManager;

// Owns the game world: the dense array of live entities, the queues of entities waiting to be
// added or removed (committed at the start of each update), the current scene and the frame
// timer. Runs the main loop.
class GameManager
{
public:
    // Capacity of the entity array and of the component-list array, and the last used slot.
    static inline int32_t& entityArraySize = EntityArray::size;
    static inline int32_t& lastEntityIndex = EntityArray::lastIndex;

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

    // Queues the entity for the next frame boundary, where it takes its slot; adding it again is
    // refused with one line.
    void AddEntity(Entity* entity);
    // Destruction is deferred to the start of the next update (the next frame boundary), where the
    // entity goes with its components, render items, script and the key callbacks that script
    // registered; its children go with it. Asking again, for an entity already gone or never
    // added, does nothing. Safe from any callback.
    void DestroyEntity(Entity* entity);
    void DestroyEntity(EntityHandle handle);
    // The entity a handle names, or null once it is gone.
    Entity* Resolve(EntityHandle handle) const;
    // Resolves, and no destruction is pending.
    bool IsAlive(EntityHandle handle) const;

    // Makes `child` a child of `parent` (null: of nobody): its transform is then relative to the
    // parent's, it is drawn, collides and is followed at its world place, and it goes when the
    // parent goes. With keepWorldPosition the child stays where it is in the world (its position
    // is re-expressed in the new parent's space; its orientation and scale stay as they are);
    // otherwise its values stay and it moves with its new parent. A parent that is the child
    // itself or one of its descendants is refused with one line.
    void SetParent(Entity* child, Entity* parent, bool keepWorldPosition = false);
    void SetParent(EntityHandle child, EntityHandle parent, bool keepWorldPosition = false);

    float GetDeltaTime() const { return m_Timer.GetDeltaTime(); }
    Timer& GetTimer() { return m_Timer; }
    // Frame times since Run began (the frames counted towards a frame limit only).
    const FrameStats& GetFrameStats() const { return m_FrameStats; }
    // After this many frames Run closes the window as its close button does (0: no limit), then
    // prints one summary line of the frame times on standard output.
    void SetFrameLimit(uint64_t frames) { m_FrameLimit = frames; }
    Scene* GetScene() const { return m_Scene; }
    // For the process: the recorder or replayer every Run reports to (null: none).
    static void SetRunObserver(RunObserver* observer) { s_RunObserver = observer; }
    Entity** GetEntities() const { return m_Entities; }
    size_t GetQueuedAdditionCount() const { return m_EntitiesToAdd.size(); }

    // Creates the scene and its script, installs and initialises the scene (it queues its
    // entities) and binds the two; the script starts when the loop starts. A scene installed
    // before is unloaded first. For start-up: during play use ChangeScene (asking CreateScene
    // for a new scene during an update is a fatal error).
    template <typename TScene, typename TScript> TScene* CreateScene();

    // Replaces the running scene at the next frame boundary, wherever it is asked from (a
    // script's Update, a key callback, a collision): the next Update unloads the current scene,
    // creates the new one and starts its script before committing its entities. A later request
    // in the same frame wins.
    template <typename TScene, typename TScript> void ChangeScene();

    // Tears the world down: deletes the scene, every live and queued entity with its components,
    // releases both arrays and returns the managers and systems to their uninitialised state.
    void Shutdown();

private:
    // Destroys every entity, live or queued (components, render items and owned scripts go with
    // them; scripts get OnDestroy), clears every key callback (scripts registered them and point
    // into the world that goes), then deletes the current scene and its scene script, after its
    // OnDestroy. Between updates only.
    void UnloadScene();
    void DestroyAllEntities();
    // The removal path of the entities whose destruction was asked (their children join them).
    void RemoveEntities(std::vector<Entity*>& doomed);
    // Its steps: the script's OnDestroy (once); the components and the script's key callbacks;
    // the slot: a live entity leaves the dense array (the last one takes its slot), a queued one
    // leaves the queue, and it is deleted.
    void EndScriptOf(Entity& entity);
    void StripEntity(Entity& entity);
    void FreeSlot(Entity* entity);
    // An entity deleted by its maker without ever being added goes the same way.
    void RemoveUnplaced(Entity& entity);
    void ApplyPendingSceneChange();

    static GameManager* s_Live;
    static RunObserver* s_RunObserver;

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
    std::function<void()> m_PendingSceneChange;
    // Entities handed over by AddEntity and not yet in the array (queued or being committed).
    int32_t m_Uncommitted = 0;
    // The lowest provisional slot AddEntity may still hand out (see AddEntity).
    int32_t m_NextQueuedSlot = 0;
    std::vector<Entity*> m_Committing; // the queue being committed, kept to reuse
    bool m_IsUpdating = false;
    FrameStats m_FrameStats;
    uint64_t m_FrameLimit = 0;
};

#include "Managers/GameManager.inl"
