#pragma once

#include "Core/Script.h"
#include "Core/Transform.h"
#include "Core/EntityHandle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A game object: a slot in the game manager's dense entity array, the OR of its component
// flags, its own transform and an optional script.
struct Entity
{
    static int32_t nextEntityId;

    int32_t id;
    int32_t index = 0;
    uint32_t componentMask = 0;
    Transform* transform;
    EntityScript* script = nullptr;

    Entity();
    ~Entity();

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // `new Entity` takes a slot in EntityStorage; placement new builds where it is told.
    static void* operator new(std::size_t size);
    static void operator delete(void* place, std::size_t size);
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Creates a script of type TScript(this, args...) that the entity owns: it is deleted with the
    // entity, after its OnDestroy. Scripts made with a plain `new TScript(entity)` stay the game's.
    // Over a script already attached, the old one ends as it would with its entity (OnDestroy, its
    // key callbacks dropped; an owned one is deleted at the next frame boundary, so it may call
    // this from its own Update), and the new one starts at the next frame boundary once the entity
    // is in the world (attached to an entity in the world, it starts there too, not before its first
    // Update). On an entity whose removal is underway, the new script gets no call.
    template <typename TScript, typename... Args>
    TScript* AttachScript(Args&&... args)
    {
        EntityScript* previous = script;
        std::unique_ptr<EntityScript> previousOwned = m_Links != nullptr ? std::move(m_Links->ownedScript) : nullptr;
        auto owned = std::make_unique<TScript>(this, std::forward<Args>(args)...);
        TScript* attached = owned.get();
        GetOrMakeLinks().ownedScript = std::move(owned);
        if (s_Hooks.scriptAttached != nullptr)
            s_Hooks.scriptAttached(*this, previous, std::move(previousOwned));
        return attached;
    }

    // True once GameManager::AddEntity took the entity.
    bool IsHandedOver() const { return m_Placement != Placement::Made; }
    // True from the frame boundary that committed it to the game manager's array until it goes.
    bool IsInWorld() const { return m_Placement == Placement::InArray; }
    // What to keep across frames instead of the pointer (GameManager::Resolve).
    EntityHandle GetHandle() const { return m_Handle; }
    // True once its removal began (its script's OnDestroy was called), until it is deleted.
    bool IsRemovalUnderway() const { return m_Ending != Ending::None; }
    // True from GameManager::DestroyEntity until the entity goes, at the next frame boundary.
    bool IsBeingDestroyed() const { return m_IsBeingDestroyed; }
    // Set with GameManager::SetParent: a child is placed relative to its parent and goes with it.
    Entity* GetParent() const { return m_Links != nullptr ? m_Links->parent : nullptr; }
    const std::vector<Entity*>& GetChildren() const
    {
        static const std::vector<Entity*> none;
        return m_Links != nullptr ? m_Links->children : none;
    }

    // What the world does for an entity beyond its own fields, set by the game manager at start-up
    // (this folder sits below the managers): the removal path of an entity deleted without ever
    // being added, and a script attached (the end of the one it replaced, its own start).
    struct WorldHooks
    {
        void (*deletedUnplaced)(Entity& entity) = nullptr;
        void (*scriptAttached)(Entity& entity, EntityScript* previous, std::unique_ptr<EntityScript> owned) = nullptr;
    };
    static void SetWorldHooks(const WorldHooks& hooks) { s_Hooks = hooks; }

private:
    friend class GameManager;
    friend class SystemsManager;

    // Entities that have a parent, all told: with none, the world pass is the plain one.
    static int32_t s_ChildCount;
    static WorldHooks s_Hooks;

    // Where the entity is: made, queued by AddEntity, or in the game manager's array.
    enum class Placement : uint8_t
    {
        Made,
        Queued,
        InArray
    };
    // How far its removal went: its script ended (OnDestroy delivered), then its components gone.
    enum class Ending : uint8_t
    {
        None,
        ScriptEnded,
        ComponentsGone
    };

    Placement m_Placement = Placement::Made;
    Ending m_Ending = Ending::None;
    bool m_IsBeingDestroyed = false;
    // Raised when the owned transform becomes dirty, lowered by the world pass (DirtyFlag).
    bool m_TransformMarked = false;
    EntityHandle m_Handle;
    // The world-matrix pass that last placed this entity (SystemsManager). Declared here it fills
    // the padding after the handle instead of adding eight bytes at the end.
    uint32_t m_WorldPass = 0;
    // What few entities have, kept out of line so that an entity is 64 bytes: the passes over
    // every entity read a third less memory than with these inside.
    struct Links
    {
        std::unique_ptr<EntityScript> ownedScript;
        Entity* parent = nullptr;
        std::vector<Entity*> children;
    };
    // Made on first use and kept while the entity lives (GetChildren hands out a reference).
    Links& GetOrMakeLinks();
    bool IsInHierarchy() const
    {
        return m_Links != nullptr && (m_Links->parent != nullptr || !m_Links->children.empty());
    }
    std::unique_ptr<Links> m_Links;
    // What `transform` pointed to at construction (TransformStorage), released with the entity.
    Transform* m_OwnedTransform;

    // The world pass's step: a transform a game put in place of the entity's own is always looked
    // at, the own one only when marked.
    void UpdateWorldMatrix()
    {
        if (!m_TransformMarked && transform == m_OwnedTransform)
            return;
        transform->UpdateTransformMatrix();
        m_TransformMarked = false;
    }
};
