#pragma once

#include "Components/Component.h"

#include <cstdint>

struct Entity;

// Base of the engine's systems. The systems manager drives every system through this interface
// and hands it the entity array and the component-list array.
class ECSystem
{
public:
    ECSystem();
    virtual ~ECSystem();

    virtual bool Init();
    virtual void Uninit();
    virtual void Start(Entity** entities, ComponentList** components);
    virtual void OnEntityAdded(Entity* entity);
    virtual void Update() = 0;
    virtual void OnComponentAdded(Entity* entity);
    // Called before a component this system serves is deleted with its entity.
    virtual void OnComponentRemoved(Entity* entity, Component* component);
    // Called for every entity about to be deleted, after its components went: a system that keeps
    // pointers to entities forgets this one.
    virtual void OnEntityRemoved(Entity* entity);

    // New addresses of the arrays after they grew; only systems already started take them.
    void OnArraysMoved(Entity** entities, ComponentList** components);

    uint32_t GetComponentType() const { return m_ComponentType; }
    uint8_t GetOrder() const { return m_Order; }

    // Told when a system is destroyed: systems die before the systems manager at process exit,
    // and it must not call into one that is gone. The manager sets it.
    static void SetDestroyedHandler(void (*handler)(ECSystem* system)) { s_Destroyed = handler; }

protected:
    bool m_IsInitialized = false;
    uint32_t m_ComponentType = 0;
    uint8_t m_Order = 0;
    Entity** m_Entities = nullptr;
    ComponentList** m_Components = nullptr;

private:
    static inline void (*s_Destroyed)(ECSystem*) = nullptr;
};
